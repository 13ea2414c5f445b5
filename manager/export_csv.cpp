// The CSV form of an export (RFC 4180, with LF line ends).
#include <charconv>

#include "common/transfer_database.h"
#include "manager/export_format.h"

namespace korva::manager {
namespace {

// A cell holding a comma, a quotation mark or a line end is quoted, its
// quotation marks doubled.
char* putText(char* at, const ExportText& t) {
  if (!(t.bytes & kCsvQuoted)) {
    return putBytes(at, t.text);
  }
  *at++ = '"';
  for (char c : t.text) {
    if (c == '"') *at++ = '"';
    *at++ = c;
  }
  *at++ = '"';
  return at;
}

char* putDate(char* at, int16_t day) { return day == 0 ? at : putIsoDate(at, day); }

std::string opening(const DatabaseHeader&) {
  return "name,uploader,uploaded,downloads,last_download\n";
}

char* writeRecord(const ExportFields& f, bool, char* at) {
  at = putText(at, f.name);
  *at++ = ',';
  at = putText(at, f.uploader);
  *at++ = ',';
  at = putDate(at, f.uploaded);
  *at++ = ',';
  at = std::to_chars(at, at + 16, f.downloads).ptr;
  *at++ = ',';
  at = putDate(at, f.lastDownload);
  *at++ = '\n';
  return at;
}

}  // namespace

const ExportFormat kCsvExport{opening, writeRecord, ""};

}  // namespace korva::manager
