#include "manager/manager_files.h"

#include <ctime>

#include "common/text_ops.h"

namespace korva::manager {
namespace {

using platform::DirEntry;

// The plain files of a listing under names DOS could show; longer native
// names cannot be any record's name.
std::vector<std::string> dosNames(FileServices& files, const std::string& spec) {
  std::vector<DirEntry> found;
  files.fileError = files.files().listNames(spec, found);
  std::vector<std::string> names;
  if (files.fileError == platform::kFileNotFound) files.fileError = 0;
  for (const DirEntry& e : found) {
    if (e.directory || e.name.size() > 12) continue;
    std::string name = upperCase(e.name);
    name.resize(12, ' ');
    names.push_back(name);
  }
  return names;
}

}  // namespace

CopyResult copyOpenFile(FileServices& files, int sourceHandle, const std::string& source,
                        const std::string& target, size_t bufferSize) {
  auto failed = [&](CopySide side) { return CopyResult{files.fileError, side}; };
  std::time_t when = 0;
  const int timeError = files.files().modifiedTime(source, when);

  files.createFile(target);
  if (files.fileError != 0) return failed(CopySide::kTarget);
  const int out = files.openFile(target, platform::kWrite, platform::kCompatibility);
  if (out < 0) return failed(CopySide::kTarget);
  files.seekFile(sourceHandle, 0);
  if (files.fileError != 0) {
    const CopyResult result = failed(CopySide::kSource);
    files.closeFile(out);
    return result;
  }
  std::string block;
  for (;;) {
    block.resize(bufferSize);
    files.readBytes(sourceHandle, block);
    const bool last = files.fileError == platform::kReadPastEnd;
    if (files.fileError != 0 && !last) {
      const CopyResult result = failed(CopySide::kSource);
      files.closeFile(out);
      return result;
    }
    if (!block.empty()) files.writeBytes(out, block);
    if (files.fileError != 0) {
      const CopyResult result = failed(CopySide::kTarget);
      files.closeFile(out);
      return result;
    }
    if (last) break;
  }
  // Not flushed: the copy is the sysop's fallback, not the database; the
  // replacement of KORVA.DAT that follows it is what must survive a crash.
  files.closeFile(out);
  if (files.fileError != 0) return failed(CopySide::kTarget);
  if (timeError == 0) {
    files.fileError = files.files().setModifiedTime(target, when);
    if (files.fileError != 0) return failed(CopySide::kTarget);
  }
  return {};
}

CopyResult copyFile(FileServices& files, const std::string& source, const std::string& target,
                    size_t bufferSize) {
  const int in = files.openFile(source, platform::kRead, platform::kCompatibility);
  if (in < 0) return {files.fileError, CopySide::kSource};
  const CopyResult result = copyOpenFile(files, in, source, target, bufferSize);
  files.closeFile(in);
  files.fileError = result.error;
  return result;
}

int64_t countFiles(FileServices& files, const std::string& spec) {
  return static_cast<int64_t>(dosNames(files, spec).size());
}

int64_t listFileNames(FileServices& files, const std::string& spec, std::vector<std::string>& table,
                      size_t firstIndex) {
  const std::vector<std::string> names = dosNames(files, spec);
  if (table.size() < firstIndex + names.size()) table.resize(firstIndex + names.size());
  for (size_t i = 0; i < names.size(); ++i) table[firstIndex + i] = names[i];
  return static_cast<int64_t>(names.size());
}

int64_t freeDiskSpace(FileServices& files, const std::string& drive) {
  int64_t bytes = -1;
  files.fileError = files.files().freeSpace(drive.empty() ? "." : drive + ":\\", bytes);
  return files.fileError == 0 ? bytes : -1;
}

int64_t largestFreeMemory(platform::System& system) { return system.freeMemory(); }

}  // namespace korva::manager
