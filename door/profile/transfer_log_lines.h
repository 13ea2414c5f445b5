// How the door reads the host's transfer log: the walk over the log in
// chunks of 12288 bytes, the lines around each hit of the search text, their
// fields, and which lines a request selects. Nothing here prints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/substring_search.h"

namespace korva::door {

constexpr size_t kLogChunkSize = 12288;

// door.session.requestKind: what a scan of the log collects.
enum RequestKind : int {
  kProfileRequest = 1,
  kZippyRequest = 2,
  kAllTransfersRequest = 3,
  kDownloadsRequest = 4,
  kUploadsRequest = 5,
};

// Fields 1 to 8 of a log line (kind, caller, date, time, file, protocol,
// errors, speed); a missing field is empty.
struct LogFields {
  std::array<std::string, 8> fields;
  bool download = false;  // the line's second character is "D"

  const std::string& field(int n) const { return fields[n - 1]; }
};

// Fields are taken in order by the word scanner with "," between them:
// blanks and tabs before a field are skipped, trailing blanks stay.
LogFields splitLogFields(std::string_view line);

// Whether a line that holds the search text is one the request wants.
bool selectsLogLine(int requestKind, std::string_view searchText, const LogFields& line);

// One chunk of the walk. Lines whose CR lies before `completeEnd` belong to
// this chunk; the rest is read again at the start of the next one.
struct LogChunk {
  std::string_view bytes;
  size_t completeEnd = 0;
  bool first = false;
  bool last = false;
};

enum class LogWalkEnd {
  kEndOfLog,
  kStopped,      // the chunk handler asked to stop
  kReadFailed,   // a full chunk could not be read
  kLineTooLong,  // a full chunk holds no LF
};

// Reads `size` bytes at `offset` into `chunk` (resizing it); false when the
// read failed or came short.
using LogReader = std::function<bool(int64_t offset, size_t size, std::string& chunk)>;
// Returns false to end the walk after this chunk.
using LogChunkHandler = std::function<bool(const LogChunk& chunk)>;

// Walks the log from `start` to `logLength`. A full chunk is cut back to its
// last line end, so no line is split; the bytes after it are read again with
// the next chunk. The rest of the log after the last full chunk is read
// without an error test, as the host may be writing it. A log that ends right
// at a full chunk's end gives no empty chunk after it.
LogWalkEnd walkLogChunks(int64_t logLength, int64_t start, std::string& buffer,
                         const LogReader& read, const LogChunkHandler& handle);

// Calls `onLine` for each complete line of the chunk that holds `text`, once
// per line even when the text occurs in it twice; `onLine` returns false to
// leave the chunk.
void forEachLineHolding(const LogChunk& chunk, const SubstringSearch& text,
                        const std::function<bool(std::string_view line)>& onLine);

// Date and time fields of the first line of a chunk (its first 68 bytes, up
// to the first CR).
std::pair<std::string, std::string> firstLineDateAndTime(std::string_view chunk);

// Date field of the log's last line, taken from its last chunk: the line after
// the last LF at or before the third-last byte. None for a chunk of fewer than
// 5 bytes.
std::optional<std::string> lastLineDate(std::string_view lastChunk);

}  // namespace korva::door
