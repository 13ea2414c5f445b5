// The host's transfer log as the door reads it: opened at start-up and kept
// open for the run, its length taken then (a scan reads no further: what
// the host writes meanwhile waits for the next caller), with the read
// buffer the scans share.
#pragma once

#include <cstdint>
#include <string>

#include "common/file_services.h"

namespace korva::door {

class TransferLog {
 public:
  explicit TransferLog(FileServices& files) : files_(files) {}
  TransferLog(const TransferLog&) = delete;
  TransferLog& operator=(const TransferLog&) = delete;

  // False when the log cannot be opened (fileError tells why).
  bool open(const std::string& path);
  void close();

  bool isOpen() const { return handle_ >= 0; }
  const std::string& path() const { return path_; }
  int handle() const { return handle_; }
  int64_t length() const { return length_; }
  std::string& readBuffer() { return readBuffer_; }

 private:
  FileServices& files_;
  std::string path_;
  int handle_ = -1;
  int64_t length_ = 0;
  std::string readBuffer_;
};

}  // namespace korva::door
