// The values of one record as an export shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korva::manager {

// What a text holds besides plain printable ASCII, as bits.
enum TextBytes : uint8_t {
  kJsonEscaped = 1,  // a byte JSON must escape: '"', '\\', a control character
  kCsvQuoted = 2,    // a byte that makes a CSV cell quoted: ',', '"', CR, LF
};

struct ExportText {
  std::string_view text;  // trimmed, UTF-8
  uint8_t bytes = 0;      // TextBytes found in it
};

struct ExportFields {
  ExportText name;
  ExportText uploader;   // empty when no upload is known
  int16_t uploaded = 0;  // day numbers, 0 for none
  int32_t downloads = 0;
  int16_t lastDownload = 0;
};

// Reads records into ExportFields. The texts point into the record or into
// the reader's own buffers, valid until the next read.
class ExportFieldReader {
 public:
  ExportFields read(const char* record);
  // "YYYY-MM-DD" of a day number, from one table of every day that all
  // readers share (made at the first use).
  static std::string_view isoDate(int16_t day);

 private:
  void text(const char* field, size_t width, std::string& buffer, ExportText& out);

  std::string name_, uploader_;
};

}  // namespace korva::manager
