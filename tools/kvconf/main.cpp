// kvconf: shows KORVA.CNF as text, writes it from text, and makes a new one
// for a board.
//   kvconf show KORVA.CNF
//   kvconf write TEXT KORVA.CNF   (TEXT "-" reads standard input)
//   kvconf init DIR [--log FILE] [--pcboard-dat FILE]
//   kvconf --help | --version
// Every failure is one line on standard error, and an exit status of
// common/program_exit.h.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "common/program_exit.h"
#include "common/standard_output.h"
#include "common/version.h"
#include "platform/posix_files.h"
#include "tools/kvconf/board_init.h"
#include "tools/kvconf/config_text.h"

namespace {

using korva::kExitDone;
using korva::kExitFailed;
using korva::kExitUsage;

constexpr const char* kUsage =
    "usage: kvconf show KORVA.CNF\n"
    "       kvconf write TEXT KORVA.CNF   (TEXT - reads standard input)\n"
    "       kvconf init DIR [--log FILE] [--pcboard-dat FILE]\n";

// The file's bytes, or false with why it could not be read ("No such file
// or directory").
bool readFile(const std::string& path, std::string& bytes, std::string& why) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = errno != 0 ? std::strerror(errno) : "cannot be opened";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    why = errno != 0 ? std::strerror(errno) : "read error";
    return false;
  }
  bytes = s.str();
  return true;
}

int cannotRead(const std::string& path, const std::string& why) {
  std::cerr << "kvconf: cannot read " << path << " (" << why << ")\n";
  return kExitFailed;
}

// Standard output that cannot take the text (a full disk) fails the run: a
// script saving the text must not take a cut-off copy for the whole.
int printed(const std::string& text) {
  if (korva::printToStandardOutput(text)) return kExitDone;
  std::cerr << "kvconf: cannot write to standard output\n";
  return kExitFailed;
}

int usage() {
  std::cerr << kUsage;
  return kExitUsage;
}

int show(const std::string& path) {
  std::string bytes, why;
  if (!readFile(path, bytes, why)) return cannotRead(path, why);
  if (const std::string problem = korva::kvconf::configFileProblem(bytes); !problem.empty()) {
    std::cerr << "kvconf: " << path << " " << problem << "\n";
    return kExitFailed;
  }
  return printed(korva::kvconf::configToText(bytes));
}

// Writes `bytes` as `path` the way the programs replace their files: under
// another name first, then renamed over it, keeping the owner and mode of
// the file it replaces.
int replaceFile(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::cerr << "kvconf: cannot write " << temporary << " (" << std::strerror(errno) << ")\n";
      std::remove(temporary.c_str());
      return kExitFailed;
    }
  }
  korva::platform::keepOwnerAndMode(path, temporary);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::cerr << "kvconf: cannot replace " << path << " (" << std::strerror(errno) << ")\n";
    std::remove(temporary.c_str());
    return kExitFailed;
  }
  return kExitDone;
}

int write(const std::string& textPath, const std::string& path) {
  std::string text, why;
  if (textPath == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    text = s.str();
  } else if (!readFile(textPath, text, why)) {
    return cannotRead(textPath, why);
  }
  // The existing file is the base, so reserved positions keep their bytes.
  std::string base;
  if (std::filesystem::exists(path)) {
    if (!readFile(path, base, why)) return cannotRead(path, why);
    if (const std::string problem = korva::kvconf::configFileProblem(base); !problem.empty()) {
      std::cerr << "kvconf: " << path << " " << problem << ": not written over\n";
      return kExitFailed;
    }
  }
  std::string bytes, error;
  if (!korva::kvconf::textToConfig(text, base, bytes, error)) {
    std::cerr << "kvconf: " << textPath << ": " << error << "\n";
    return kExitFailed;
  }
  return replaceFile(path, bytes);
}

int init(int argc, char** argv) {
  const std::string dir = argv[2];
  korva::kvconf::BoardPaths paths;
  for (int i = 3; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return usage();
    if (option == "--log") {
      paths.transferLog = argv[i + 1];
    } else if (option == "--pcboard-dat") {
      paths.hostConfig = argv[i + 1];
    } else {
      return usage();
    }
  }
  if (!std::filesystem::is_directory(dir)) {
    std::cerr << "kvconf: " << dir << " is no directory: make the door's directory first\n";
    return kExitFailed;
  }
  const std::string path = (std::filesystem::path(dir) / "KORVA.CNF").string();
  if (std::filesystem::exists(path)) {
    std::cerr << "kvconf: " << path << " is there already: kvconf write changes it\n";
    return kExitFailed;
  }
  std::string error, bytes;
  if (!korva::kvconf::chooseBoardPaths(dir, paths, error)) {
    std::cerr << "kvconf: " << error << "\n";
    return kExitFailed;
  }
  if (!korva::kvconf::textToConfig(korva::kvconf::boardPathsText(paths), "", bytes, error)) {
    // The text is kvconf's own: its line number says nothing to the sysop.
    std::cerr << "kvconf: " << error.substr(error.find(": ") + 2) << "\n";
    return kExitFailed;
  }
  if (const int status = replaceFile(path, bytes); status != kExitDone) return status;
  return printed("Wrote " + path + "\n  transfer log:       " + paths.transferLog +
                 "\n  host configuration: " + paths.hostConfig +
                 "\nThe other settings are a usual board's: kvconf show " + path +
                 " lists them.\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" && argc == 2) {
    return printed(std::string(kUsage) +
                   "Shows KORVA.CNF as commented text, or writes it from such text; the bytes\n"
                   "no field covers keep what the file held, and a new file starts from a\n"
                   "usual board's settings. init writes DIR/KORVA.CNF with the native paths of\n"
                   "the host's DOWNLOAD.TXT and PCBOARD.DAT, found beside DIR or one level\n"
                   "below its parent unless named. Exit status: 0 done, 1 a file could not be\n"
                   "read or written, is no KORVA.CNF, or the text has an error, 2 wrong\n"
                   "arguments. See kvconf(1).\n");
  }
  if (command == "--version" && argc == 2) {
    return printed(std::string("kvconf (KORVA) ") + korva::kVersion + "\n");
  }
  if (command == "show" && argc == 3) return show(argv[2]);
  if (command == "write" && argc == 4) return write(argv[2], argv[3]);
  if (command == "init" && argc >= 3 && argc % 2 == 1) return init(argc, argv);
  return usage();
}
