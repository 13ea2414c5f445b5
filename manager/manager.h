// One run of the database manager: the platform it runs on, its settings and
// run state, and the screen and keyboard operations its commands share.
//
// Every way out of the program is commonExit (or a helper that ends in it):
// it removes the update marker KORVA.DBM and throws korva::ProgramExit with
// the run's exit status, which only main catches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/file_services.h"
#include "common/program_exit.h"
#include "common/text_ops.h"
#include "common/text_screen.h"
#include "common/transfer_database.h"
#include "platform/platform.h"
#include "platform/stop_signals.h"

namespace korva::manager {

// The command-line switches, found anywhere in the upper-cased tail.
struct Switches {
  bool update = false;    // /UPDATE
  bool purge = false;     // /PURGE
  bool top = false;       // /TOP
  bool newDate = false;   // /NEWDATE
  bool event = false;     // /EVENT: no questions, messages to the caller log
  bool noBackup = false;  // /NOBAK
  bool noTest = false;    // /NOTEST: no free-space test before /UPDATE
};

// Values from the host's main configuration file.
struct HostValues {
  std::string callerLogPath;       // line 30, node number appended when above 0
  std::string conferenceFilePath;  // line 31; the conference file adds ".@@@"
  int32_t hostNodeNumber = 0;      // line 91
  std::string hostBoardName;       // line 94
  int32_t highestConference = 0;   // line 108
};

// Text attributes of the screen's roles.
struct Palette {
  int frame;       // frame, command titles, cleared areas
  int label;       // labels, prompts, an input field's final look
  int boardTitle;  // board title line, banner row
  int marker;      // the blinking progress marker
  int value;       // values, usage lines
  int pressKey;    // " Press any key to continue "
  int messageBox;
  int explanation;  // usage explanations
  int editing;      // an input field while it is edited
};

inline constexpr Palette kColourPalette{31, 27, 113, 159, 31, 78, 79, 27, 112};
inline constexpr Palette kMonoPalette{7, 15, 112, 135, 15, 112, 112, 7, 112};

inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyHome = -71;
inline constexpr int kKeyLeft = -75;
inline constexpr int kKeyRight = -77;
inline constexpr int kKeyEnd = -79;
inline constexpr int kKeyInsert = -82;
inline constexpr int kKeyDelete = -83;

// The progress marker "»" and the horizontal rule character.
inline constexpr char kMarker = '\xAF';
inline constexpr char kRuleChar = '\xC4';

struct RunState {
  int64_t freeMemory = 0;      // measured once at start-up
  bool backupOff = false;      // /NOBAK, or "N" to a backup question
  int eventLogHandle = -1;     // the caller log, opened on first use
  int pendingKey = 0;          // a key that arrived during a message box pause
  int runLock = -1;            // the directory's lock, kept to the process's end
  bool markerCreated = false;  // KORVA.DBM is this run's to delete
  bool exiting = false;        // commonExit has begun
  // The messages of the run's message boxes, for standard error once the
  // screen is put away (it may be the same terminal).
  std::vector<std::string> failureLines;
};

struct Manager {
  explicit Manager(platform::Platform& p, const platform::StopSignals* stops = nullptr)
      : platform(p), stopSignals(stops), files(p.files), screen(p.display) {}

  platform::Platform& platform;
  const platform::StopSignals* stopSignals;  // none: nothing stops the run but its end
  FileServices files;
  TextScreen screen;
  TokenScanner tokens;
  ConfigRecord config;
  Switches switches;
  HostValues host;
  Palette palette = kMonoPalette;
  RunState run;
};

// Ends the run through commonExit, with status 128 + n, once stop signal n
// has come (SIGHUP, SIGTERM, SIGINT). Every screen write and every wait is
// such a point, so a run stops within moments wherever it is: at a question,
// or in a rewrite, whose work file is removed as the end unwinds through it.
void stopIfAsked(Manager& m);

// Screen. Rows and columns are 1-based; the cursor does not move. Every wait
// calls refreshScreen first, so what a command wrote is shown before it
// waits, whatever the screen's own refresh policy.
void writeAt(Manager& m, const std::string& text, int row, int col, int attr);
void refreshScreen(Manager& m);
// Command title on row 1 over the frame, in the frame attribute.
void showCommandTitle(Manager& m, const std::string& title, int col);
// The board's name (and " - Node n") centred in 71 columns.
std::string boardTitleLine(const Manager& m);
// boardTitleLine on row 3 at column 5 in the board-title attribute.
void showBoardTitle(Manager& m);

// Keys. nextKey does not wait: 0 when no key is there.
int nextKey(Manager& m);
// Throws away every key typed so far.
void drainKeys(Manager& m);
// Shows the screen and waits up to `timeoutMs` for a key, which it takes;
// 0 when the time ran out. Blocks in the platform's waiter, never spins.
int waitKey(Manager& m, int64_t timeoutMs);

// The box on rows 10-14 with the text centred on row 12; pauses about six
// seconds or until a key arrives (the key is kept for the next read), unless
// nobody can see it (no terminal). Under /EVENT the trimmed text also goes to
// logEventLine; the whole trimmed text is also the run's failure line for
// standard error, written when the program ends.
void showMessageBox(Manager& m, const std::string& text);
// " Press any key to continue " and a wait for a key (read and discarded);
// with `timeLimit` the wait ends after 180 seconds. Under /EVENT nobody can
// answer, so it returns at once.
void waitForKey(Manager& m, bool timeLimit);
// Writes six blanks + text, cut or padded to 62, and a line of 62 asterisks
// to the caller log, unless eventLogOff is set. The log is opened on first use
// and kept open; a failed open drops the line and is tried again next time.
void logEventLine(Manager& m, const std::string& text);

struct FieldResult {
  std::string text;   // trimmed
  int key = kKeyEsc;  // kKeyEnter or kKeyEsc (also after 180 seconds without a key)
};
// The one-line field editor. The field is as wide as `text`.
FieldResult editField(Manager& m, const std::string& text, bool upperCase, int finalAttr,
                      int editAttr, int row, int col);
// Ctrl-C ends a field as Esc does. With no terminal nobody can answer: the
// program ends at once with kExitUsage, telling standard error to use /EVENT.
// A yes/no question's one-character field: the trimmed answer, "" on Esc.
FieldResult askYesNo(Manager& m, int row, int col);

// Deletes KORVA.DBM when this run made it, clears the screen, shows the
// cursor, writes the run's failure lines to standard error and ends the
// program with `status` (throws ProgramExit).
[[noreturn]] void commonExit(Manager& m, int status = kExitDone);
// showMessageBox(message), then commonExit(status).
[[noreturn]] void exitWithMessage(Manager& m, const std::string& message,
                                  int status = kExitFailed);
// "Error " + code + " : " + file, then commonExit: kExitBusy when the code is
// 86 (the other program holds the file), else kExitFailed.
[[noreturn]] void exitWithFileError(Manager& m, int code, const std::string& file);
// The end of a finished command: under /EVENT the caller-log line
// `eventText` + the hours and minutes of `finishedAt` (HH:MM:SS), else a
// wait for a key; then commonExit.
[[noreturn]] void finishCommand(Manager& m, const std::string& eventText,
                                const std::string& finishedAt);

// KORVA.DAT for the commands.
//
// Waits for a door to let go of KORVA.DAT: up to 10 attempts, each a 9-second
// countdown on rows 21-22 (any key gives up) and then an open. Returns the
// handle (read/write, compatibility sharing) with fileError 0, or -1 with
// fileError 86 (or the error of an open that failed for another reason).
int lockRetry(Manager& m);
// Opens KORVA.DAT read/write in compatibility sharing, through lockRetry when
// a door holds it. A missing file ends the program with "KORVA.DAT not
// found.   Create with KVDBM.", any other failure with "Error n : KORVA.DAT".
int openDatabase(Manager& m);
// Reads the open database's header. An empty file ends the program as a
// missing one, a refused version with "KORVA.DAT is from OLD BETA - Contact
// VESK.", a read error with "Error n : KORVA.DAT".
DatabaseHeader readCheckedHeader(Manager& m, int handle);
// Copies KORVA.DAT to KORVA.BAK (keeping its date and time) unless the backup
// is off, showing what it does on `row`; the new backup replaces the old one
// whole, flushed, so a full disk or a stopped run leaves the last backup as
// it was. Ends the program when it fails.
void makeBackup(Manager& m, int row);

}  // namespace korva::manager
