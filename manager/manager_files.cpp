/*
 * Lists, counts and copies files and asks for free space, on top of FileServices. countFiles and
 * listFileNames share one listing step, so both skip directories and agree on the number. copyFile
 * opens the source and leaves the block loop to copyOpenFile, which writes through a
 * FileReplacement and commits it as the last step. Errors travel in fileError; a copy also returns
 * its code with the side that failed.
 */
#include "manager/manager_files.h"

#include <ctime>

#include "common/file_replacement.h"
#include "common/text_ops.h"

namespace korva::manager {
namespace {

using platform::DirEntry;

// The plain files of a listing, upper-cased, a name of 12 bytes or fewer
// blank-padded to 12 as DOS shows it.
std::vector<std::string> plainFileNames(FileServices& files, const std::string& spec) {
  std::vector<DirEntry> found;
  files.fileError = files.files().listNames(spec, found);
  std::vector<std::string> names;
  // No match is an empty listing, not a failure: callers see no names and fileError 0.
  if (files.fileError == platform::kFileNotFound) files.fileError = 0;
  for (const DirEntry& e : found) {
    if (e.directory) continue;
    std::string name = upperCase(e.name);
    if (name.size() < 12) name.resize(12, ' ');
    names.push_back(name);
  }
  return names;
}

}  // namespace

CopyResult copyOpenFile(FileServices& files, int sourceHandle, const std::string& source,
                        const std::string& target, const std::string& temporary,
                        size_t bufferSize) {
  std::time_t when = 0;
  // A source whose time cannot be read is still copied, only without its date; the error is kept
  // aside for the test below.
  const int timeError = files.files().modifiedTime(source, when);
  FileReplacement copy(files, target, temporary);
  if (FileFailure f = copy.begin(); f.failed()) return {f.code, CopySide::kTarget};
  if (timeError == 0) copy.keepModifiedTime(when);
  files.seekFile(sourceHandle, 0);
  if (files.fileError != 0) return {files.fileError, CopySide::kSource};
  std::string block;
  for (;;) {
    block.resize(bufferSize);
    files.readBytes(sourceHandle, block);
    // The end of the source comes as kReadPastEnd, perhaps with a last part block, so that block
    // is written before the loop ends; an empty one is skipped.
    const bool last = files.fileError == platform::kReadPastEnd;
    if (files.fileError != 0 && !last) return {files.fileError, CopySide::kSource};
    if (!block.empty()) {
      if (FileFailure f = copy.write(block); f.failed()) return {f.code, CopySide::kTarget};
    }
    if (last) break;
  }
  if (FileFailure f = copy.commit(); f.failed()) return {f.code, CopySide::kTarget};
  return {};
}

CopyResult copyFile(FileServices& files, const std::string& source, const std::string& target,
                    const std::string& temporary, size_t bufferSize) {
  const int in = files.openFile(source, platform::kRead, platform::kCompatibility);
  if (in < 0) return {files.fileError, CopySide::kSource};
  const CopyResult result = copyOpenFile(files, in, source, target, temporary, bufferSize);
  files.closeFile(in);
  // Set after the close, so that fileError tells of the copy and not of closing the source.
  files.fileError = result.error;
  return result;
}

int64_t countFiles(FileServices& files, const std::string& spec) {
  return static_cast<int64_t>(plainFileNames(files, spec).size());
}

int64_t listFileNames(FileServices& files, const std::string& spec, std::vector<std::string>& table,
                      size_t firstIndex) {
  const std::vector<std::string> names = plainFileNames(files, spec);
  if (table.size() < firstIndex + names.size()) table.resize(firstIndex + names.size());
  for (size_t i = 0; i < names.size(); ++i) table[firstIndex + i] = names[i];
  return static_cast<int64_t>(names.size());
}

int64_t freeDiskSpace(FileServices& files, const std::string& drive) {
  int64_t bytes = -1;
  files.fileError = files.files().freeSpace(drive.empty() ? "." : drive + ":\\", bytes);
  // runPurge compares this with three times the database's length, so the -1 of a failed query
  // counts there as too little space.
  return files.fileError == 0 ? bytes : -1;
}

int64_t largestFreeMemory(platform::System& system) { return system.freeMemory(); }

}  // namespace korva::manager
