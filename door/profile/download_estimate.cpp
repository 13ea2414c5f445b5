/*
 * Works out the texts for download time and size, and whether both fit the caller's limits. It
 * keeps no state: everything comes in with DownloadCost.
 */
#include "door/profile/download_estimate.h"

#include "common/text_ops.h"
#include "door/profile/profile_texts.h"

namespace korva::door {

DownloadTexts estimateDownload(const DownloadCost& cost) {
  DownloadTexts texts;
  // A connection without a known speed still gets an estimate rather than a
  // division by zero.
  int64_t cps = cost.estimatedCps > 0 ? cost.estimatedCps : 1;
  int64_t seconds = cost.fileSize / cps;
  int64_t minutes = seconds / 60;
  // Tenths of a minute are six seconds each, rounded down: 100000 bytes at 1000 cps take 100
  // seconds, one minute and 40 seconds over, shown as "1.6".
  int64_t tenths = (seconds - 60 * minutes) / 6;
  if (tenths == 0 && minutes == 0) tenths = 1;
  texts.downloadTimeText = padRight(intToText(minutes) + "." + intToText(tenths), 8);

  // Both sides are whole minutes; part minutes are dropped.
  bool timeFits = cost.alreadyFlagged || cost.timeFree || minutes <= cost.secondsLeft / 60;
  texts.timeOkText = yesNo(timeFits);

  texts.fileSizeText = intToText(cost.fileSize);
  if (cost.fileSize < 100000000) texts.fileSizeText = padRight(texts.fileSizeText, 8);

  bool bytesFit = cost.alreadyFlagged || cost.bytesFree || cost.downloadByteLimit >= kNoByteLimit ||
                  cost.fileSize + cost.bytesDownloaded <= cost.downloadByteLimit;
  texts.bytesOkText = yesNo(bytesFit);
  return texts;
}

bool driveListNames(const std::string& driveList, char drive) {
  auto isLetter = [](char c) { return c >= 'A' && c <= 'Z'; };
  for (size_t i = 0; i < driveList.size(); ++i) {
    char c = driveList[i];
    if (!isLetter(c)) continue;
    if (c == drive) return true;
    // For "C-F" and drive E the test at C succeeds, since E lies between C and F.
    if (i + 2 < driveList.size() && driveList[i + 1] == '-' && isLetter(driveList[i + 2]) &&
        c <= drive && drive <= driveList[i + 2]) {
      return true;
    }
  }
  return false;
}

}  // namespace korva::door
