// File access by handle with numbered errors, shared by both programs.
//
// Every operation clears fileError first and sets it to the platform's DOS
// error number when it fails, so fileError always describes the last call.
// Nothing here prints or throws.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace korva {

class FileServices {
 public:
  explicit FileServices(platform::Files& files) : files_(files) {}

  // access: 0 read, 1 write, 2 both; share: 0 compatibility, 1 deny all,
  // 2 deny write, 3 deny read, 4 deny none. Returns -1 on failure.
  int openFile(const std::string& name, platform::Access access, platform::Share share);
  // Creates or truncates the file, then closes it.
  void createFile(const std::string& name);
  // Handles 0-4 are the standard devices and are refused with 52.
  void closeFile(int handle);
  // Fills the whole of `buffer` (callers size it first). A short read keeps
  // the bytes it got, shrinks `buffer` to them and fails with 62.
  void readBytes(int handle, std::string& buffer);
  // The same into `size` bytes at `data`; returns how many arrived.
  size_t readInto(int handle, char* data, size_t size);
  // Reads `size` bytes at `offset` into `data`, leaving the position
  // alone; returns how many arrived (fewer fail with 62). Safe from several
  // threads at once, each with its own FileServices (fileError is each
  // one's), while no handle is opened or closed.
  size_t readBytesAt(int handle, int64_t offset, char* data, size_t size);
  void writeBytes(int handle, const std::string& text);
  void seekFile(int handle, int64_t offset);
  int64_t filePosition(int handle);
  int64_t fileLength(int handle);
  // Reads up to `bufferSize` bytes and returns the text before the first line
  // end: CR LF, LF alone, or a CR alone (the byte after it then starts the
  // next line); the file is left past the line end. A final Ctrl-Z is
  // dropped. No line end in a short read returns what was read; nothing left
  // fails with 62; a full buffer without a line end fails with 83 and
  // returns it whole.
  std::string readLine(int handle, size_t bufferSize);
  // True when at least one plain file matches (wildcards allowed in the
  // last part). Leaves fileError alone.
  bool fileExists(const std::string& spec);
  // The name of the first plain file that matches, as the disk holds it
  // (a last part not there as written is found in another case: the
  // platform's path mapping); empty when none does. Leaves fileError alone.
  std::string plainFileName(const std::string& spec);
  // Size of the first match; -1 with fileError 53 when nothing matches.
  int64_t fileSizeByName(const std::string& spec);
  bool isDirectory(const std::string& path);

  void deleteFile(const std::string& name);
  void renameFile(const std::string& from, const std::string& to);
  void flushFile(int handle);
  // Cuts the file to `size` bytes, no more than it holds.
  void truncateFile(int handle, int64_t size);

  bool fileFailed() const { return fileError != 0; }
  int fileErrorCode() const { return fileError; }

  int fileError = 0;
  platform::Files& files() { return files_; }

 private:
  platform::Files& files_;
};

}  // namespace korva
