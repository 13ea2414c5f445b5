/*
 * Picks one directory from facts gathered beforehand and puts it in a uniform shape. The first
 * non-empty candidate wins, then it is made absolute and trimmed; the path helpers work on text
 * alone and never touch the file system. DOS paths pass through unresolved, and the result's own
 * methods rely on that shape.
 */
#include "platform/program_directory.h"

#include <cctype>

namespace korva::platform {
namespace {

// A leading slash settles it as native, even with backslashes later on; a colon counts only after
// a single drive letter.
bool isDosPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return false;
  return path.find('\\') != std::string::npos ||
         (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])));
}

// "/" and "C:\" keep their separator: without it the first would be empty and the second would
// mean the drive's current directory.
std::string withoutFinalSeparator(std::string dir) {
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\') &&
         !(dir.size() == 3 && dir[1] == ':'))
    dir.pop_back();
  return dir;
}

std::string absolute(const std::string& dir, const std::string& current) {
  if (dir.empty() || dir[0] == '/' || isDosPath(dir)) return dir;
  std::string relative = dir;
  while (relative.rfind("./", 0) == 0) relative.erase(0, 2);
  if (relative == ".") return current;
  return (current == "/" ? "" : current) + "/" + relative;
}

}  // namespace

std::string ProgramDirectory::withSeparator() const {
  if (path.empty()) return path;
  const char last = path.back();
  // After a bare "C:" a backslash would turn a drive-relative name into one at the root.
  if (last == '/' || last == '\\' || last == ':') return path;
  return path + (isDosPath(path) ? '\\' : '/');
}

std::string ProgramDirectory::described() const {
  switch (source) {
    case Source::kCommandLine:
      return path + ", named by -C";
    case Source::kSetting:
      return path + ", named by KORVA_PROGRAM_DIR";
    case Source::kConfigFile:
      return path + ", the configuration file's directory";
    case Source::kProgramLink:
      return path + ", the directory of the link the program was started by";
    case Source::kCurrentDirectory:
      break;
  }
  return path + ", the current directory";
}

ProgramDirectory chooseProgramDirectory(const ProgramDirectoryFacts& facts) {
  using Source = ProgramDirectory::Source;
  ProgramDirectory dir;
  const std::string& config = facts.configPath;
  const size_t lastSeparator = config.find_last_of("/\\:");
  if (!facts.commandLineDirectory.empty()) {
    dir.path = facts.commandLineDirectory;
    dir.source = Source::kCommandLine;
  } else if (!facts.setting.empty()) {
    dir.path = facts.setting;
    dir.source = Source::kSetting;
  } else if (lastSeparator != std::string::npos) {
    // "C:KORVA.CNF" keeps its drive; "/KORVA.CNF" is in "/".
    dir.path = config.substr(0, lastSeparator + (config[lastSeparator] == ':' ? 1 : 0));
    if (dir.path.empty()) dir.path = "/";
    dir.source = Source::kConfigFile;
  } else if (!facts.linkDirectory.empty()) {
    dir.path = facts.linkDirectory;
    dir.source = Source::kProgramLink;
  } else {
    // The source keeps its default, kCurrentDirectory.
    dir.path = facts.currentDirectory;
  }
  // Trimming comes last because joining can leave a separator: "./" in /srv/bbs becomes
  // "/srv/bbs/", then "/srv/bbs".
  dir.path = withoutFinalSeparator(absolute(dir.path, facts.currentDirectory));
  if (dir.path.empty()) dir.path = "/";
  dir.driveMapDirectory = isDosPath(dir.path) ? facts.currentDirectory : dir.path;
  return dir;
}

}  // namespace korva::platform
