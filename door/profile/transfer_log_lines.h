// How the door reads the lines of the host's transfer log: the lines around
// each hit of the search text in a chunk, their fields, and which lines a
// request selects. Nothing here prints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/substring_search.h"
#include "door/profile/transfer_log_chunks.h"

namespace korva::door {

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
