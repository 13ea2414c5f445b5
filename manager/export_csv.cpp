// The CSV form of an export (RFC 4180, with LF line ends).
#include <cstring>

#include "common/transfer_database.h"
#include "manager/export_format.h"

namespace korva::manager {
namespace {

// A cell holding a comma, a quotation mark or a line end, quoted, its
// quotation marks doubled.
char* putQuoted(char* at, std::string_view text) {
  *at++ = '"';
  for (char c : text) {
    if (c == '"') *at++ = '"';
    *at++ = c;
  }
  *at++ = '"';
  return at;
}

// `Plain`: a record's text that needs no quotes.
template <bool Plain>
inline char* putCell(char* at, const ExportText& t) {
  if (!Plain && (t.bytes & kCsvQuoted)) return putQuoted(at, t.text);
  return putText<Plain>(at, t.text);
}

// "YYYY-MM-DD" or nothing, in one move of 16 bytes. (Its length follows
// from the day number, not from the table: the next piece's place waits for
// no load.) `Plain`: a day from 1980 on.
template <bool Plain>
inline char* putDate(char* at, const DayText* days, int16_t day) {
  if (!Plain && day < 0) return putBytes(at, ExportFieldReader::isoDate(day));
  moveBytes<sizeof(DayText)>(at, days[day].text + 1);
  return at + 10 * ExportFieldReader::hasDay(day);
}

std::string opening(const DatabaseHeader&) {
  return "name,uploader,uploaded,downloads,last_download\n";
}

struct Csv {
  template <bool Plain>
  [[gnu::always_inline]] static char* putRecord(const ExportFields& f, const DayText* days,
                                                char* at) {
    at = putCell<Plain>(at, f.name);
    *at++ = ',';
    at = putCell<Plain>(at, f.uploader);
    *at++ = ',';
    at = putDate<Plain>(at, days, f.uploaded);
    *at++ = ',';
    at = putCount(at, f.downloads);
    *at++ = ',';
    at = putDate<Plain>(at, days, f.lastDownload);
    *at++ = '\n';
    return at;
  }
};

char* writeAny(ExportFieldReader& reader, const char* records, size_t count, bool slotMarkers,
               char* at) {
  return writeEachRecord<Csv>(reader, records, count, slotMarkers, at);
}

KORVA_WIDE_LOOP char* writeWide(ExportFieldReader& reader, const char* records, size_t count,
                                bool slotMarkers, char* at) {
  return writeEachRecord<Csv>(reader, records, count, slotMarkers, at);
}

char* writeRecords(ExportFieldReader& reader, const char* records, size_t count, bool slotMarkers,
                   char* at) {
  return (reader.wideLoop() ? writeWide : writeAny)(reader, records, count, slotMarkers, at);
}

}  // namespace

const ExportFormat kCsvExport{opening, writeRecords, 0, ""};

}  // namespace korva::manager
