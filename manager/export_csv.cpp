// The CSV form of an export (RFC 4180, with LF line ends).
#include <charconv>

#include "common/transfer_database.h"
#include "manager/export_format.h"

namespace korva::manager {
namespace {

// A cell holding a comma, a quotation mark or a line end is quoted, its
// quotation marks doubled.
void appendText(std::string& out, const ExportText& t) {
  if (!(t.bytes & kCsvQuoted)) {
    out += t.text;
    return;
  }
  out += '"';
  for (char c : t.text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendDate(ExportFieldReader& reader, std::string& out, int16_t day) {
  if (day != 0) out += reader.isoDate(day);
}

std::string opening(const DatabaseHeader&) {
  return "name,uploader,uploaded,downloads,last_download\n";
}

void appendRecord(ExportFieldReader& reader, const ExportFields& f, bool, std::string& out) {
  char number[16];
  appendText(out, f.name);
  out += ',';
  appendText(out, f.uploader);
  out += ',';
  appendDate(reader, out, f.uploaded);
  out += ',';
  out.append(number, std::to_chars(number, number + sizeof number, f.downloads).ptr);
  out += ',';
  appendDate(reader, out, f.lastDownload);
  out += '\n';
}

}  // namespace

const ExportFormat kCsvExport{opening, appendRecord, ""};

}  // namespace korva::manager
