/*
 * Lets the sysop replace the first transfer date in the header of KORVA.DAT. The database is
 * opened and its header checked before the question is shown, since the field starts with the
 * stored date. Each answer goes through acceptedFirstDate, where 0 means refused and keeps the
 * loop asking; only an accepted day reaches the header and the file.
 */
#include "manager/new_date.h"

#include <cctype>

#include "common/database_rewrite.h"
#include "common/dates.h"
#include "common/transfer_database.h"
#include "manager/commands.h"
#include "manager/common_exit.h"
#include "manager/database_open.h"
#include "manager/field_editor.h"
#include "manager/keys.h"
#include "manager/manager_run.h"
#include "manager/message_box.h"
#include "manager/screen.h"

namespace korva::manager {
namespace {

// The last day dayToText can show.
constexpr int32_t kLastShownDay = 31368;

// The last row's prompt is 50 characters from column 5, so the input field begins at column 55,
// under the MM-DD-YY hint; runNewDate gives editField that same row and column.
const struct {
  int row;
  int col;
  const char* text;
} kExplanation[] = {
    {6, 5, "This process allows you to set a new date in KORVA.DAT which indicates"},
    {7, 5, "the first transfer date in the database. This is placed into the KORVA"},
    {8, 5, "INFO files using the  @FIRSTDAT@  macro and is usually under a heading"},
    {9, 5, "of 'Scanning all transfers from MM-DD-YYYY to MM-DD-YYYY'."},
    {10, 5, "                                @FIRSTDAT@    @LASTDATE@"},
    {12, 5, "If you need to manually change this date, enter the date of the oldest"},
    {13, 5, "transfer in KORVA.DAT, otherwise press [ESC] to quit."},
    {15, 24, "MM = Month   DD = Day   YY = Year"},
    {16, 55, "MM-DD-YY"},
    {17, 5, "Enter the new First Transfer date (ESC to abort)? "},
};

}  // namespace

int32_t acceptedFirstDate(const std::string& answer) {
  if (answer.size() != 8 || answer[2] != '-' || answer[5] != '-') return 0;
  for (int i : {0, 1, 3, 4, 6, 7}) {
    if (!std::isdigit(static_cast<unsigned char>(answer[i]))) return 0;
  }
  const int32_t day = textToDay(answer);
  // Day 0 is kept free as the sign of a refusal, so the first day that can be accepted is 1.
  if (day < 1 || day > kLastShownDay) return 0;
  // A day its month does not have (02-30-25) would count on into the next
  // month; it is refused as a mistyped date.
  return shortDate(day) == answer ? day : 0;
}

RunEnd runNewDate(ManagerRun& m) {
  showCommandTitle(m, " [ KORVA.DAT First Transfer Date Maintenance ] ", 17);
  showBoardTitle(m);
  const OrEnd<int> opened = openDatabaseOrEnd(m);
  if (opened.ended()) return opened.end();
  int handle = *opened;
  const OrEnd<DatabaseHeader> read = readCheckedHeader(m, handle);
  if (read.ended()) return read.end();
  DatabaseHeader header = *read;
  for (const auto& line : kExplanation) writeAt(m, line.text, line.row, line.col, m.palette.label);

  int32_t day = 0;
  while (day == 0) {
    std::string start = shortDate(header.firstTransferDate);
    start.resize(8, ' ');
    const OrEnd<FieldResult> answer =
        editField(m, start, true, m.palette.label, m.palette.editing, 17, 55);
    // ended() is tested first because an ended run has no answer to look at. A stop signal, ESC
    // and an emptied field all close the database with its header unchanged.
    if (answer.ended() || answer->key == kKeyEsc || answer->text.empty()) {
      m.files.closeFile(handle);
      return answer.ended() ? answer.end() : commonExit(m);
    }
    day = acceptedFirstDate(answer->text);
    // A date that is refused is said to be, and asked for again.
    std::string said = day == 0 ? answer->text + " is no date: MM-DD-YY, from 01-01-80" : "";
    // Padded to 72 so that a shorter message, or the blank one of an accepted date, wipes out the
    // refusal shown before it.
    said.resize(72, ' ');
    writeAt(m, said, 19, 5, m.palette.label);
  }
  // The cast loses nothing: acceptedFirstDate lets through at most 31368, and 16 signed bits hold
  // up to 32767.
  header.firstTransferDate = static_cast<int16_t>(day);
  // Written in place, unless KORVA.BAK shares the file (rewriteHeader).
  if (const FileFailure f = rewriteHeader(m.files, handle, header); f.failed())
    return exitWithFileError(m, f.code, f.file, "write");
  writeAt(m, "First transfer date saved: " + dayToText(day), 19, 5, m.palette.label);
  if (Ending end = waitForKey(m, false)) return *end;
  return commonExit(m);
}

}  // namespace korva::manager
