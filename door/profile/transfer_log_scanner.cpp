#include "door/profile/transfer_log_scanner.h"

#include "door/io/run_end.h"
#include "door/profile/transfer_log_lines.h"

namespace korva::door {

namespace {

// A failed seek leaves the block empty. scanTransferLog takes the cause from fileError after the
// walk, so nothing may use the files in between.
bool readLogBlock(FileServices& files, int handle, int64_t offset, std::string& block) {
  files.seekFile(handle, offset);
  if (files.fileError != 0) {
    block.clear();
    return false;
  }
  files.readBytes(handle, block);
  return files.fileError == 0;
}

void showLineTooLong(CommandContext& door) {
  const std::string message = "Error: (" + door.settings.config.transferLogPath + ") file read!";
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
      : consumer_(consumer),
        name_(name),
        search_(name, SubstringSearch::Letters::kAnyCase),
        parser_(latestDay),
        counting_(!consumer.firstUncounted) {}

  void read(const LogChunk& chunk) {
    size_t from = 0;
    // Both flags outlive the chunk, so when a chunk has no uncounted line the loop goes on at the
    // start of the next one. `from` moves past a line before the line is judged, so the search
    // below begins after the last line handled here and no transfer counts twice.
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
      // The line that turns counting on is itself uncounted, so it is tried here; the search below
      // starts after it.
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
      // True goes on to the line before; the first well-formed line from the end is enough.
      if (!parser_.parse(line.text(chunk), transfer)) return true;
      consumer_.lastLine(transfer);
      return false;
    });
  }

  // A line found by the search may hold the name in another field, such as the user name, so the
  // entry is read and selected by its file name before it counts.
  void takeIfTheFiles(std::string_view text) {
    LogEntry entry;
    if (!readLogEntry(parser_, text, entry)) return;
    if (!selectsLogEntry(RequestKind::kProfile, name_, entry)) return;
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

ScanSummary scanTransferLog(CommandContext& door, const LogQuery& query, const LogRowConsumer& rows,
                            const ProfileLogConsumer* profile) {
  CallerTerminal& terminal = door.terminal;
  TransferLog& log = door.transferLog;
  terminal.restartProgress();
  terminal.holdForReading();
  // A file's name and a Zippy text are found in any case; a caller's own
  // lines by his name as the host writes it.
  const SubstringSearch search(query.text, query.kind == RequestKind::kZippy
                                               ? SubstringSearch::Letters::kAnyCase
                                               : SubstringSearch::Letters::kExact);
  // A line dated more than a day after today is no transfer.
  const int16_t latestDay = latestTransferDay(door.clock.now());
  TransferLineParser parser(latestDay);
  const ProfileLogConsumer noConsumer;
  ProfileReading profileReading(profile != nullptr ? *profile : noConsumer, query.text, latestDay);
  const bool profileMode = query.kind == RequestKind::kProfile;

  ScanSummary summary;
  auto read = [&](int64_t offset, std::string& block) {
    return readLogBlock(door.files, log.handle(), offset, block);
  };
  auto handle = [&](const LogChunk& chunk) {
    terminal.stepProgress();
    if (profileMode) {
      profileReading.read(chunk);
      return true;
    }
    forEachLineHolding(chunk, search, 0, [&](const LineSpan& line) {
      LogEntry entry;
      if (!readLogEntry(parser, line.text(chunk), entry)) return true;
      if (!selectsLogEntry(query.kind, query.text, entry)) return true;
      summary.stopped = !rows(entry);
      return !summary.stopped;
    });
    return !summary.stopped;
  };

  const LogWalkEnd end = walkLogChunks(log.length(), query.start, log.readBuffer(), read, handle);
  terminal.flushProgress();
  if (end == LogWalkEnd::kEndOfLog || end == LogWalkEnd::kStopped) return summary;
  if (end == LogWalkEnd::kReadFailed) {
    terminal.reportFileError(door.settings.config.transferLogPath, door.files.fileError);
  } else {
    showLineTooLong(door);
  }
  if (door.settings.ppeMode) endRun(RunEnd::kFinished);
  summary.failed = true;
  return summary;
}

}  // namespace korva::door
