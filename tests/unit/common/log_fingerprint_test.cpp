// The fingerprint of the counted log: whether the log before logOffset is
// still the log that was counted.
#include "common/log_fingerprint.h"

#include <gtest/gtest.h>

#include "common/file_services.h"
#include "support/memory_files.h"

namespace korva {
namespace {

// A log of `lines` numbered lines.
std::string numberedLog(int from, int lines) {
  std::string text;
  for (int n = from; n < from + lines; ++n)
    text += "(D),USER " + std::to_string(n) + ",12-01-26,10:00,F" + std::to_string(n) +
            ".ZIP,Z,0,1\r\n";
  return text;
}

// The header stamped for `counted` up to `offset`, checked against `now`.
CountedLog check(const std::string& counted, int64_t offset, const std::string& now,
                 bool stamp = true) {
  // The counted log and the present one are separate files, so the header is all that links the
  // two.
  test::MemoryFiles disk;
  disk.addFile("THEN.TXT", counted);
  disk.addFile("NOW.TXT", now);
  FileServices files(disk);
  DatabaseHeader header;
  // Set before stamping, because the fingerprint is taken of the log up to this offset.
  header.logOffset = static_cast<int32_t>(offset);
  // Without the stamp the header still has its offset but no fingerprint, as in an older database.
  if (stamp) {
    EXPECT_TRUE(stampCountedLog(
        files, files.openFile("THEN.TXT", platform::kRead, platform::kDenyNone), header));
  }
  return checkCountedLog(files, files.openFile("NOW.TXT", platform::kRead, platform::kDenyNone),
                         static_cast<int64_t>(now.size()), header);
}

TEST(LogFingerprint, TellsTheCountedLogFromAChangedOne) {
  const std::string log = numberedLog(0, 400);  // well over two samples
  const auto size = static_cast<int64_t>(log.size());
  std::string lastByteChanged = log;
  // The last two bytes are CR LF, so size - 3 is the last visible character, just before the
  // counted end.
  lastByteChanged[log.size() - 3] = 'X';
  std::string firstByteChanged = log;
  // The D of "(D)" in the first line, at the far end of the log from the other change.
  firstByteChanged[1] = 'U';
  // The trimmed and the fresh log are both longer than the offset, so their length gives nothing
  // away and only the content can tell. A log shorter than the offset has lost counted bytes and
  // is changed in any case.
  const struct {
    const char* what;
    std::string now;
    int64_t offset;
    CountedLog expected;
  } cases[] = {
      {"the same log", log, size, CountedLog::kSame},
      {"the log grown since", log + numberedLog(400, 50), size, CountedLog::kSame},
      {"a short log, grown", numberedLog(0, 3) + numberedLog(3, 2), 0, CountedLog::kSame},
      {"head trimmed, grown past the offset", log.substr(log.size() / 2) + numberedLog(400, 400),
       size, CountedLog::kChanged},
      {"started afresh, grown past the offset", numberedLog(1000, 420), size, CountedLog::kChanged},
      {"shorter than the offset", log.substr(0, log.size() - 1), size, CountedLog::kChanged},
      {"a byte before the offset changed", lastByteChanged, size, CountedLog::kChanged},
      {"the first byte changed", firstByteChanged, size, CountedLog::kChanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With an offset of 0 nothing was counted yet, so the stamp is made on an empty log and
    // whatever was written since still counts as the same log.
    const std::string counted = c.offset == 0 ? std::string() : log;
    EXPECT_EQ(check(counted, c.offset, c.now), c.expected);
  }
}

TEST(LogFingerprint, OlderHeadersHoldNone) {
  const std::string log = numberedLog(0, 10);
  // The log is unchanged and its size equals the offset, so the missing fingerprint is the only
  // reason for kUnknown.
  EXPECT_EQ(check(log, static_cast<int64_t>(log.size()), log, false), CountedLog::kUnknown);
  // The layout: "KF", the hash, four zero bytes.
  test::MemoryFiles disk;
  disk.addFile("LOG.TXT", log);
  FileServices files(disk);
  DatabaseHeader header;
  // Lies inside the ten lines, so the stamp covers only part of the file.
  header.logOffset = 100;
  ASSERT_TRUE(stampCountedLog(
      files, files.openFile("LOG.TXT", platform::kRead, platform::kDenyNone), header));
  const std::string bytes = header.serialize();
  // The fingerprint fills offsets 130 to 143 of the serialized header: 2 bytes of mark, 8 of hash
  // and 4 of zeros. Moving any of them would make headers already on disk unreadable as stamped
  // ones.
  EXPECT_EQ(bytes.substr(130, 2), "KF");
  EXPECT_NE(bytes.substr(132, 8), std::string(8, '\0'));
  EXPECT_EQ(bytes.substr(140, 4), std::string(4, '\0'));
}

}  // namespace
}  // namespace korva
