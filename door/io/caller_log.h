// The host's caller log, where the door writes notable events: lines of six
// blanks and the text, cut or padded to 62 characters, and CR LF. The log is
// opened on first use and stays open until closed.
#pragma once

#include <string>
#include <string_view>

#include "common/file_services.h"

namespace korva::door {

// The log line of `text`, with its CR LF.
std::string callerLogLine(std::string_view text);
// The lines of a text that must not be cut (one that names a file, of any
// length): as many as it takes, each after the first two blanks further in.
std::string callerLogLines(std::string_view text);

class CallerLog {
 public:
  // Its own file services: a line logged never changes the error of
  // anybody else's last file operation.
  explicit CallerLog(platform::Files& files) : files_(files) {}

  // Appends the line to the log at `path`; false when the log cannot be
  // opened.
  bool write(const std::string& path, const std::string& line);
  void close();
  bool isOpen() const { return handle_ >= 0; }

 private:
  FileServices files_;
  int handle_ = -1;
};

}  // namespace korva::door
