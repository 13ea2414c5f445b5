/*
 * Puts numbered errors over platform::Files: the calls that act on a handle, or that create,
 * delete, rename or measure a file, leave their result in fileError, which the next such call
 * overwrites, so a caller has to look at it in between. Yes-or-no questions about names leave it
 * alone. The readers repeat partial reads until the request is met or the file ends. readLine
 * builds on the others: it notes the position, reads a whole buffer ahead, then seeks back to just
 * past the line end it found.
 */
#include "common/file_services.h"

#include <cstring>
#include <vector>

namespace korva {
namespace {

constexpr int kLastStandardHandle = 4;
constexpr char kCtrlZ = 0x1A;

bool isStandardHandle(int handle) { return handle >= 0 && handle <= kLastStandardHandle; }

// The offset of the first CR or LF, npos when there is none; two memchr
// scans, so that a long line is crossed at memory speed.
size_t lineEnd(const std::string& text) {
  const char* data = text.data();
  const void* cr = std::memchr(data, '\r', text.size());
  // The LF scan stops at the CR, so it can only find an earlier line end. In "ab\ncd\r" the CR is
  // at 5 and the LF at 2 wins; in "ab\r\n" only two bytes are scanned, none is an LF, and 2, the
  // CR, is returned.
  const size_t before =
      cr != nullptr ? static_cast<size_t>(static_cast<const char*>(cr) - data) : text.size();
  const void* lf = std::memchr(data, '\n', before);
  if (lf != nullptr) return static_cast<size_t>(static_cast<const char*>(lf) - data);
  return cr != nullptr ? before : std::string::npos;
}

}  // namespace

int FileServices::openFile(const std::string& name, platform::Access access,
                           platform::Share share) {
  int handle = -1;
  fileError = files_.open(name, access, share, handle);
  return fileError == 0 ? handle : -1;
}

void FileServices::createFile(const std::string& name) { fileError = files_.create(name); }

void FileServices::closeFile(int handle) {
  // The standard devices stay open whatever the caller asks.
  fileError = isStandardHandle(handle) ? platform::kBadHandle : files_.close(handle);
}

size_t FileServices::readBytesAt(int handle, int64_t offset, char* data, size_t size) {
  fileError = 0;
  if (size == 0) {
    fileError = platform::kZeroLengthTransfer;
    return 0;
  }
  size_t got = 0;
  // One read may bring less than was asked, so the rest is asked for again; only a read of nothing
  // means the end. With 60 bytes left and 100 wanted, got stops at 60 and the error becomes
  // kReadPastEnd.
  while (got < size) {
    size_t done = 0;
    fileError =
        files_.readAt(handle, offset + static_cast<int64_t>(got), data + got, size - got, done);
    if (fileError != 0 || done == 0) break;
    got += done;
  }
  if (fileError == 0 && got < size) fileError = platform::kReadPastEnd;
  return got;
}

void FileServices::readBytes(int handle, std::string& buffer) {
  // The buffer shrinks on every failure, not just at the end of the file, so its size tells how
  // many bytes are real. An empty buffer fails with kZeroLengthTransfer.
  buffer.resize(readInto(handle, buffer.data(), buffer.size()));
}

size_t FileServices::readInto(int handle, char* data, size_t size) {
  fileError = 0;
  if (size == 0) {
    fileError = platform::kZeroLengthTransfer;
    return 0;
  }
  size_t got = 0;
  while (got < size) {
    size_t done = 0;
    fileError = files_.read(handle, data + got, size - got, done);
    if (fileError != 0 || done == 0) break;
    got += done;
  }
  if (fileError == 0 && got < size) fileError = platform::kReadPastEnd;
  return got;
}

void FileServices::writeBytes(int handle, const std::string& text) {
  if (text.empty()) {
    fileError = platform::kZeroLengthTransfer;
    return;
  }
  size_t done = 0;
  fileError = files_.write(handle, text.data(), text.size(), done);
  // The platform can take part of the text without reporting an error; that is turned into a full
  // disk here, so fileError 0 means that all of it was written.
  if (fileError == 0 && done < text.size()) fileError = platform::kDiskFull;
}

void FileServices::seekFile(int handle, int64_t offset) {
  // Only handle 0 is refused here, unlike in closeFile; handles 1 to 4 go on to the platform.
  fileError = handle == 0 ? platform::kBadHandle : files_.seek(handle, offset);
}

int64_t FileServices::filePosition(int handle) {
  int64_t offset = -1;
  fileError = files_.position(handle, offset);
  return fileError == 0 ? offset : -1;
}

int64_t FileServices::fileLength(int handle) {
  int64_t size = -1;
  fileError = files_.length(handle, size);
  return fileError == 0 ? size : -1;
}

std::string FileServices::readLine(int handle, size_t bufferSize) {
  // The read below runs past the line, so the place of the next line can only be worked out from
  // where this one began.
  int64_t start = filePosition(handle);
  if (fileError != 0) return "";
  std::string buffer(bufferSize, ' ');
  readBytes(handle, buffer);
  if (fileError == platform::kZeroLengthTransfer) return "";
  if (fileError == platform::kReadPastEnd) {
    if (buffer.empty()) return "";  // nothing left: 62 stands
    // Some text before the end of the file is a good last line, so the short read is no error for
    // the caller.
    fileError = 0;
  } else if (fileError != 0) {
    return "";
  }
  const bool full = buffer.size() == bufferSize;
  // A line ends at CR (DOS) or LF (Linux tools); a CR that stands before an
  // LF is part of the CR LF line end.
  const size_t end = lineEnd(buffer);
  std::string line;
  if (end != std::string::npos) {
    line = buffer.substr(0, end);
    // With start 100 and "AB\r\nCD" in the buffer, end is 2 and next is 103, the LF; finding it
    // there moves next to 104, where CD begins.
    int64_t next = start + static_cast<int64_t>(end) + 1;
    if (buffer[end] == '\r') {
      // Past the CR and its LF. A CR that is not followed by LF keeps the
      // next byte, so a file with bare CRs loses no text.
      bool lf = end + 1 < buffer.size() ? buffer[end + 1] == '\n' : false;
      // When the CR is the last byte of the buffer, its LF would still be in the file, so one more
      // byte is looked at. At the end of the file done stays 0 and lf false. The seek below sets
      // the position and fileError anew in either case.
      if (end + 1 == buffer.size()) {
        std::string peek(1, ' ');
        seekFile(handle, next);
        size_t done = 0;
        if (fileError == 0 && files_.read(handle, peek.data(), 1, done) == 0 && done == 1) {
          lf = peek[0] == '\n';
        }
      }
      if (lf) ++next;
    }
    seekFile(handle, next);
    if (fileError != 0) return "";
  } else if (full) {
    // No seek here: the position stays behind the buffer, so the next call goes on with the rest
    // of the same line.
    fileError = platform::kZeroLengthTransfer;
    return buffer;
  } else {
    line = buffer;
  }
  // Also applies to a line that ended in CR or LF, and takes off one Ctrl-Z at most. A file's last
  // line of Ctrl-Z alone comes back empty with fileError 0, so the end has to be told by
  // fileError, not by an empty line.
  if (!line.empty() && line.back() == kCtrlZ) line.pop_back();
  return line;
}

bool FileServices::fileExists(const std::string& spec) { return !plainFileName(spec).empty(); }

std::string FileServices::plainFileName(const std::string& spec) {
  std::vector<platform::DirEntry> found;
  // The listing's error stays out of fileError, and a listing that fails looks the same as one
  // without a match.
  if (files_.listNames(spec, found) != 0) return std::string();
  for (const auto& entry : found) {
    if (!entry.directory) return entry.name;
  }
  return std::string();
}

int64_t FileServices::fileSizeByName(const std::string& spec) {
  std::vector<platform::DirEntry> found;
  fileError = files_.list(spec, found);
  if (fileError != 0) return -1;
  for (const auto& entry : found) {
    if (!entry.directory) return entry.size;
  }
  // The listing itself succeeded but held no plain file, so the error has to be set by hand.
  fileError = platform::kFileNotFound;
  return -1;
}

bool FileServices::isDirectory(const std::string& path) { return files_.isDirectory(path); }

void FileServices::deleteFile(const std::string& name) { fileError = files_.remove(name); }

void FileServices::renameFile(const std::string& from, const std::string& to) {
  fileError = files_.rename(from, to);
}

void FileServices::flushFile(int handle) { fileError = files_.flush(handle); }

void FileServices::truncateFile(int handle, int64_t size) {
  fileError = files_.truncate(handle, size);
}

}  // namespace korva
