/*
 * Turns the figures of one download into the texts shown for its time and size and into the two
 * yes/no answers, from its argument alone.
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
  // Six seconds make a tenth, the rest is dropped: 100000 bytes at 1000 cps take 100 seconds, 1
  // minute and 40 / 6 = 6 tenths, "1.6".
  int64_t tenths = (seconds - 60 * minutes) / 6;
  if (tenths == 0 && minutes == 0) tenths = 1;
  texts.downloadTimeText = padRight(intToText(minutes) + "." + intToText(tenths), 8);

  bool timeFits = cost.alreadyFlagged || cost.timeFree || minutes <= cost.secondsLeft / 60;
  texts.timeOkText = yesNo(timeFits);

  texts.fileSizeText = intToText(cost.fileSize);
  if (cost.fileSize < 100000000) texts.fileSizeText = padRight(texts.fileSizeText, 8);

  // A file that lands exactly on the limit still fits.
  bool bytesFit = cost.alreadyFlagged || cost.bytesFree || cost.downloadByteLimit >= kNoByteLimit ||
                  cost.fileSize + cost.bytesDownloaded <= cost.downloadByteLimit;
  texts.bytesOkText = yesNo(bytesFit);
  return texts;
}

}  // namespace korva::door
