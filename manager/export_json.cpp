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
char* putText(char* at, const ExportText& t) {
  if (!(t.bytes & kJsonEscaped)) {
    *at++ = '"';
    at = putBytes(at, t.text);
    *at++ = '"';
    return at;
  }
  return putBytes(at, nlohmann::json(std::string(t.text))
                          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

char* putDate(char* at, int16_t day) {
  if (day == 0) return putBytes(at, "null");
  *at++ = '"';
  at = putIsoDate(at, day);
  *at++ = '"';
  return at;
}

std::string opening(const DatabaseHeader& header) {
  char text[2 * 12];
  std::string out = "{\"firstTransfer\":";
  out.append(text, putDate(text, header.firstTransferDate));
  out += ",\"lastTransfer\":";
  out.append(text, putDate(text, header.lastTransferDate));
  out += ",\"files\":[";
  return out;
}

char* writeRecord(const ExportFields& f, bool first, char* at) {
  at = first ? putBytes(at, "\n{\"name\":") : putBytes(at, ",\n{\"name\":");
  at = putText(at, f.name);
  at = putBytes(at, ",\"uploader\":");
  at = f.uploader.text.empty() ? putBytes(at, "null") : putText(at, f.uploader);
  at = putBytes(at, ",\"uploaded\":");
  at = putDate(at, f.uploaded);
  at = putBytes(at, ",\"downloads\":");
  at = std::to_chars(at, at + 16, f.downloads).ptr;
  at = putBytes(at, ",\"lastDownload\":");
  at = putDate(at, f.lastDownload);
  *at++ = '}';
  return at;
}

}  // namespace

const ExportFormat kJsonExport{opening, writeRecord, "\n]}\n"};

}  // namespace korva::manager
