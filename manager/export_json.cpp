// The JSON form of an export. Texts that need no escape are written as they
// are; any other goes through the JSON library, which does the escaping.
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

#include "common/transfer_database.h"
#include "manager/export_format.h"

namespace korva::manager {
namespace {

// Texts without a byte JSON must escape (the quotation mark, the reverse
// solidus, the control characters: RFC 8259, section 7) are written as they
// are.
void appendText(std::string& out, const ExportText& t) {
  if (!(t.bytes & kJsonEscaped)) {
    out += '"';
    out += t.text;
    out += '"';
    return;
  }
  out += nlohmann::json(std::string(t.text))
             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void appendDate(ExportFieldReader& reader, std::string& out, int16_t day) {
  if (day == 0) {
    out += "null";
    return;
  }
  char quoted[12];
  quoted[0] = quoted[11] = '"';
  std::memcpy(quoted + 1, reader.isoDate(day).data(), 10);
  out.append(quoted, sizeof quoted);
}

std::string opening(const DatabaseHeader& header) {
  ExportFieldReader reader;
  std::string out = "{\"firstTransfer\":";
  appendDate(reader, out, header.firstTransferDate);
  out += ",\"lastTransfer\":";
  appendDate(reader, out, header.lastTransferDate);
  out += ",\"files\":[";
  return out;
}

void appendRecord(ExportFieldReader& reader, const ExportFields& f, bool first, std::string& out) {
  char number[16];
  out += first ? "\n{\"name\":" : ",\n{\"name\":";
  appendText(out, f.name);
  out += ",\"uploader\":";
  if (f.uploader.text.empty()) {
    out += "null";
  } else {
    appendText(out, f.uploader);
  }
  out += ",\"uploaded\":";
  appendDate(reader, out, f.uploaded);
  out += ",\"downloads\":";
  out.append(number, std::to_chars(number, number + sizeof number, f.downloads).ptr);
  out += ",\"lastDownload\":";
  appendDate(reader, out, f.lastDownload);
  out += '}';
}

}  // namespace

const ExportFormat kJsonExport{opening, appendRecord, "\n]}\n"};

}  // namespace korva::manager
