// The JSON form of an export. Texts that need no escape are written as they
// are; any other goes through the JSON library, which does the escaping.
#include <cstring>
#include <nlohmann/json.hpp>

#include "common/transfer_database.h"
#include "manager/export_format.h"

namespace korva::manager {
namespace {

// A text escaped by the JSON library, without the quotation marks around it.
char* putEscaped(char* at, std::string_view text) {
  const std::string quoted = nlohmann::json(std::string(text))
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return putBytes(at, std::string_view(quoted).substr(1, quoted.size() - 2));
}

// Texts without a byte JSON must escape (the quotation mark, the reverse
// solidus, the control characters: RFC 8259, section 7) are written as they
// are. `Plain`: a record's text without such a byte.
template <bool Plain>
inline char* putString(char* at, const ExportText& t) {
  if (!Plain && (t.bytes & kJsonEscaped)) return putEscaped(at, t.text);
  return putText<Plain>(at, t.text);
}

// The uploader, quoted, or null when there is none, without a branch that
// the records without an uploader would make the processor guess wrong
// about: the text goes after a quotation mark, then the first four bytes
// become either "null" or the mark and the text's first three, and the
// closing mark goes after the text or, past "null", where the next piece
// writes over it.
template <bool Plain>
inline char* putUploader(char* at, const ExportText& t) {
  if (!Plain && (t.bytes & kJsonEscaped)) {
    *at = '"';
    at = putEscaped(at + 1, t.text);
    *at = '"';
    return at + 1;
  }
  const size_t size = t.text.size();
  putText<Plain>(at + 1, t.text);
  uint32_t head, null;
  std::memcpy(&head, t.text.data(), sizeof head);
  std::memcpy(&null, "null", sizeof null);
  head = '"' | head << 8;
  const uint32_t none = size == 0;  // 1 or 0, used by arithmetic, not a jump
  const uint32_t first = (null & -none) | (head & (none - 1));
  std::memcpy(at, &first, sizeof first);
  at[size + 1 + 3 * none] = '"';
  return at + size + 2 + 2 * none;
}

// "\"YYYY-MM-DD\"" or null, in one move of 16 bytes. (Its length follows
// from the day number, not from the table: the next piece's place waits for
// no load.) `Plain`: a day from 1980 on.
template <bool Plain>
inline char* putDate(char* at, const DayText* days, int16_t day) {
  if (!Plain && day < 0) return putBytes(at, "\"" + ExportFieldReader::isoDate(day) + "\"");
  moveBytes<sizeof(DayText)>(at, days[day].text);
  return at + 4 + 8 * ExportFieldReader::hasDay(day);
}

std::string opening(const DatabaseHeader& header) {
  const ExportFieldReader reader;
  char text[2 * sizeof(DayText) + 16];
  std::string out = "{\"firstTransfer\":";
  out.append(text, putDate<false>(text, reader.days(), header.firstTransferDate));
  out += ",\"lastTransfer\":";
  out.append(text, putDate<false>(text, reader.days(), header.lastTransferDate));
  out += ",\"files\":[";
  return out;
}

constexpr auto kNameKey = piece(",\n{\"name\":\"");
constexpr auto kUploaderKey = piece("\",\"uploader\":");
constexpr auto kUploadedKey = piece(",\"uploaded\":");
constexpr auto kDownloadsKey = piece(",\"downloads\":");
constexpr auto kLastKey = piece(",\"lastDownload\":");

struct Json {
  template <bool Plain>
  [[gnu::always_inline]] static char* putRecord(const ExportFields& f, const DayText* days,
                                                char* at) {
    at = putPiece(at, kNameKey);
    at = putString<Plain>(at, f.name);
    at = putPiece(at, kUploaderKey);
    at = putUploader<Plain>(at, f.uploader);
    at = putPiece(at, kUploadedKey);
    at = putDate<Plain>(at, days, f.uploaded);
    at = putPiece(at, kDownloadsKey);
    at = putCount(at, f.downloads);
    at = putPiece(at, kLastKey);
    at = putDate<Plain>(at, days, f.lastDownload);
    *at++ = '}';
    return at;
  }
};

char* writeAny(ExportFieldReader& reader, const char* records, size_t count, bool slotMarkers,
               char* at) {
  return writeEachRecord<Json>(reader, records, count, slotMarkers, at);
}

KORVA_WIDE_LOOP char* writeWide(ExportFieldReader& reader, const char* records, size_t count,
                                bool slotMarkers, char* at) {
  return writeEachRecord<Json>(reader, records, count, slotMarkers, at);
}

char* writeRecords(ExportFieldReader& reader, const char* records, size_t count, bool slotMarkers,
                   char* at) {
  return (reader.wideLoop() ? writeWide : writeAny)(reader, records, count, slotMarkers, at);
}

}  // namespace

const ExportFormat kJsonExport{opening, writeRecords, 1, "\n]}\n"};

}  // namespace korva::manager
