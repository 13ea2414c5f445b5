/*
 * Checks the texts estimateDownload makes from a DownloadCost: time, size, and whether the file
 * fits the caller's time and bytes. Each test starts from cost(), which leaves 10 minutes and
 * 500000 - 100000 = 400000 bytes at 100 characters a second, then changes single fields in turn,
 * so later checks build on the earlier ones.
 */
#include "door/profile/download_estimate.h"

#include <gtest/gtest.h>

#include "door/profile/profile_texts.h"

namespace korva::door {
namespace {

DownloadCost cost(int64_t size) {
  DownloadCost c;
  c.fileSize = size;
  c.estimatedCps = 100;
  c.secondsLeft = 600;  // 10 minutes
  c.downloadByteLimit = 500000;
  c.bytesDownloaded = 100000;
  return c;
}

TEST(EstimateDownload, MinutesAndTenths) {
  const struct {
    int64_t size;
    const char* text;
  } cases[] = {
      {0, "0.1     "},                             // the shortest estimate reads 0.1
      {500, "0.1     "},                           // 5 s
      {600, "0.1     "},                           // 6 s
      {1200, "0.2     "},                          // 12 s
      {5900, "0.9     "},                          // 59 s
      {6000, "1.0     "},                          // 60 s: 0 tenths stay 0 past a minute
      {9000, "1.5     "}, {12345678, "2057.6  "},  // beyond a 16-bit second count
  };
  // Tenths are cut, not rounded: 5900 bytes take 59 s, which is 9 full tenths of 6 s. 12345678
  // bytes take 123456 s, 2057 minutes and 36 s, so 2057.6.
  for (const auto& c : cases)
    EXPECT_EQ(estimateDownload(cost(c.size)).downloadTimeText, c.text) << c.size;
}

TEST(EstimateDownload, TimeFitsTheWholeMinutesLeft) {
  DownloadCost c = cost(60000);  // 10 minutes
  EXPECT_EQ(estimateDownload(c).timeOkText, kYes);
  c.fileSize = 66000;  // 11 minutes
  EXPECT_EQ(estimateDownload(c).timeOkText, kNo);
  c.secondsLeft = 719;  // still 11 whole minutes
  EXPECT_EQ(estimateDownload(c).timeOkText, kYes);
  // With no time left, the file passes by either exemption alone: first as time free, then as
  // already flagged.
  c.secondsLeft = 0;
  c.timeFree = true;
  EXPECT_EQ(estimateDownload(c).timeOkText, kYes);
  c.timeFree = false;
  c.alreadyFlagged = true;
  EXPECT_EQ(estimateDownload(c).timeOkText, kYes);
}

TEST(EstimateDownload, BytesFitTheLimit) {
  DownloadCost c = cost(400000);
  EXPECT_EQ(estimateDownload(c).bytesOkText, kYes);  // exactly the limit
  c.fileSize = 400001;
  EXPECT_EQ(estimateDownload(c).bytesOkText, kNo);
  c.bytesFree = true;
  EXPECT_EQ(estimateDownload(c).bytesOkText, kYes);
  c.bytesFree = false;
  c.alreadyFlagged = true;
  EXPECT_EQ(estimateDownload(c).bytesOkText, kYes);
  c.alreadyFlagged = false;
  // 900000000 bytes pass here with neither exemption set, so the limit value alone lifts the
  // check.
  c.downloadByteLimit = kNoByteLimit;
  c.fileSize = 900000000;
  EXPECT_EQ(estimateDownload(c).bytesOkText, kYes);
}

TEST(EstimateDownload, SizeIsPaddedBelowNineDigits) {
  // The text is filled to eight columns; a ninth digit widens it rather than being cut.
  EXPECT_EQ(estimateDownload(cost(0)).fileSizeText, "0       ");
  EXPECT_EQ(estimateDownload(cost(99999999)).fileSizeText, "99999999");
  EXPECT_EQ(estimateDownload(cost(123456789)).fileSizeText, "123456789");
}

TEST(EstimateDownload, UnknownSpeedDoesNotDivideByZero) {
  DownloadCost c = cost(120);
  c.estimatedCps = 0;
  // A speed of 0 counts as 1 character a second: 120 bytes take 120 s.
  EXPECT_EQ(estimateDownload(c).downloadTimeText, "2.0     ");
}

}  // namespace
}  // namespace korva::door
