#include "door/profile/transfer_log_scanner.h"

#include "door/io/caller_output.h"
#include "door/io/local_console.h"
#include "door/profile/progress_dots.h"
#include "door/profile/transfer_listing.h"
#include "door/session/session_end.h"

namespace korva::door {

namespace {

bool readLogBlock(Door& door, int64_t offset, std::string& block) {
  FileServices& files = door.files;
  const int handle = door.session.transferLogHandle;
  files.seekFile(handle, offset);
  if (files.fileError != 0) {
    block.clear();
    return false;
  }
  files.readBytes(handle, block);
  return files.fileError == 0;
}

// Shows one selected line of a listing request. False when the caller
// stopped the listing at a "More?" prompt.
bool showSelectedLine(Door& door, const LogFields& line) {
  CommandState& c = door.commands;
  showLogRow(door, line);
  ++c.matchCount;
  c.foundSomething = true;
  resetProgressDots(door);
  if (door.out.stopOutput) {
    door.out.stopOutput = false;
    c.stoppedByCaller = true;
    return false;
  }
  if (door.out.moreAnswered) drawListingHeading(door);
  return true;
}

void showLineTooLong(Door& door) {
  const std::string message = "Error: (" + door.session.config.transferLogPath + ") file read!";
  printBlankLine(door);
  setOutput(door, 4, true, message);
  door.out.bellRequest = true;
  printLine(door);
  door.out.outText = message;
  logLine(door);
}

}  // namespace

ScanResult scanTransferLog(Door& door, int64_t startPosition, const ProfileLogConsumer* profile) {
  Session& s = door.session;
  CommandState& c = door.commands;
  c.matchCount = 0;
  c.stoppedByCaller = false;
  c.logSkipped = false;
  resetProgressDots(door);
  s.pauseBeforeMenu = true;
  const bool profileMode = s.requestKind == kProfileRequest;
  const std::string searchText = c.searchText;
  const SubstringSearch search(searchText);

  auto read = [&door](int64_t offset, std::string& block) {
    return readLogBlock(door, offset, block);
  };
  auto handle = [&](const LogChunk& chunk) {
    stepProgressDots(door);
    if (profileMode && chunk.first && profile != nullptr && profile->firstLine) {
      const auto [date, time] = firstLineDateAndTime(chunk.bytes);
      if (profile->firstLine(date, time)) {
        c.logSkipped = true;
        return false;
      }
    }
    forEachLineHolding(chunk, search, [&](std::string_view text) {
      const LogFields line = splitLogFields(text);
      if (!selectsLogLine(s.requestKind, searchText, line)) return true;
      if (!profileMode) return showSelectedLine(door, line);
      if (profile != nullptr && profile->transferLine) profile->transferLine(line);
      return true;
    });
    if (c.stoppedByCaller) return false;
    if (profileMode && chunk.last && profile != nullptr && profile->lastLineDate) {
      if (auto date = lastLineDate(chunk.bytes)) profile->lastLineDate(*date);
    }
    return true;
  };

  const LogWalkEnd end =
      walkLogChunks(s.transferLogLength, startPosition, c.readBuffer, read, handle);
  if (end == LogWalkEnd::kEndOfLog || end == LogWalkEnd::kStopped) return ScanResult::kDone;
  if (end == LogWalkEnd::kReadFailed) {
    s.errorFileName = s.config.transferLogPath;
    reportFileError(door);
  } else {
    showLineTooLong(door);
  }
  if (s.ppeMode) endSession(door);
  return ScanResult::kFailed;
}

}  // namespace korva::door
