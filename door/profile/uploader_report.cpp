/*
 * Lists the uploads the transfer database records under one uploader name, sorted when memory
 * allows. The run first checks the database and keeps its raw header and length, then settles the
 * name and the sort order, and only then scans. Each read opens the file anew and compares it with
 * that header and length, so the check must come before any read. Matching records either go
 * straight to the screen or gather in a table that is sorted and printed after the scan. A table
 * that fills up turns the rest of the report unsorted.
 */
#include "door/profile/uploader_report.h"

#include <algorithm>

#include "common/database_check.h"
#include "common/dates.h"
#include "common/file_name_case.h"
#include "common/record_slots.h"
#include "common/safe_text.h"
#include "common/substring_search.h"
#include "common/text_ops.h"
#include "door/profile/database_open.h"
#include "door/profile/error_message.h"
#include "door/profile/name_column.h"
#include "door/profile/profile_commands.h"
#include "door/profile/transfer_listing.h"

namespace korva::door {

namespace {

// Bytes of the uploader name compared in a record; it is also the longest name the prompt takes.
constexpr int kNameKeyWidth = 25;
// Where the uploader name starts within a record's first slot.
constexpr int kUploaderOffset = 12;
constexpr int kLeastMemoryForSort = 19200;
constexpr int kMemoryPerStep = 9600;
constexpr int kRecordsPerStep = 200;
constexpr int kMostSortedRecords = 1000;
// Eight characters, as wide as "MM-DD-YY", so the columns after a hidden or absent date stay in
// place.
constexpr const char* kNoDate = "   n/a  ";
// Chunks read at each opening of the database: the rows of a block are
// shown with the file closed again, whatever the caller takes to page on.
constexpr int64_t kChunksPerRead = 32;

// "MM-DD-YY" of a day number, or the n/a text when the caller may not see it.
// A day beyond the dates a profile shows reads as it does there, in "%".
std::string shortDate(int16_t day, bool allowed) {
  if (!allowed || day < 1) return kNoDate;
  const std::string text = dayToText(day);
  if (text[0] == '%') return text.substr(0, 8);
  const CalendarDate date = calendarDate(day);
  return shortDateText(date.month, date.day, date.year);
}

void printPiece(CallerTerminal& terminal, PcColor color, const std::string& text) {
  terminal.printUncounted(Style{color, true}, text, LineEnd::kStay);
}

// How a scan ended: kStopped when the caller left the report, kBusy when the database was held by
// someone else or was no longer the one first opened.
enum class ScanEnd { kDone, kStopped, kBusy };

// One run of the report. KORVA.DAT is opened for each read and closed again
// before anything is shown, so neither the questions nor a "More?" keep the
// manager out. A database replaced in between (another header or length)
// ends the report as a held one does.
class UploaderReport {
 public:
  explicit UploaderReport(CommandContext& door) : door_(door) {}
  Refusal run();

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
  bool showRow(const TransferRecord& record);
  bool printTable();
  ListingForm form() const;

  CommandContext& door_;
  std::string path_;
  // The raw header bytes read at the first opening; readAt compares each later opening with them,
  // and scanDatabase takes the slot-marker setting from them.
  std::string header_;
  int64_t length_ = 0;
  std::string reportName_;
  // The name padded with blanks to 25 bytes, so that it is compared with the whole field: "ANN"
  // gets 22 blanks and does not match "ANNE".
  std::string reportKey_;
  // Records the sort table may hold; 0 means the sort question is not asked and rows are shown as
  // found.
  int sortCapacity_ = 0;
  std::vector<TransferRecord> sortTable_;
  // True while matches are collected instead of shown. It turns false for good when the table
  // fills, and run() then has nothing left to sort.
  bool sortingOn_ = false;
  bool stopped_ = false;
  bool found_ = false;      // a row was shown
  std::string sortChoice_;  // "F", "D" or empty
  std::string readBuffer_;
};

ListingForm UploaderReport::form() const {
  if (sortChoice_ == "D") return ListingForm::kUploadsByDate;
  if (sortChoice_ == "F") return ListingForm::kUploadsByName;
  return ListingForm::kUploadsUnsorted;
}

// Leaves path_, length_ and header_ for readAt, and closes the file again before the caller is
// asked anything. On a database that fails the header check the caller is told here, so run() just
// returns.
bool UploaderReport::openDatabase() {
  FileServices& files = door_.files;
  path_ = door_.settings.programDir + kDatabaseFile;
  const int handle = openDatabaseFile(door_);
  if (handle < 0) return false;
  DatabaseHeader trusted;
  if (!readTrustedHeader(files, handle, trusted)) {
    files.closeFile(handle);
    showErrorMessage(door_.terminal, "KORVA.DAT is not a valid KORVA database! Contact VESK.");
    door_.terminal.reportFailure(path_ + " is not a valid KORVA database");
    door_.terminal.holdForReading();
    return false;
  }
  length_ = files.fileLength(handle);
  header_.assign(kHeaderSize, '\0');
  files.readBytes(handle, header_);  // a short file keeps what it has
  files.closeFile(handle);
  return true;
}

// The size of `bytes` on entry is the amount asked for. A sharing violation and a changed header
// or length both give kBusy, and other failures to open, seek or read give kFailed. The error is
// saved before the close because the result is decided only after the file is closed.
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

// Only a caller at the privileged level is asked; others get their own uploads. An empty answer
// keeps the caller's own name, except in utility mode, where it ends the report and this returns
// false.
bool UploaderReport::askForName() {
  const ProfileSettings& s = door_.settings;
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

// False only when the caller picks "Q". With too little memory for a single step it returns true
// without asking, and the empty choice selects the unsorted heading.
bool UploaderReport::askForSort() {
  sortChoice_.clear();
  sortCapacity_ = sortCapacityFor(door_.system.freeMemory());
  if (sortCapacity_ < 1) return true;
  door_.terminal.printBlank();
  do {
    door_.terminal.print(kPromptStyle,
                         "Select output sort sequence - (F)ile Name, (D)ate Uploaded, (Q)uit? ",
                         LineEnd::kStay);
    sortChoice_ = door_.terminal.ask(Field{1, "FDQ", true});
  } while (sortChoice_.empty());
  if (sortChoice_ == "Q") return false;
  // The whole capacity is set aside at once, so the table does not grow by reallocation while the
  // scan fills it.
  sortTable_.reserve(sortCapacity_);
  sortingOn_ = true;
  door_.terminal.refreshStatusClock();
  return true;
}

// False ends the report, either because the row found no room or because the caller stopped after
// it. found_ is set only once a row is really out, as it decides whether the "No uploads" notice
// appears.
bool UploaderReport::showRow(const TransferRecord& record) {
  if (!showReportRow(door_.terminal, door_.settings, form(), record)) return false;
  found_ = true;
  return rowShown(door_.terminal, form());
}

bool UploaderReport::printTable() {
  for (const TransferRecord& record : sortTable_) {
    if (!showRow(record)) return false;
  }
  return true;
}

// The record that fills the last place already ends the sorting: with a capacity of 200, 199
// matches are still sorted, and the 200th has all 200 shown in database order.
bool UploaderReport::take(const TransferRecord& record) {
  if (!sortingOn_) return showRow(record);
  sortTable_.push_back(record);
  if (static_cast<int>(sortTable_.size()) < sortCapacity_) return true;
  // The table is full: what was collected is shown as found, and the rest
  // follows unsorted.
  door_.terminal.eraseLine();
  door_.terminal.printBlank();
  door_.terminal.print(
      kMessageStyle, "Number of user's uploads exceeds sort capacity.  Report will not be sorted.");
  door_.terminal.printBlank();
  door_.terminal.pressEnterToContinue();
  // Cleared before the heading is drawn, because form() derives the heading and the row layout
  // from it.
  sortChoice_.clear();
  drawListingHeading(door_.terminal, form());
  sortingOn_ = false;
  const bool goOn = printTable();
  sortTable_.clear();
  return goOn;
}

// While sorting is on, take() does not stop the scan, so kStopped arises only once rows are being
// shown directly.
ScanEnd UploaderReport::scanDatabase() {
  if (static_cast<int64_t>(header_.size()) < kHeaderSize) return ScanEnd::kDone;
  const bool markers = DatabaseHeader::parse(header_).slotMarkers();
  constexpr int64_t kChunkRecords = kDatabaseChunk / kRecordSize;
  // Slots after the header. The division drops a partial slot at the end of the file.
  int64_t left = length_ / kRecordSize - kHeaderSize / kRecordSize;
  int64_t offset = kHeaderSize;
  std::string& block = readBuffer_;
  std::string held;  // the first slots of a long record the last read cut
  const SubstringSearch search(reportKey_);
  while (left > 0) {
    const int64_t records = std::min(left, kChunkRecords * kChunksPerRead);
    block.resize(records * kRecordSize);
    const Read read = readAt(offset, block);
    if (read == Read::kBusy) return ScanEnd::kBusy;
    if (read == Read::kFailed) return ScanEnd::kDone;
    offset += records * kRecordSize;
    left -= records;
    if (markers) {
      block.insert(0, held);
      // A record may span several slots. If one of three slots ends this read, that slot is held
      // back and put ahead of the other two in the next. The final read has no successor, so its
      // block is taken to the end.
      const size_t whole = left > 0 ? wholeRecordSlots(block, true) * kRecordSize : block.size();
      held = block.substr(whole);
      block.resize(whole);
    }
    // Chunk by chunk, as the progress dots count them.
    for (size_t start = 0; start < block.size(); start += kDatabaseChunk) {
      const std::string_view chunk =
          std::string_view(block).substr(start, static_cast<size_t>(kDatabaseChunk));
      door_.terminal.stepProgress();
      // A quick test that passes over chunks without the name anywhere; the loop below then checks
      // the exact place in each slot.
      if (search.find(chunk) == SubstringSearch::npos) continue;
      for (size_t at = 0; at < chunk.size(); at += kRecordSize) {
        if (chunk.compare(at + kUploaderOffset, kNameKeyWidth, reportKey_) != 0) continue;
        const char* slot = chunk.data() + at;
        // Without this test, name bytes that happen to equal the key at the uploader's offset
        // would be taken for a record.
        if (markers && isContinuationSlot(slot)) continue;  // a long name's bytes
        // Slots are counted to the end of the block, not of the chunk, so a long record that
        // crosses into the next chunk is parsed whole. The limit keeps a slot count too large for
        // the block from reading past it.
        const size_t n =
            std::min(recordSlots(slot, markers), (block.size() - start - at) / kRecordSize);
        if (!take(TransferRecord::parse(slot, n, markers))) return ScanEnd::kStopped;
      }
    }
  }
  return ScanEnd::kDone;
}

Refusal UploaderReport::run() {
  const ProfileSettings& s = door_.settings;
  if (!s.modes.usesDatabase()) return Refusal::kNotOnThisSystem;
  if (s.securityLevel < s.config.uploaderReportSecurity) return Refusal::kNotAvailable;
  door_.terminal.restartProgress();
  if (!openDatabase()) return Refusal::kNone;
  if (!askForName() || !askForSort()) return Refusal::kNone;
  door_.terminal.startPaging();
  drawListingHeading(door_.terminal, form());
  const ScanEnd end = scanDatabase();
  door_.terminal.flushProgress();
  stopped_ = end == ScanEnd::kStopped;
  // Nothing has been shown yet if sorting is still on. After a busy end the collected records are
  // dropped, since the list would be incomplete.
  if (sortingOn_ && end == ScanEnd::kDone) {
    sortReportRecords(sortTable_, sortChoice_);
    stopped_ = !printTable();
  }
  if (sortCapacity_ >= 1) {
    sortTable_ = {};
    door_.terminal.refreshStatusClock();
  }
  door_.terminal.eraseLine();
  // Returns before the "No uploads" notice, which an unfinished scan could not support.
  if (end == ScanEnd::kBusy) {
    door_.terminal.stopPaging();
    tellDatabaseBusy(door_);
    return Refusal::kNone;
  }
  if (!found_) {
    door_.terminal.printBlank();
    door_.terminal.print(kNoticeStyle, "No uploads by " + reportName_ + " were found...");
    door_.terminal.printBlank();
  }
  if (!stopped_) door_.terminal.pressEnterToContinue();
  return Refusal::kNone;
}

}  // namespace

// Each full 9600 bytes above the first 19200 adds 200 records: 19200 bytes give 200, 28799 still
// 200, 28800 give 400, and from 57600 on the limit of 1000 holds.
int sortCapacityFor(int64_t freeMemory) {
  if (freeMemory < kLeastMemoryForSort) return 0;
  const int64_t steps = (freeMemory - kLeastMemoryForSort) / kMemoryPerStep + 1;
  return static_cast<int>(std::min<int64_t>(steps * kRecordsPerStep, kMostSortedRecords));
}

// "D" puts the newest upload first and leaves the order within one day unspecified; any other
// choice sorts by file name.
void sortReportRecords(std::vector<TransferRecord>& records, const std::string& sortChoice) {
  if (sortChoice == "D") {
    std::sort(records.begin(), records.end(), [](const TransferRecord& a, const TransferRecord& b) {
      return a.uploadDate > b.uploadDate;
    });
  } else {
    // Names in any case among each other, as one name's cases are one file.
    std::sort(records.begin(), records.end(), [](const TransferRecord& a, const TransferRecord& b) {
      const std::string x = foldedName(trimRight(a.fileName)),
                        y = foldedName(trimRight(b.fileName));
      // Names equal but for case are ordered by their bytes, so "README.TXT" comes before
      // "readme.txt" and the result does not depend on the order found.
      return x != y ? x < y : a.fileName < b.fileName;
    });
  }
}

// Dates and the count show as n/a when the caller's security level is below the one set for each.
// Returns false, with no part of the row printed, when there is no room for it.
bool showReportRow(CallerTerminal& terminal, const ProfileSettings& s, ListingForm form,
                   const TransferRecord& record) {
  const ConfigRecord& cfg = s.config;
  const NameInColumn name =
      nameInColumn(printableText(trimRight(record.fileName)), kReportRowColumn);
  const std::string uploaded =
      shortDate(record.uploadDate, s.securityLevel >= cfg.uploadDateSecurity);
  const std::string lastDown =
      shortDate(record.lastDownloadDate, s.securityLevel >= cfg.lastDownloadSecurity);
  const std::string count =
      s.securityLevel < cfg.downloadCountSecurity ? "n/a" : std::to_string(record.downloadCount);
  const std::string downloads = alignRight(count, 11);
  terminal.eraseLine();
  // Room is asked for the row and the further lines of a long name together, so that a page break
  // does not split them.
  if (!roomForRow(terminal, form, 1 + name.more.size())) return false;
  if (terminal.line().color) {
    printPiece(terminal, PcColor::kCyan, name.column);
    printPiece(terminal, PcColor::kWhite, "   " + uploaded);
    printPiece(terminal, PcColor::kGreen, "    " + lastDown);
    printPiece(terminal, PcColor::kBrown, downloads);
    terminal.printBlank();
    for (const std::string& more : name.more) terminal.print(Style{PcColor::kCyan, true}, more);
  } else {
    terminal.print(kPlainStyle, name.column + "   " + uploaded + "    " + lastDown + downloads);
    for (const std::string& more : name.more) terminal.print(kPlainStyle, more);
  }
  return true;
}

// A fresh object for each call, so no name, table or stop flag carries over from an earlier
// report.
Refusal uploaderReport(CommandContext& door) { return UploaderReport(door).run(); }

}  // namespace korva::door
