// The text of records of every kind the exports treat apart, placed among
// plain ones at the ends and in the middle of the batches of records written
// at once: every width of the instructions (and so both loops of each
// format) writes the same bytes, and they hold what the records hold.
#include "manager/export_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/transfer_database.h"

namespace korva::manager {
namespace {

struct Stored {
  std::string name;      // the 12 stored bytes, padding included
  std::string uploader;  // the 25 stored bytes
  int16_t uploaded;
  int32_t downloads;
  int16_t lastDownload;
  // What the export shows: UTF-8 texts, the uploader empty for null.
  std::string shownName, shownUploader;
};

std::string field(std::string text, size_t width, char pad) {
  text.resize(width, pad);
  return text;
}

std::string recordBytes(const Stored& s) {
  std::string record = field(s.name, 12, '\0') + field(s.uploader, 25, ' ');
  record.resize(kRecordSize, '\0');
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) record[at + i] = static_cast<char>(value >> (8 * i));
  };
  put(37, static_cast<uint16_t>(s.uploaded), 2);
  put(39, static_cast<uint32_t>(s.downloads), 4);
  put(43, static_cast<uint16_t>(s.lastDownload), 2);
  return record;
}

const std::vector<Stored>& oddRecords() {
  static const std::vector<Stored> kOdd = {
      {"ABCDEFGH.ZIP", "A 25 BYTE UPLOADER NAME!!", 1, 12345, 32767, "ABCDEFGH.ZIP",
       "A 25 BYTE UPLOADER NAME!!"},
      {"  LEAD.ZIP", std::string(25, '\0'), 0, 0, 0, "LEAD.ZIP", ""},
      {"C.ZIP", "SMITH, JOHN", 9000, 2, 9001, "C.ZIP", "SMITH, JOHN"},
      {"Q\"T.ZIP", "SAY \"HI\" \\ THERE", 10, 1, 11, "Q\"T.ZIP", "SAY \"HI\" \\ THERE"},
      {"\x80T\x90.ZIP", "J\x82R\x94ME", 20, 3, 21, "\xC3\x87T\xC3\x89.ZIP", "J\xC3\xA9R\xC3\xB6ME"},
      {"ESC.ZIP", "BACK\x1b[2J", 30, 0, 0, "ESC.ZIP", "BACK\x1b[2J"},
      {"NUL.ZIP", std::string("A\0B", 3), 40, 1, 41, "NUL.ZIP", std::string("A\0B", 3)},
      {"LF.ZIP", "LINE\nBREAK\r", 50, 1, 51, "LF.ZIP", "LINE\nBREAK\r"},
      {"OLD.ZIP", "PAST", -1, -7, INT16_MIN, "OLD.ZIP", "PAST"},
      {"ALLBLANK.ZIP", std::string(25, ' '), 0, 1, 60, "ALLBLANK.ZIP", ""},
      {"MID BLANK", "X" + std::string(7, ' ') + std::string(8, '\0') + "Y", 70, 1, 71, "MID BLANK",
       "X" + std::string(7, ' ') + std::string(8, '\0') + "Y"},
  };
  return kOdd;
}

// 200 records: the odd ones at the ends of batches and between them, plain
// ones around them.
std::vector<Stored> records() {
  std::vector<Stored> out;
  const std::vector<size_t> places = {0, 1, 62, 63, 64, 65, 100, 127, 128, 191, 199};
  size_t odd = 0;
  for (size_t i = 0; i < 200; ++i) {
    if (odd < places.size() && places[odd] == i) {
      out.push_back(oddRecords()[odd % oddRecords().size()]);
      ++odd;
      continue;
    }
    const std::string name = "F" + std::to_string(i) + ".ZIP";
    const std::string uploader = i % 3 ? "USER " + std::to_string(i) : "";
    out.push_back({name, uploader, static_cast<int16_t>(i % 3 ? 5000 + i : 0),
                   static_cast<int32_t>(i % 11), static_cast<int16_t>(8000 + i), name, uploader});
  }
  return out;
}

std::string textOf(const ExportFormat& format, MaskWidth width, const std::vector<Stored>& stored) {
  std::string bytes;
  for (const Stored& s : stored) bytes += recordBytes(s);
  bytes.append(kTextSlack, '\0');
  ExportFieldReader reader(width);
  BlockText text;
  appendRecords(format, reader, std::string_view(bytes.data(), stored.size() * kRecordSize), false,
                true, text);
  return text.bytes.substr(0, text.length);
}

nlohmann::json dateOf(int16_t day) {
  return day == 0 ? nlohmann::json() : nlohmann::json(dayToIsoText(day));
}

std::string csvCell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

TEST(ExportFormat, EveryWidthWritesWhatTheRecordsHold) {
  const std::vector<Stored> stored = records();
  const std::string json = textOf(kJsonExport, MaskWidth::k1, stored);
  const std::string csv = textOf(kCsvExport, MaskWidth::k1, stored);
  for (MaskWidth width : {MaskWidth::kWidest, MaskWidth::k32, MaskWidth::k16}) {
    EXPECT_TRUE(textOf(kJsonExport, width, stored) == json) << static_cast<int>(width);
    EXPECT_TRUE(textOf(kCsvExport, width, stored) == csv) << static_cast<int>(width);
  }

  const nlohmann::json files = nlohmann::json::parse("[" + json + "]");
  ASSERT_EQ(files.size(), stored.size());
  std::istringstream rows(csv);
  std::string row;
  for (size_t i = 0; i < stored.size(); ++i) {
    const Stored& s = stored[i];
    const nlohmann::json expected = {
        {"name", s.shownName},
        {"uploader", s.shownUploader.empty() ? nlohmann::json() : nlohmann::json(s.shownUploader)},
        {"uploaded", dateOf(s.uploaded)},
        {"downloads", s.downloads},
        {"lastDownload", dateOf(s.lastDownload)}};
    EXPECT_EQ(files[i], expected) << i;
    std::string line = csvCell(s.shownName) + "," + csvCell(s.shownUploader) + "," +
                       (s.uploaded ? dayToIsoText(s.uploaded) : "") + "," +
                       std::to_string(s.downloads) + "," +
                       (s.lastDownload ? dayToIsoText(s.lastDownload) : "");
    // A quoted cell may hold a line end: as many lines as it has.
    std::string read;
    for (size_t lines = 1 + std::count(line.begin(), line.end(), '\n'); lines > 0; --lines) {
      ASSERT_TRUE(std::getline(rows, row)) << i;
      read += (read.empty() ? "" : "\n") + row;
    }
    EXPECT_EQ(read, line) << i;
  }
  EXPECT_FALSE(std::getline(rows, row));
  // JSON's first record has no comma before it, every other one has.
  EXPECT_EQ(json.substr(0, 10), "\n{\"name\":\"");
}

// Long records (runs of slots) among records of one slot, across the ends of
// the batches written at once: each name whole, the same at every width.
TEST(ExportFormat, LongRecordsComeOutWholeAtEveryWidth) {
  std::vector<std::string> names;
  std::string bytes;
  for (int i = 0; bytes.size() < 300 * kRecordSize; ++i) {
    TransferRecord r;
    r.fileName = i % 3 == 1 ? "Long name " + std::to_string(i) + std::string(40 + i % 150, 'x')
                            : "F" + std::to_string(i) + ".ZIP";
    r.downloadCount = i;
    names.push_back(r.fileName);
    bytes += r.serialize();
  }
  bytes.append(kTextSlack, '\0');
  const std::string_view records(bytes.data(), bytes.size() - kTextSlack);
  std::string first;
  for (MaskWidth width : {MaskWidth::k1, MaskWidth::k16, MaskWidth::k32, MaskWidth::kWidest}) {
    ExportFieldReader reader(width);
    BlockText text;
    appendRecords(kJsonExport, reader, records, true, true, text);
    const std::string json = text.bytes.substr(0, text.length);
    if (first.empty()) first = json;
    EXPECT_TRUE(json == first) << static_cast<int>(width);
  }
  const nlohmann::json files = nlohmann::json::parse("[" + first + "]");
  ASSERT_EQ(files.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(files[i]["name"], names[i]) << i;
    EXPECT_EQ(files[i]["downloads"], static_cast<int>(i)) << i;
  }
}

}  // namespace
}  // namespace korva::manager
