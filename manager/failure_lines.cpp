/*
 * Turns a failed file operation into a line that tells the operator where the program looked. A
 * name is first sorted into the board's own or one with a place of its own; that choice decides
 * both whether the directory is put before it and whether a missing file's line ends with the
 * directory note.
 */
#include "manager/failure_lines.h"

#include "manager/manager_run.h"

namespace korva::manager {
namespace {

bool inBoardDirectory(const std::string& name) {
  const bool dos = name.size() >= 2 && name[1] == ':';
  return !name.empty() && name[0] != '/' && name[0] != '\\' && !dos;
}

}  // namespace

std::string boardPath(ManagerRun& m, const std::string& name) {
  if (!inBoardDirectory(name)) return name;
  return m.platform.system.programDirectory().withSeparator() + name;
}

std::string boardDirectoryNote(ManagerRun& m) {
  const platform::ProgramDirectory dir = m.platform.system.programDirectory();
  std::string note = "kvdbm works in " + dir.described();
  using Source = platform::ProgramDirectory::Source;
  // A directory given by command line or setting was chosen on purpose, so the hint how to name
  // another is left out.
  if (dir.source != Source::kCommandLine && dir.source != Source::kSetting)
    note += std::string(": -C DIR or ") + platform::kProgramDirVariable + " names another";
  return note;
}

std::string fileFailureLine(ManagerRun& m, const FileFailure& failure) {
  std::string line = failure.line(boardPath(m, failure.file));
  const bool missing =
      failure.code == platform::kFileNotFound || failure.code == platform::kPathNotFound;
  if (missing && inBoardDirectory(failure.file)) line += "; " + boardDirectoryNote(m);
  return line;
}

std::string notFoundLine(ManagerRun& m, const std::string& text) {
  return text + " (" + boardDirectoryNote(m) + ")";
}

}  // namespace korva::manager
