/*
 * Shapes log text into padded lines of fixed width and appends them to a file that is opened at
 * the first write and kept open until close().
 */
#include "door/io/caller_log.h"

namespace korva::door {

namespace {
constexpr size_t kLogLineWidth = 62;
}

std::string callerLogLine(std::string_view text) {
  std::string line = "      " + std::string(text);
  line.resize(kLogLineWidth, ' ');
  return line + "\r\n";
}

std::string callerLogLines(std::string_view text) {
  // The indent of 6 leaves 56 columns, and 54 on further lines: 100 characters become pieces of 56
  // and 44.
  constexpr size_t kFirstWidth = kLogLineWidth - 6;
  constexpr size_t kFurtherWidth = kFirstWidth - 2;
  std::string lines = callerLogLine(text.substr(0, kFirstWidth));
  for (size_t at = kFirstWidth; at < text.size(); at += kFurtherWidth) {
    lines += callerLogLine("  " + std::string(text.substr(at, kFurtherWidth)));
  }
  return lines;
}

bool CallerLog::write(const std::string& path, const std::string& line) {
  if (handle_ < 0) {
    const int handle = files_.openFile(path, platform::kReadWrite, platform::kDenyNone);
    // handle_ stays negative here, so the next write tries the open again.
    if (handle < 0) return false;
    files_.seekFile(handle, files_.fileLength(handle));
    handle_ = handle;
  }
  files_.writeBytes(handle_, line);
  return true;
}

void CallerLog::close() {
  if (handle_ >= 0) files_.closeFile(handle_);
  handle_ = -1;
}

}  // namespace korva::door
