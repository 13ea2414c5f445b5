#include "door/profile/transfer_log_scanner.h"

#include "door/profile/transfer_listing.h"
#include "door/profile/transfer_log_lines.h"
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
bool showSelectedLine(Door& door, const LogEntry& entry) {
  CommandState& c = door.commands;
  showLogRow(door, entry);
  ++c.matchCount;
  c.foundSomething = true;
  door.terminal.restartProgress();
  if (door.terminal.takeStopRequest()) {
    c.stoppedByCaller = true;
    return false;
  }
  if (door.terminal.moreAnswered()) drawListingHeading(door);
  return true;
}

void showLineTooLong(Door& door) {
  const std::string message = "Error: (" + door.session.config.transferLogPath + ") file read!";
  door.terminal.printBlank();
  door.terminal.alert(kErrorStyle, message);
  door.terminal.log(message);
}

// A profile's reading of the chunks: line by line from the start until the
// consumer has its first line and the first line the database does not
// count, then only the lines that hold the file's name.
class ProfileReading {
 public:
  ProfileReading(const ProfileLogConsumer& consumer, const std::string& name, int16_t latestDay)
      : consumer_(consumer), name_(name), search_(name), parser_(latestDay),
        counting_(!consumer.firstUncounted) {}

  void read(const LogChunk& chunk) {
    size_t from = 0;
    while (!(firstSeen_ && counting_)) {
      const std::optional<LineSpan> line = lineFrom(chunk, from);
      if (!line) break;
      from = line->next;
      TransferLine transfer;
      if (!parser_.parse(line->text(chunk), transfer)) continue;
      if (!firstSeen_) {
        firstSeen_ = true;
        if (consumer_.firstLine) consumer_.firstLine(transfer);
      }
      if (!counting_) counting_ = consumer_.firstUncounted(transfer);
      if (counting_) takeIfTheFiles(line->text(chunk));
    }
    if (counting_) {
      forEachLineHolding(chunk, search_, from, [&](const LineSpan& line) {
        takeIfTheFiles(line.text(chunk));
        return true;
      });
    }
    if (consumer_.lastLine) seeLastLines(chunk);
  }

 private:
  // The last transfer line of a chunk, and every one of the log's last
  // chunk, where a line out of order would be the newest most often.
  void seeLastLines(const LogChunk& chunk) {
    TransferLine transfer;
    if (chunk.last) {
      for (auto line = lineFrom(chunk, 0); line; line = lineFrom(chunk, line->next)) {
        if (parser_.parse(line->text(chunk), transfer)) consumer_.lastLine(transfer);
      }
      return;
    }
    forEachLineBackward(chunk, [&](const LineSpan& line) {
      if (!parser_.parse(line.text(chunk), transfer)) return true;
      consumer_.lastLine(transfer);
      return false;
    });
  }

  void takeIfTheFiles(std::string_view text) {
    LogEntry entry;
    if (!readLogEntry(parser_, text, entry)) return;
    if (!selectsLogEntry(kProfileRequest, name_, entry)) return;
    if (consumer_.fileTransfer) consumer_.fileTransfer(entry.transfer);
  }

  const ProfileLogConsumer& consumer_;
  const std::string name_;
  const SubstringSearch search_;
  TransferLineParser parser_;
  bool firstSeen_ = false;
  bool counting_;
};

}  // namespace

ScanResult scanTransferLog(Door& door, int64_t startPosition, const ProfileLogConsumer* profile) {
  Session& s = door.session;
  CommandState& c = door.commands;
  c.matchCount = 0;
  c.stoppedByCaller = false;
  door.terminal.restartProgress();
  s.pauseBeforeMenu = true;
  const std::string searchText = c.searchText;
  const SubstringSearch search(searchText);
  // A line dated more than a day after today is no transfer.
  const int16_t latestDay = latestTransferDay(door.platform.clock.now());
  TransferLineParser parser(latestDay);
  const ProfileLogConsumer noConsumer;
  ProfileReading profileReading(profile != nullptr ? *profile : noConsumer, searchText, latestDay);
  const bool profileMode = s.requestKind == kProfileRequest;

  auto read = [&door](int64_t offset, std::string& block) {
    return readLogBlock(door, offset, block);
  };
  auto handle = [&](const LogChunk& chunk) {
    door.terminal.stepProgress();
    if (profileMode) {
      profileReading.read(chunk);
      return true;
    }
    forEachLineHolding(chunk, search, 0, [&](const LineSpan& line) {
      LogEntry entry;
      if (!readLogEntry(parser, line.text(chunk), entry)) return true;
      if (!selectsLogEntry(s.requestKind, searchText, entry)) return true;
      return showSelectedLine(door, entry);
    });
    return !c.stoppedByCaller;
  };

  const LogWalkEnd end =
      walkLogChunks(s.transferLogLength, startPosition, c.readBuffer, read, handle);
  if (end == LogWalkEnd::kEndOfLog || end == LogWalkEnd::kStopped) return ScanResult::kDone;
  if (end == LogWalkEnd::kReadFailed) {
    door.terminal.reportFileError(s.config.transferLogPath, door.files.fileError);
  } else {
    showLineTooLong(door);
  }
  if (s.ppeMode) endSession(door);
  return ScanResult::kFailed;
}

}  // namespace korva::door
