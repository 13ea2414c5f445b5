// kvconf: shows KORVA.CNF as text and writes it from text.
//   kvconf show KORVA.CNF
//   kvconf write TEXT KORVA.CNF   (TEXT "-" reads standard input)
//   kvconf --help | --version
// Every failure is one line on standard error, and an exit status of
// common/program_exit.h.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "common/program_exit.h"
#include "common/standard_output.h"
#include "common/version.h"
#include "tools/kvconf/config_text.h"

namespace {

using korva::kExitDone;
using korva::kExitFailed;
using korva::kExitUsage;

constexpr const char* kUsage =
    "usage: kvconf show KORVA.CNF\n"
    "       kvconf write TEXT KORVA.CNF   (TEXT - reads standard input)\n";

bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return true;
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
  std::string bytes;
  if (!readFile(path, bytes)) {
    std::cerr << "kvconf: cannot read " << path << "\n";
    return kExitFailed;
  }
  return printed(korva::kvconf::configToText(bytes));
}

int write(const std::string& textPath, const std::string& path) {
  std::string text;
  if (textPath == "-") {
    std::ostringstream s;
    s << std::cin.rdbuf();
    text = s.str();
  } else if (!readFile(textPath, text)) {
    std::cerr << "kvconf: cannot read " << textPath << "\n";
    return kExitFailed;
  }
  // The existing file is the base, so reserved positions keep their bytes.
  std::string base;
  readFile(path, base);
  std::string bytes, error;
  if (!korva::kvconf::textToConfig(text, base, bytes, error)) {
    std::cerr << "kvconf: " << textPath << ": " << error << "\n";
    return kExitFailed;
  }
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::cerr << "kvconf: cannot write " << temporary << "\n";
      std::remove(temporary.c_str());
      return kExitFailed;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::cerr << "kvconf: cannot replace " << path << "\n";
    std::remove(temporary.c_str());
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" && argc == 2) {
    return printed(std::string(kUsage) +
                   "Shows KORVA.CNF as commented text, or writes it from such text; the bytes\n"
                   "no field covers keep what the file held. Exit status: 0 done, 1 a file\n"
                   "could not be read or written or the text has an error, 2 wrong arguments.\n"
                   "See kvconf(1).\n");
  }
  if (command == "--version" && argc == 2) {
    return printed(std::string("kvconf (KORVA) ") + korva::kVersion + "\n");
  }
  if (command == "show" && argc == 3) return show(argv[2]);
  if (command == "write" && argc == 4) return write(argv[2], argv[3]);
  return usage();
}
