#include "manager/export_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "common/dates.h"
#include "common/transfer_database.h"

namespace korva::manager {
namespace {

std::string recordWith(const std::string& name, const std::string& uploader) {
  std::string record(kRecordSize, '\0');
  record.replace(0, name.size(), name);
  record.replace(12, uploader.size(), uploader);
  return record;
}

// Padding of blanks, NULs and both mixed, in runs shorter and longer than
// the eight bytes trimmed at a time; texts with what JSON and CSV treat
// apart; CP437 becomes UTF-8.
TEST(ExportFields, TextsAreTrimmedAndMarked) {
  const struct {
    std::string stored;  // the 25 uploader bytes
    std::string text;
    uint8_t bytes;
  } cases[] = {
      {"JOHN DOE" + std::string(17, ' '), "JOHN DOE", 0},
      {std::string(25, '\0'), "", 0},
      {std::string(25, ' '), "", 0},
      // Inside the text, pad bytes stay (a NUL is one JSON escapes).
      {"A" + std::string(7, ' ') + std::string(8, '\0') + "B",
       "A" + std::string(7, ' ') + std::string(8, '\0') + "B", kJsonEscaped},
      {std::string("  X\0 \0 \0 \0 \0 \0 \0 \0 \0 \0 \0", 25), "X", 0},
      {"SMITH, JOHN", "SMITH, JOHN", kCsvQuoted},
      {"SAY \"HI\"", "SAY \"HI\"", kCsvQuoted | kJsonEscaped},
      {"BACK\\SLASH", "BACK\\SLASH", kJsonEscaped},
      {"LINE\nEND", "LINE\nEND", kCsvQuoted | kJsonEscaped},
      {"J\x82R\x94ME", "J\xC3\xA9R\xC3\xB6ME", 0},
  };
  // Each width of the compares that find the padding and the bytes apart.
  for (MaskWidth width : {MaskWidth::kWidest, MaskWidth::k32, MaskWidth::k16, MaskWidth::k1}) {
    ExportFieldReader reader(width);
    for (const auto& c : cases) {
      std::string stored = c.stored;
      stored.resize(25, ' ');
      const std::string record = recordWith("A.ZIP", stored);
      ExportFields f;
      reader.read(record.data(), 1, false, f);
      EXPECT_EQ(f.name.text, "A.ZIP");
      EXPECT_EQ(std::string(f.uploader.text), c.text) << c.stored;
      EXPECT_EQ(f.uploader.bytes, c.bytes) << c.stored;
    }
  }
  const ExportFieldReader reader;
  EXPECT_EQ(reader.isoDate(1), "1980-01-01");
  EXPECT_EQ(reader.isoDate(-1), "1979-12-30");
}

TEST(ExportFields, EveryDayNumberHasItsIsoDate) {
  for (int32_t day = INT16_MIN; day <= INT16_MAX; ++day)
    ASSERT_EQ(ExportFieldReader::isoDate(static_cast<int16_t>(day)), dayToIsoText(day)) << day;
}

}  // namespace
}  // namespace korva::manager
