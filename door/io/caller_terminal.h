// The caller's terminal: every line to and from the caller, the local screen
// that mirrors it, and the node's console around it (status lines, sysop
// keys, caller log, session clock). It is the floor of the door: it knows
// nothing of commands or profiles, and calls nothing above it. When the run
// must end it throws a RunEnded (door/io/run_end.h) up to the session.
//
// It carries out what its parts decide, each of them a value: the pager
// (when "More?" is asked and what its answers do), the line editor (what
// each key does to an answer), the caller encoder (the bytes of colours,
// line ends and display-file colour codes), the display-file reader (a
// file's bytes as lines), and the node console (the status rows, the
// sysop's keys, the drop file's write-back).
//
// Output goes to the caller's link in a remote session, and to the local
// window (rows 1 to 23 of the local screen) while the sysop's display is on.
// A paged print checks the carrier and the caller's time first, and counts
// its line towards the "More?" prompt while paging is on; it may end the run.
// `ask` may end it too: carrier loss, the end of the caller's time, the
// keyboard time-out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/file_services.h"
#include "common/text_screen.h"
#include "door/io/caller_encoder.h"
#include "door/io/caller_log.h"
#include "door/io/caller_setup.h"
#include "door/io/display_line.h"
#include "door/io/line_editor.h"
#include "door/io/macro_expansion.h"
#include "door/io/node_console.h"
#include "door/io/pager.h"
#include "door/io/run_end.h"
#include "door/io/session_clock.h"
#include "door/io/styles.h"
#include "platform/platform.h"
#include "platform/stop_signals.h"

namespace korva::door {

class CallerTerminal {
 public:
  // `stopSignals`: none when only the caller's line ends the run.
  explicit CallerTerminal(platform::Platform& platform,
                          const platform::StopSignals* stopSignals = nullptr);
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  // What start-up has learnt of the caller, each time it learns more; the
  // sysop's flags start from it.
  void setUp(const CallerSetup& setup);
  const CallerLine& line() const { return setup_.line; }
  const SysopFlags& flags() const { return console_.flags(); }
  const TextScreen& screen() const { return screen_; }

  // Lines to the caller. `print` is the paged print; `printUncounted` does
  // not count towards the page (pieces of a row, progress); `printDirect`
  // goes out without the caller's checks and without paging (the "More?"
  // prompt, the end of the run, a file error).
  void print(Style style, std::string_view text, LineEnd end = LineEnd::kNewLine);
  void printBlank();
  // Rings the caller's bell (and the local speaker when the sysop lets it),
  // then prints the line.
  void alert(Style style, std::string_view text);
  void printUncounted(Style style, std::string_view text, LineEnd end);
  void printDirect(Style style, std::string_view text, LineEnd end = LineEnd::kNewLine);
  void printBlankDirect();
  // Erases the line the cursor is on: the progress dots, a prompt.
  void eraseLine();
  void clear();
  // A RIP command line for a RIP caller.
  void sendRip(const std::string& command);

  // An answer: the field's brackets when asked for, then the caller's keys
  // (and the local keyboard's) until Enter, upper-cased unless the field
  // keeps the case. The sysop's keys are handled on the way and are no part
  // of it.
  std::string ask(const Field& field);
  // "Press (Enter) to continue? ", which starts a new page.
  void pressEnterToContinue();

  // The host's caller log, with a copy to the printer when the sysop turned
  // it on; nothing in utility mode. `log` cuts the text to one line;
  // `logWhole` writes as many lines as a text that names a file takes.
  void log(std::string_view text);
  void logWhole(std::string_view text);
  // Shows "Error: " + path + the reason of `error`, pauses 4 seconds and
  // says the line on standard error too, there with where the program
  // directory came from when the file was not found in it; `more`, when
  // given, is said after it on standard error instead. Returns the line as
  // shown.
  std::string reportFileError(const std::string& path, int error, const std::string& more = "");
  // The same for an error line of another kind.
  void reportError(const std::string& line);
  // The program directory (ending in its separator) and, for standard
  // error, why it is the one: "the program directory is /srv/bbs/korva, the
  // current directory; KORVA_PROGRAM_DIR names another".
  void noteProgramDirectory(const std::string& directory, const std::string& why) {
    programDir_ = directory;
    programDirWhy_ = why;
  }
  // One plain line on standard error for whoever started the door.
  void reportFailure(const std::string& line);

  // A sysop's text file, with its colour codes and its macros replaced by
  // `values`, paged (at 22 lines on the local screen). A file that cannot
  // be opened is reported and logged.
  void showTextFile(const std::string& path, const MacroValues& values);

  // Paging of a listing: "More?" after each page of counted lines.
  void startPaging();
  void stopPaging();
  // Paging off, a new page, answers no longer erased, non-stop mode off.
  void resetPaging();
  // A heading starts the page: the last "More?" answer is taken, and from
  // here on the caller's answers are erased rather than ending the line.
  void startHeading();
  void setLinesOnPage(int lines) { pager_.setLineCount(lines); }
  // Before `lines` counted lines that belong together (a listing's row and
  // the rest of its file name): when they would not fit the rest of the
  // page, the "More?" prompt comes now, unless the page holds no more than
  // its first `pageStart` lines (a heading) yet.
  void keepOnPage(int lines, int pageStart);
  int linesOnPage() const { return pager_.lineCount(); }
  // Whether the caller answered the last "More?" prompt (and was shown its
  // help first).
  bool moreAnswered() const { return pager_.moreAnswered(); }
  bool moreHelpShown() const { return pager_.moreHelpShown(); }
  // True once after the caller stopped the output.
  bool takeStopRequest() { return pager_.takeStopRequest(); }

  // Whether the caller is to confirm with Enter that he has read his screen
  // before the session shows more of its own. A command holds it for what it
  // showed; a display the caller stops with "N" at "More?" has been read
  // (the hold goes), one that Ctrl-K or Ctrl-X breaks off ran past him (the
  // hold comes).
  void holdForReading() { held_ = true; }
  void releaseHold() { held_ = false; }
  bool held() const { return held_; }
  // For a page with a heading: clears the caller's screen (ending the run
  // when the carrier is gone), and the rows below the heading's.
  void clearForHeading();
  void blankBelowHeading(int headingRows);

  // The progress dots of a long scan: one to four dots that grow and shrink
  // again, one step a chunk. Steps come far faster than anyone can watch and
  // each would cost the link a write: their bytes are gathered and sent, and
  // the local window drawn, every 50 ms and before anything else goes to the
  // caller or is drawn, so the caller gets every step's bytes in order and
  // both screens show what they would have shown step by step. The carrier
  // and the caller's time are tested when the steps are sent.
  void stepProgress();
  void restartProgress();
  // Sends and draws the steps gathered so far.
  void flushProgress();

  // The session clock and the console.
  void startClock(int32_t minutes, bool unlimited = false) { clock_.start(minutes, unlimited); }
  void updateClock() { clock_.update(); }
  // Seconds until the end of the caller's time, as of now.
  int32_t secondsLeft();
  const SessionClock& clock() const { return clock_; }
  // Ends the run when the caller's time is used up (not in utility mode).
  void checkSessionTime();
  void drawStatusLines() { console_.drawStatusLines(); }
  void refreshStatusClock() { console_.refreshClock(); }
  // A key of the local keyboard, as the input loops read it; true when it
  // was a sysop key and has been taken.
  bool handleLocalKey(int key);
  void expireHelpLine() { console_.expireHelpLine(); }
  // The next local key, 0 when none. While the break keys are hooked,
  // Ctrl-C is dropped before anything sees it (the terminal is raw: Ctrl-C
  // raises no signal).
  int readLocalKey();
  void hookBreakKeys() { breakKeysHooked_ = true; }
  void unhookBreakKeys() { breakKeysHooked_ = false; }
  bool breakKeysHooked() const { return breakKeysHooked_; }

  // Waits unless nobody is there to read what the pause is for.
  void pause(int seconds);
  // No local screen and no caller: a cron job or a host's script is waiting
  // instead, and a pause would only hold it up.
  bool nobodyWatching() const;

  // Start-up's local screen, before the caller's line is open: messages on
  // the local screen alone, then the session's screen with its status lines.
  void clearLocalScreen();
  void showLocal(std::string_view text, LineEnd end = LineEnd::kNewLine);
  void startScreen();

  // The end of the run: the status rows blanked, the caller's own colour
  // back, the port and the caller log closed.
  void releaseScreen();
  void restoreCallerColor();
  void closeLink();
  void closeCallerLog() { log_.close(); }
  bool callerLogOpen() const { return log_.isOpen(); }

 private:
  // The error line `shown` to the caller and the local screen, `told` on
  // standard error, then the pause to read it.
  void showError(const std::string& shown, const std::string& told);
  // The ANSI sequence of `color` (none in a local session); the local
  // attribute follows it, and it becomes the current colour.
  std::string takeColor(const TextColor& color);
  // The sequence before a printed text: `color` taken when the caller has
  // colour, else nothing.
  std::string colorBefore(const TextColor& color);
  void printPaged(const TextColor& color, std::string_view text, LineEnd end);
  void printUnpaged(const TextColor& color, std::string_view text, LineEnd end);
  void writeLog(const std::string& lines);
  void writeLocal(std::string_view text, LineEnd end);
  void send(const std::string& bytes);
  bool callerGone();
  bool carrierLost();
  void releaseTimeSlice();

  // After each paged line: the pager's decision carried out (the non-stop
  // keys read, "More?" asked, its help shown), the caller's colour back.
  void checkPaging();
  void promptForMore();
  // The caller's page; a text file on the local screen pages at its window.
  int pageLength() const;
  std::string askMore();
  void showMoreHelp();
  int pollStopKey();
  bool pollNonStopKeys();
  void pauseOutput();

  // The editor's changes drawn on both screens, keys read from both.
  void showInputField(int maxLength);
  // 0 when no key came or the local one was a sysop key.
  int nextKey();
  void drawEdit(const LineEdit& edit);
  void eraseLastChar();
  void redrawAnswer(size_t shownBefore, const std::string& shown);

  // A display file's lines: false once the caller stopped it; `rest` gets
  // what follows an "@MORE@" pause.
  bool showLine(const MacroValues& values, DisplayLine line, DisplayLine& rest);
  bool showLineAndRest(const MacroValues& values, DisplayLine line);
  DisplayLine expandMacros(const MacroValues& values, DisplayLine line);
  // The line drawn locally in its colours; returns the caller's bytes.
  std::string applyColorCodes(const DisplayLine& text);
  void checkCallerStillThere();

  // Progress dots: taken back on both screens, or gathered for the next
  // flush.
  void takeBackProgressDot();
  void takeBackLocalDot();
  void gatherProgressStep(bool dot);

  platform::Platform& platform_;
  const platform::StopSignals* stopSignals_;
  FileServices files_;
  TextScreen screen_;
  CallerLog log_;
  SessionClock clock_;
  NodeConsole console_;
  CallerSetup setup_;
  std::string programDir_;
  std::string programDirWhy_;

  // The local window: the row output goes to and its attribute.
  int localRow_ = 1;
  uint8_t localAttr_ = 7;
  CallerEncoder encoder_;
  Pager pager_;
  bool uncounted_ = false;     // the lines printed now do not fill the page
  bool eraseAnswers_ = false;  // Enter erases the answer's line instead of ending it
  bool bellPending_ = false;
  bool held_ = false;
  bool displaying_ = false;  // a text file is on its way to the screen
  // "@MORE@": the display pauses, then shows the rest of the line.
  bool morePending_ = false;
  DisplayLine moreRest_;

  bool breakKeysHooked_ = false;

  int dotCount_ = 0;
  int eraseCount_ = 0;
  std::string progressBytes_;     // the caller's bytes of the steps not yet sent
  bool progressUndrawn_ = false;  // the local window has steps not yet drawn
  int64_t progressSentMs_ = 0;
};

}  // namespace korva::door
