/*
 * Turns the configuration file's bytes into a ConfigRecord by walking the table from configFields,
 * and tests whether a conference number is named by a list text. Parsing reports no error.
 */
#include "common/config_record.h"

#include "common/config_fields.h"
#include "common/text_ops.h"

namespace korva {
namespace {

// Byte at 0-based offset, 0 past the end of a short file.
uint8_t byteOf(const std::string& bytes, size_t offset) {
  return offset < bytes.size() ? static_cast<uint8_t>(bytes[offset]) : 0;
}

}  // namespace

ConfigRecord parseConfigRecord(const std::string& bytes) {
  ConfigRecord record;
  for (const ConfigField& field : configFields()) {
    const size_t offset = static_cast<size_t>(field.position - 1);
    switch (field.kind) {
      case ConfigField::kInt16:
        // Low byte first: bytes 0x2C 0x01 give 44 + 256 = 300, and 0xFF 0xFF becomes -1 through
        // the cast.
        record.*field.int16Member =
            static_cast<int16_t>(byteOf(bytes, offset) | (byteOf(bytes, offset + 1) << 8));
        break;
      case ConfigField::kByte:
        record.*field.byteMember = byteOf(bytes, offset);
        break;
      case ConfigField::kText:
        // The offset is tested first because substr throws past the end; a field that is only cut
        // short keeps the bytes present.
        record.*field.textMember =
            offset < bytes.size() ? trim(bytes.substr(offset, static_cast<size_t>(field.width)))
                                  : std::string();
        break;
    }
  }
  return record;
}

bool inConferenceList(const std::string& list, int64_t conference) {
  size_t start = 0;
  for (int item = 0; item < 20 && start <= list.size(); ++item) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string text = list.substr(start, end - start);
    // In "1,,5" the search stops after the 1, so 5 is not found, while 1 has already matched.
    if (text.empty()) return false;
    const size_t dash = text.find('-');
    if (dash == 0) {
      // A leading "-" names nothing.
    } else if (dash != std::string::npos) {
      const std::string lowText = text.substr(0, dash);
      const std::string highText = text.substr(dash + 1);
      if (!highText.empty()) {
        const int32_t low = decimalValue(lowText);
        const int32_t high = decimalValue(highText);
        // The high end must exceed the low one: "5-9" takes 5 to 9, but "5-5" and "9-5" match
        // nothing.
        if (low >= 0 && high > low && conference >= low && conference <= high) return true;
      }
    } else if (decimalValue(text) == conference) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace korva
