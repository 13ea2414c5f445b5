#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/database_fixture.h"
#include "common/record_blocks.h"
#include "manager/manager_fixture.h"
#include "manager/plain_commands.h"
#include "manager/switches.h"

namespace korva::manager {
namespace {

class ExportCommand : public test::ManagerTest {
 protected:
  // Runs the reading command of `tail`; its exit status.
  int run(const std::string& tail) {
    manager.switches.plain = parsePlainSwitches(tail);
    out.str("");
    return runPlainCommand(manager, out).status;
  }
  std::ostringstream out;
};

// Enough records for several blocks, so that blocks turned into text on
// different threads must still come out in database order.
TEST_F(ExportCommand, RecordsOfManyBlocksComeOutInDatabaseOrder) {
  std::vector<TransferRecord> records;
  // Three full blocks and a last one of only 5 records, so a short final block is covered too.
  for (int i = 0; i < 3 * kRecordBlock + 5; ++i) {
    TransferRecord r = test::makeRecord("F" + std::to_string(i) + ".ZIP", i);
    // The remainder keeps the day within 1 to 9000, the span the header states, however large a
    // block is.
    r.lastDownloadDate = static_cast<int16_t>(1 + i % 9000);
    // Two records out of three keep a blank uploader, which JSON must give as null and not as an
    // empty string.
    if (i % 3 == 0) r.uploaderName = "USER " + std::to_string(i % 7);
    records.push_back(r);
  }
  DatabaseHeader header;
  header.firstTransferDate = 1;
  header.lastTransferDate = 9000;
  tp.files.addFile("KORVA.DAT", test::databaseImage(records, header));

  ASSERT_EQ(run("/EXPORT:JSON"), kExitDone);
  const nlohmann::json document = nlohmann::json::parse(out.str());
  EXPECT_EQ(document["firstTransfer"], "1980-01-01");
  const auto& files = document["files"];
  // Stops here on a wrong count, before the loop indexes the array by record number.
  ASSERT_EQ(files.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    ASSERT_EQ(files[i]["name"], "F" + std::to_string(i) + ".ZIP") << i;
    ASSERT_EQ(files[i]["downloads"], static_cast<int>(i));
    ASSERT_EQ(files[i]["uploader"].is_null(), i % 3 != 0);
  }

  ASSERT_EQ(run("/EXPORT:CSV"), kExitDone);
  std::istringstream rows(out.str());
  std::string row;
  // Taking the heading off first lets row i of the loop stand for record i.
  std::getline(rows, row);
  EXPECT_EQ(row, "name,uploader,uploaded,downloads,last_download");
  for (size_t i = 0; std::getline(rows, row); ++i)
    ASSERT_EQ(row.substr(0, row.find(',')), "F" + std::to_string(i) + ".ZIP") << i;
  EXPECT_TRUE(tp.system.failures.empty());
  EXPECT_FALSE(tp.files.exists("KORVA.DBM"));
}

// Long records among them, some across the ends of the blocks that threads
// read apart: each name once, whole, as stored, in database order.
TEST_F(ExportCommand, LongNamesComeOutWholeAcrossBlocks) {
  std::vector<TransferRecord> records;
  for (int i = 0; records.size() < 3 * kRecordBlock / 2; ++i) {
    std::string name = "F" + std::to_string(i) + ".ZIP";
    if (i % 2 == 0)  // three slots
      name = "m" + std::to_string(i) + " My Long, \"Document\" Name of many words.tar.gz";
    if (i % 97 == 0)
      name = ("L" + std::string(250, 'x') + std::to_string(i) + ".bin").substr(0, 255);
    records.push_back(test::makeRecord(name, i));
  }
  // Names of class '@' first move every later record by a slot, until the
  // ends of the first two blocks fall inside long records.
  std::string image;
  for (int shift = 0;; ++shift) {
    ASSERT_LT(shift, 50);
    image = test::databaseImage(records);
    if (image[144 + 48 * kRecordBlock + 1] == '\x02' &&
        image[144 + 48 * 2 * kRecordBlock + 1] == '\x02')
      break;
    records.push_back(test::makeRecord("0SHIFT" + std::to_string(shift), 0));
  }
  tp.files.addFile("KORVA.DAT", image);
  const std::vector<std::string> stored = test::storedNames(image);

  ASSERT_EQ(run("/EXPORT:JSON"), kExitDone);
  const nlohmann::json document = nlohmann::json::parse(out.str());
  const auto& files = document["files"];
  ASSERT_EQ(files.size(), stored.size());
  for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(files[i]["name"], stored[i]) << i;

  ASSERT_EQ(run("/EXPORT:CSV"), kExitDone);
  const std::string csv = out.str();
  EXPECT_NE(csv.find("\n\"m2 My Long, \"\"Document\"\" Name of many words.tar.gz\",,,2,\n"),
            std::string::npos);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), static_cast<long>(stored.size() + 1));
}

TEST_F(ExportCommand, AnEmptyDatabaseIsAnEmptyList) {
  tp.files.addFile("KORVA.DAT", DatabaseHeader{}.serialize());
  ASSERT_EQ(run("/EXPORT:JSON"), kExitDone);
  // With no records the brackets are still closed, so the text remains valid JSON, and the missing
  // dates become null.
  EXPECT_EQ(out.str(), "{\"firstTransfer\":null,\"lastTransfer\":null,\"files\":[\n]}\n");
  EXPECT_EQ(nlohmann::json::parse(out.str())["files"].size(), 0u);
  ASSERT_EQ(run("/EXPORT:CSV"), kExitDone);
  EXPECT_EQ(out.str(), "name,uploader,uploaded,downloads,last_download\n");
}

}  // namespace
}  // namespace korva::manager
