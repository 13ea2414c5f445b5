// What downloading a file would cost the caller: the time estimate and
// whether time and bytes fit what the caller has left.
#pragma once

#include <cstdint>
#include <string>

namespace korva::door {

struct DownloadCost {
  int64_t fileSize = 0;         // -1 when the size could not be taken
  bool alreadyFlagged = false;  // flagged files are already paid for
  bool timeFree = false;
  bool bytesFree = false;
  int32_t estimatedCps = 0;
  int32_t secondsLeft = 0;  // sessionEndSeconds - nowSeconds
  int64_t downloadByteLimit = 0;
  int64_t bytesDownloaded = 0;
};

struct DownloadTexts {
  std::string downloadTimeText;  // minutes and tenths, "0.1" at least
  std::string timeOkText;
  std::string fileSizeText;
  std::string bytesOkText;
};

// The host's download limit that means "no limit" (32767 KB).
constexpr int64_t kNoByteLimit = 32767 * 1024;

DownloadTexts estimateDownload(const DownloadCost& cost);

}  // namespace korva::door
