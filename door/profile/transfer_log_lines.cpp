#include "door/profile/transfer_log_lines.h"

#include <string.h>

#include <algorithm>

#include "common/text_ops.h"

namespace korva::door {

namespace {

// The first line of a chunk is looked at through this many bytes only.
constexpr size_t kFirstLineBytes = 68;

std::string_view upToFirstCr(std::string_view text) {
  return text.substr(0, std::min(text.find('\r'), text.size()));
}

}  // namespace

LogFields splitLogFields(std::string_view line) {
  LogFields result;
  result.download = line.size() >= 2 && line[1] == 'D';
  const std::string text(line);
  TokenScanner words;
  words.setTokenDelimiter(',');
  for (std::string& field : result.fields) field = words.nextToken(text);
  return result;
}

bool selectsLogLine(int requestKind, std::string_view searchText, const LogFields& line) {
  switch (requestKind) {
    case kProfileRequest:
      return line.field(5) == searchText;
    case kZippyRequest:
      return true;
    case kAllTransfersRequest:
      return line.field(2) == searchText;
    case kDownloadsRequest:
      return line.field(2) == searchText && line.download;
    case kUploadsRequest:
      return line.field(2) == searchText && !line.download;
    default:
      return false;
  }
}

void forEachLineHolding(const LogChunk& chunk, const SubstringSearch& text,
                        const std::function<bool(std::string_view line)>& onLine) {
  const char* base = chunk.bytes.data();
  const size_t size = chunk.bytes.size();
  size_t from = 0;
  while (from < size) {
    const size_t hit = text.find(chunk.bytes, from);
    if (hit == SubstringSearch::npos) return;
    const void* cr = memchr(base + hit, '\r', size - hit);
    if (cr == nullptr) return;
    const size_t end = static_cast<const char*>(cr) - base;
    // A line that ends in the piece read again with the next chunk is
    // searched there.
    if (end >= chunk.completeEnd) return;
    const void* lf = memrchr(base, '\n', hit + 1);
    const size_t begin = lf == nullptr ? 0 : static_cast<const char*>(lf) - base + 1;
    if (!onLine(chunk.bytes.substr(begin, end - begin))) return;
    from = end + 2;
  }
}

std::pair<std::string, std::string> firstLineDateAndTime(std::string_view chunk) {
  const LogFields line = splitLogFields(upToFirstCr(chunk.substr(0, kFirstLineBytes)));
  return {line.field(3), line.field(4)};
}

std::optional<std::string> lastLineDate(std::string_view lastChunk) {
  if (lastChunk.size() < 5) return std::nullopt;
  const void* lf = memrchr(lastChunk.data(), '\n', lastChunk.size() - 2);
  const size_t begin = lf == nullptr ? 0 : static_cast<const char*>(lf) - lastChunk.data() + 1;
  return splitLogFields(upToFirstCr(lastChunk.substr(begin))).field(3);
}

}  // namespace korva::door
