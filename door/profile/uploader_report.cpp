#include "door/profile/uploader_report.h"

#include <algorithm>

#include "common/database_check.h"
#include "common/dates.h"
#include "common/safe_text.h"
#include "common/substring_search.h"
#include "common/text_ops.h"
#include "door/profile/database_open.h"
#include "door/profile/error_message.h"
#include "door/profile/profile_commands.h"
#include "door/profile/transfer_listing.h"
#include "door/session/command_loop.h"
#include "door/session/session_end.h"

namespace korva::door {

namespace {

constexpr int kNameKeyWidth = 25;
constexpr int kUploaderOffset = 12;
constexpr int kLeastMemoryForSort = 19200;
constexpr int kMemoryPerStep = 9600;
constexpr int kRecordsPerStep = 200;
constexpr int kMostSortedRecords = 1000;
constexpr const char* kNoDate = "   n/a  ";
// Chunks read at each opening of the database: the rows of a block are
// shown with the file closed again, whatever the caller takes to page on.
constexpr int64_t kChunksPerRead = 32;

// "MM-DD-YY" of a day number, or the n/a text when the caller may not see it.
std::string shortDate(int16_t day, bool allowed) {
  if (!allowed || day < 1) return kNoDate;
  const std::string text = dayToText(day);
  return text.substr(0, 6) + text.substr(text.size() - 2);
}

std::string rightAligned(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

void printPiece(Door& door, PcColor color, const std::string& text) {
  door.terminal.printUncounted(Style{color, true}, text, LineEnd::kStay);
}

enum class ScanEnd { kDone, kStopped, kBusy };

// One run of the report. KORVA.DAT is opened for each read and closed again
// before anything is shown, so neither the questions nor a "More?" keep the
// manager out. A database replaced in between (another header or length)
// ends the report as a held one does.
class UploaderReport {
 public:
  explicit UploaderReport(Door& door) : door_(door) {}
  void run();

 private:
  enum class Read { kDone, kBusy, kFailed };
  bool openDatabase();
  // The bytes at `offset` (as many as `bytes` holds) of the database first
  // opened.
  Read readAt(int64_t offset, std::string& bytes);
  bool askForName();
  bool askForSort();
  ScanEnd scanDatabase();
  // Takes one matching record; false when the caller stopped the report.
  bool take(const TransferRecord& record);
  bool printTable();

  Door& door_;
  std::string path_;
  std::string header_;
  int64_t length_ = 0;
  std::string reportName_;
  std::string reportKey_;
  int sortCapacity_ = 0;
  std::vector<TransferRecord> sortTable_;
  bool sortingOn_ = false;
  bool stopped_ = false;
};

bool UploaderReport::openDatabase() {
  Session& s = door_.session;
  FileServices& files = door_.files;
  path_ = s.programDir + kDatabaseFile;
  const int handle = openDatabaseFile(door_);
  if (handle < 0) return false;
  DatabaseHeader trusted;
  if (!readTrustedHeader(files, handle, trusted)) {
    files.closeFile(handle);
    showErrorMessage(door_, "KORVA.DAT is not a valid KORVA database! Contact VESK.");
    door_.terminal.reportFailure(path_ + " is not a valid KORVA database");
    s.pauseBeforeMenu = true;
    return false;
  }
  length_ = files.fileLength(handle);
  header_.assign(kHeaderSize, '\0');
  files.readBytes(handle, header_);  // a short file keeps what it has
  files.closeFile(handle);
  return true;
}

UploaderReport::Read UploaderReport::readAt(int64_t offset, std::string& bytes) {
  FileServices& files = door_.files;
  const int handle = files.openFile(path_, platform::kRead, platform::kDenyNone);
  if (handle < 0) {
    return files.fileError == platform::kSharingViolation ? Read::kBusy : Read::kFailed;
  }
  std::string header(header_.size(), '\0');
  files.readBytes(handle, header);
  const bool same = header == header_ && files.fileLength(handle) == length_;
  int error = 0;
  if (same) {
    files.seekFile(handle, offset);
    if (files.fileError == 0) files.readBytes(handle, bytes);
    error = files.fileError;
  }
  files.closeFile(handle);
  if (!same) return Read::kBusy;
  return error == 0 ? Read::kDone : Read::kFailed;
}

bool UploaderReport::askForName() {
  Session& s = door_.session;
  reportName_ = trim(s.callerName);
  if (s.securityLevel >= s.config.privilegedSecurity) {
    door_.terminal.printBlank();
    const std::string shown = s.utilityMode ? "quit" : reportName_;
    door_.terminal.print(kPromptStyle, "Uploader Name (Enter=" + shown + ")? ", LineEnd::kStay);
    const std::string answer = door_.terminal.ask(Field{kNameKeyWidth, "", true});
    if (!answer.empty()) {
      reportName_ = answer;
    } else if (s.utilityMode) {
      return false;
    }
  }
  reportKey_ = reportName_;
  if (reportKey_.size() < kNameKeyWidth) reportKey_.append(kNameKeyWidth - reportKey_.size(), ' ');
  return true;
}

bool UploaderReport::askForSort() {
  CommandState& c = door_.commands;
  c.sortChoice.clear();
  sortCapacity_ = sortCapacityFor(door_.platform.system.freeMemory());
  if (sortCapacity_ < 1) return true;
  door_.terminal.printBlank();
  do {
    door_.terminal.print(kPromptStyle,
                         "Select output sort sequence - (F)ile Name, (D)ate Uploaded, (Q)uit? ",
                         LineEnd::kStay);
    c.sortChoice = door_.terminal.ask(Field{1, "FDQ", true});
  } while (c.sortChoice.empty());
  if (c.sortChoice == "Q") return false;
  sortTable_.reserve(sortCapacity_);
  sortingOn_ = true;
  door_.terminal.refreshStatusClock();
  return true;
}

bool UploaderReport::printTable() {
  for (const TransferRecord& record : sortTable_) {
    if (!showReportRow(door_, record)) return false;
  }
  return true;
}

bool UploaderReport::take(const TransferRecord& record) {
  if (!sortingOn_) return showReportRow(door_, record);
  sortTable_.push_back(record);
  if (static_cast<int>(sortTable_.size()) < sortCapacity_) return true;
  // The table is full: what was collected is shown as found, and the rest
  // follows unsorted.
  door_.terminal.eraseLine();
  door_.terminal.printBlank();
  door_.terminal.print(kMessageStyle,
                       "Number of user's uploads exceeds sort capacity.  Report will not be sorted.");
  door_.terminal.printBlank();
  door_.terminal.pressEnterToContinue();
  door_.commands.sortChoice.clear();
  drawListingHeading(door_);
  sortingOn_ = false;
  const bool goOn = printTable();
  sortTable_.clear();
  return goOn;
}

ScanEnd UploaderReport::scanDatabase() {
  if (static_cast<int64_t>(header_.size()) < kHeaderSize) return ScanEnd::kDone;
  constexpr int64_t kChunkRecords = kDatabaseChunk / kRecordSize;
  int64_t left = length_ / kRecordSize - kHeaderSize / kRecordSize;
  int64_t offset = kHeaderSize;
  std::string& block = door_.commands.readBuffer;
  const SubstringSearch search(reportKey_);
  while (left > 0) {
    const int64_t records = std::min(left, kChunkRecords * kChunksPerRead);
    block.resize(records * kRecordSize);
    const Read read = readAt(offset, block);
    if (read == Read::kBusy) return ScanEnd::kBusy;
    if (read == Read::kFailed) return ScanEnd::kDone;
    offset += records * kRecordSize;
    left -= records;
    // Chunk by chunk, as the progress dots count them.
    for (size_t start = 0; start < block.size(); start += kDatabaseChunk) {
      const std::string_view chunk =
          std::string_view(block).substr(start, static_cast<size_t>(kDatabaseChunk));
      door_.terminal.stepProgress();
      if (search.find(chunk) == SubstringSearch::npos) continue;
      for (size_t at = 0; at < chunk.size(); at += kRecordSize) {
        if (chunk.compare(at + kUploaderOffset, kNameKeyWidth, reportKey_) != 0) continue;
        if (!take(TransferRecord::parse(chunk.data() + at))) return ScanEnd::kStopped;
      }
    }
  }
  return ScanEnd::kDone;
}

void UploaderReport::run() {
  Session& s = door_.session;
  CommandState& c = door_.commands;
  if (!s.usesDatabase) s.refusedOnThisSystem = true;
  if (!s.usesDatabase || s.securityLevel < s.config.uploaderReportSecurity) {
    showNotAvailable(door_);
    return;
  }
  c.foundSomething = false;
  door_.terminal.restartProgress();
  if (!openDatabase()) return;
  if (!askForName() || !askForSort()) return;
  c.reportActive = true;
  door_.terminal.startPaging();
  drawListingHeading(door_);
  const ScanEnd end = scanDatabase();
  stopped_ = end == ScanEnd::kStopped;
  if (sortingOn_ && end == ScanEnd::kDone) {
    sortReportRecords(sortTable_, c.sortChoice);
    stopped_ = !printTable();
  }
  if (sortCapacity_ >= 1) {
    sortTable_ = {};
    door_.terminal.refreshStatusClock();
  }
  c.reportActive = false;
  door_.terminal.eraseLine();
  if (end == ScanEnd::kBusy) {
    door_.terminal.stopPaging();
    tellDatabaseBusy(door_);
    return;
  }
  if (!c.foundSomething) {
    door_.terminal.printBlank();
    door_.terminal.print(kNoticeStyle, "No uploads by " + reportName_ + " were found...");
    door_.terminal.printBlank();
  }
  if (!stopped_) door_.terminal.pressEnterToContinue();
}

}  // namespace

int sortCapacityFor(int64_t freeMemory) {
  if (freeMemory < kLeastMemoryForSort) return 0;
  const int64_t steps = (freeMemory - kLeastMemoryForSort) / kMemoryPerStep + 1;
  return static_cast<int>(std::min<int64_t>(steps * kRecordsPerStep, kMostSortedRecords));
}

void sortReportRecords(std::vector<TransferRecord>& records, const std::string& sortChoice) {
  if (sortChoice == "D") {
    std::sort(records.begin(), records.end(), [](const TransferRecord& a, const TransferRecord& b) {
      return a.uploadDate > b.uploadDate;
    });
  } else {
    std::sort(records.begin(), records.end(), [](const TransferRecord& a, const TransferRecord& b) {
      return a.fileName.compare(0, 12, b.fileName, 0, 12) < 0;
    });
  }
}

bool showReportRow(Door& door, const TransferRecord& record) {
  const Session& s = door.session;
  const ConfigRecord& cfg = s.config;
  const std::string name = printableText(record.fileName.substr(0, 12));
  const std::string uploaded =
      shortDate(record.uploadDate, s.securityLevel >= cfg.uploadDateSecurity);
  const std::string lastDown =
      shortDate(record.lastDownloadDate, s.securityLevel >= cfg.lastDownloadSecurity);
  const std::string count =
      s.securityLevel < cfg.downloadCountSecurity ? "n/a" : std::to_string(record.downloadCount);
  const std::string downloads = rightAligned(count, 11);
  door.terminal.eraseLine();
  if (door.terminal.line().color) {
    printPiece(door, PcColor::kCyan, name);
    printPiece(door, PcColor::kWhite, "   " + uploaded);
    printPiece(door, PcColor::kGreen, "    " + lastDown);
    printPiece(door, PcColor::kBrown, downloads);
    door.terminal.printBlank();
  } else {
    door.terminal.print(kPlainStyle, name + "   " + uploaded + "    " + lastDown + downloads);
  }
  door.commands.foundSomething = true;
  door.terminal.restartProgress();
  if (door.terminal.takeStopRequest()) return false;
  if (door.terminal.moreAnswered()) drawListingHeading(door);
  return true;
}

void uploaderReport(Door& door) { UploaderReport(door).run(); }

}  // namespace korva::door
