// /TOP: the 50 most downloaded files of KORVA.DAT, written into TOPDL
// through the sysop's template TOPTMP.
#include <algorithm>
#include <cctype>

#include "common/database_check.h"
#include "common/dates.h"
#include "common/file_replacement.h"
#include "common/record_blocks.h"
#include "common/record_slots.h"
#include "common/text_lines.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "common/whole_file.h"
#include "manager/commands.h"
#include "manager/common_exit.h"
#include "manager/database_open.h"
#include "manager/database_refusal.h"
#include "manager/failure_lines.h"
#include "manager/field_editor.h"
#include "manager/keys.h"
#include "manager/manager_run.h"
#include "manager/screen.h"
#include "manager/top_list_table.h"

namespace korva::manager {
namespace {

constexpr const char* kTemplateFile = "TOPTMP";
constexpr const char* kListFile = "TOPDL";
constexpr const char* kListWorkFile = "TOPDL.TMP";
constexpr const char* kBlockFile = "BLOCK.DAT";

// What BLOCK.DAT holds of it; a file that cannot be read blocks nothing.
std::vector<std::string> readBlockFile(FileServices& files) {
  std::string text;
  readWholeFile(files, kBlockFile, text, kBlockFileLimit);
  return parseBlockPatterns(text);
}

// The minimum count, asked for unless under /EVENT; below 1 counts as 1.
OrEnd<int32_t> minimumDownloads(ManagerRun& m) {
  int32_t minimum = m.config.topMinimumDownloads;
  if (!m.switches.event) {
    const std::string question =
        "Enter the minimum number of downloads to qualify for TOPDL profile? ";
    writeAt(m, question, 6, 5, m.palette.label);
    while (true) {
      // The field has room for three digits; a larger setting starts as 999.
      std::string start = intToText(std::clamp(minimum, 0, 999));
      start.resize(3, ' ');
      const OrEnd<FieldResult> answer =
          editField(m, start, true, m.palette.label, m.palette.editing, 6, 73);
      if (answer.ended()) return answer.end();
      if (answer->key == kKeyEsc) return commonExit(m);
      const std::string& t = answer->text;
      bool digits = !t.empty() && std::all_of(t.begin(), t.end(),
                                              [](unsigned char c) { return std::isdigit(c); });
      int32_t n = digits ? decimalValue(t) : 0;
      if (n >= 1 && n <= 999) {
        minimum = n;
        break;
      }
    }
    writeAt(m, std::string(72, ' '), 6, 5, m.palette.frame);
  }
  return std::max<int32_t>(minimum, 1);
}

// A template line longer than the 256-byte reads is taken whole up to this
// length (lines with colour codes may well pass 255 characters); the rest of
// a longer one is read past and dropped, so no line can grow without end.
constexpr size_t kTemplateLineLimit = 64 * 1024;

// The template line by line into the new list, each line ended CR LF,
// whatever ends it in the template. False when the template could not be
// read to its end (fileError tells why); a write failure is in `failure`.
bool expandTemplate(FileServices& files, int handle, const TopTable& table,
                    const std::string& unknownUploader, FileReplacement& list,
                    FileFailure& failure) {
  for (bool first = true;; first = false) {
    std::string line = files.readLine(handle, 256);
    // The byte order mark an editor may put first is not the sysop's text.
    if (first) line.erase(0, byteOrderMarkLength(line));
    while (files.fileError == platform::kZeroLengthTransfer) {
      const std::string more = files.readLine(handle, 256);
      if (line.size() < kTemplateLineLimit)
        line += more.substr(0, kTemplateLineLimit - line.size());
    }
    if (files.fileError != 0 && line.empty()) return files.fileError == platform::kReadPastEnd;
    const int readError = files.fileError;
    failure = list.write(expandTopLine(line, table, unknownUploader) + "\r\n");
    if (failure.failed()) return true;
    if (readError != 0) return readError == platform::kReadPastEnd;
  }
}

}  // namespace

RunEnd runTop(ManagerRun& m) {
  FileServices& files = m.files;
  std::vector<std::string> block = readBlockFile(files);
  showCommandTitle(m, " [ Top Downloads Profile (TOPDL) Generator ] ", 19);
  showBoardTitle(m);
  if (!files.fileExists(kTemplateFile)) {
    return exitWithMessage(m, "TOPTMP file not found.", kExitFailed,
                           notFoundLine(m, "TOPTMP file not found."));
  }
  // Only read: the marker keeps doors out of the database while the list is
  // made, and the board's user may read what it may not write.
  const OrEnd<int> opened = openDatabaseOrEnd(m, platform::kRead);
  if (opened.ended()) return opened.end();
  const int dat = *opened;
  const OrEnd<DatabaseHeader> read = readHeaderForOwnCheck(m, dat);  // refuses an empty or old file
  if (read.ended()) return read.end();
  const DatabaseHeader& header = *read;
  int64_t length = files.fileLength(dat);
  const int64_t slots = length / kRecordSize - 3;
  const bool markers = header.slotMarkers();
  int64_t records = 0;

  // One pass over the records, before the question: it tests the grouping
  // as it goes (a damaged database is refused before anything is asked or
  // written) and ranks every record with a download; the minimum asked for
  // then empties the places below it. The records are read in runs on as
  // many threads as the run may use, each ranking its own; the tables are
  // merged in file order, which gives the table one pass in file order gives.
  const GroupingCheck grouping(header, slots);
  const int workers = groupingCheckWorkers(m);
  std::vector<TopTable> tables(static_cast<size_t>(workers));
  std::vector<char> faulty(tables.size(), 0);  // not vector<bool>: each run writes its own
  std::vector<int64_t> counted(tables.size(), 0);
  std::vector<int> readErrors;
  const size_t runs = readRecordRuns(
      files, dat, slots, markers, workers,
      [&](size_t run, std::string_view chunk, int64_t first) {
        if (grouping.check(chunk, first)) {
          faulty[run] = 1;
          return false;
        }
        counted[run] += tables[run].offerAll(chunk, markers, 1, block);
        return true;
      },
      readErrors);
  TopTable& table = tables[0];
  for (size_t r = 0; r < runs; ++r) {
    if (faulty[r]) return refuseGroupingFault(m, dat);
    if (readErrors[r] != 0) {
      files.closeFile(dat);
      return exitWithFileError(m, readErrors[r], kDatabaseFile, "read");
    }
    if (r > 0) table.merge(tables[r]);
    records += counted[r];
  }
  // The pass over the records is the run's long step: a stop signal that
  // came during it ends the run here.
  const Ending stopped = stopIfAsked(m);
  const OrEnd<int32_t> minimum = stopped ? OrEnd<int32_t>(*stopped) : minimumDownloads(m);
  if (minimum.ended()) {
    files.closeFile(dat);
    return minimum.end();
  }
  table.dropBelow(*minimum);

  const int label = m.palette.label;
  writeAt(m, "Processing File: KORVA.DAT", 6, 5, label);
  writeAt(m, "Files Processed:           (" + intToText(records) + " files in KORVA.DAT)", 8, 5,
          label);
  writeAt(m, "Bytes Processed:           (" + intToText(length) + " bytes total)", 10, 5, label);
  writeAt(m, std::string(72, kRuleChar), 14, 5, label);
  if (records > 0) {
    writeAt(m, intToText(records), 8, 22, m.palette.value);
    writeAt(m, intToText(kHeaderSize + slots * kRecordSize), 10, 22, m.palette.value);
  }
  writeAt(m, "Creating File  : TOPDL", 12, 5, label);
  writeAt(m, std::string(1, kMarker), 12, 3, m.palette.marker);
  refreshScreen(m);

  // A template that is there but cannot be read leaves the old list, and
  // says so: the run has not made the list it was asked for.
  int tmpl = files.openFile(kTemplateFile, platform::kRead, platform::kCompatibility);
  if (tmpl < 0) {
    const int code = files.fileError;
    files.closeFile(dat);
    return exitWithFileError(m, code, kTemplateFile);
  }
  {
    // Doors show TOPDL to callers at any moment: the new list replaces the
    // old one whole, and a list that cannot be finished leaves the old one.
    FileReplacement list(files, kListFile, kListWorkFile);
    FileFailure failure = list.begin();
    bool readToTheEnd = true;
    if (!failure.failed())
      readToTheEnd =
          expandTemplate(files, tmpl, table, m.config.unknownUploaderText, list, failure);
    if (!readToTheEnd && !failure.failed()) failure = {files.fileError, kTemplateFile, "read"};
    files.closeFile(tmpl);
    if (!failure.failed()) failure = list.commit();
    if (failure.failed()) {
      files.closeFile(dat);
      return exitWithFileError(m, failure);
    }
  }
  files.closeFile(dat);
  writeAt(m, " ", 12, 3, m.palette.frame);
  return finishCommand(m,
                       "KORVA Top D/L file (TOPDL) updated at: ", timeText(m.platform.clock.now()));
}

}  // namespace korva::manager
