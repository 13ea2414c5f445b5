// Lines to the caller and their mirror in the local window; the file error
// line, the caller log and the waits.
#include "door/io/caller_terminal.h"

#include "common/waits.h"

namespace korva::door {

namespace {

constexpr char kBell = 7;
constexpr const char* kCrLf = "\r\n";
constexpr int kLastWindowRow = 23;
// Longest idle wait of a poll loop: the clock checks (time-out, end of time,
// status clock, help line) run at least this often.
constexpr int kIdleWaitMs = 1000;

std::string reasonText(int code) {
  switch (code) {
    case platform::kFileNotFound:
      return " (File not found)";
    case platform::kNoSuchUnit:
      return " (Device unavailable)";
    case platform::kPathNotFound:
      return " (Drive or Path not found)";
    case platform::kSharingViolation:
      return " (Locked by another process)";
    default:
      return " (Error reading file) (" + std::to_string(code) + ")";
  }
}

}  // namespace

// Members are built in the order the class declares them, so screen_ and clock_ must stay declared
// ahead of console_, which is given both.
CallerTerminal::CallerTerminal(platform::Platform& platform,
                               const platform::StopSignals* stopSignals)
    : platform_(platform),
      stopSignals_(stopSignals),
      files_(platform.files),
      screen_(platform.display),
      log_(platform.files),
      clock_(platform.clock),
      console_(screen_, clock_, platform) {}

void CallerTerminal::setUp(const CallerSetup& setup) {
  setup_ = setup;
  encoder_.setUp(setup.line, setup.input);
  console_.setUp(setup);
  localAttr_ = setup.input.localAttribute;
}

std::string CallerTerminal::takeColor(const TextColor& color) {
  localAttr_ = color.attribute();
  return encoder_.take(color);
}

std::string CallerTerminal::colorBefore(const TextColor& color) {
  return setup_.line.color ? takeColor(color) : std::string();
}

void CallerTerminal::send(const std::string& bytes) {
  if (!setup_.line.remote) return;
  if (progressBytes_.empty()) {
    platform_.link.sendText(bytes);
    return;
  }
  // The progress steps gathered go first, in one write with what follows.
  std::string all = std::move(progressBytes_);
  // A moved-from string has no guaranteed content; without the clear, steps already sent could go
  // out again.
  progressBytes_.clear();
  all += bytes;
  platform_.link.sendText(all);
}

bool CallerTerminal::carrierLost() { return platform_.link.carrierLost(); }

// A pending stop signal counts as a lost caller, in a local session too, where the carrier is not
// asked.
bool CallerTerminal::callerGone() {
  if (setup_.line.remote && carrierLost()) return true;
  return stopSignals_ != nullptr && stopSignals_->pending() != 0;
}

// A whole line starts in column 1 and moves the row: after row 22 output goes on in row 23, while
// a line written in row 23 scrolls the window and the row stays 23. With the display off localRow_
// stands still.
void CallerTerminal::writeLocal(std::string_view text, LineEnd end) {
  if (!flags().displayOn) return;
  const std::string bytes(text);
  if (end == LineEnd::kNewLine) {
    screen_.writeScreen(bytes, localRow_, 1, localAttr_);
    if (localRow_ > kLastWindowRow - 1) {
      screen_.scrollWindow();
      localRow_ = kLastWindowRow;
    } else {
      ++localRow_;
    }
    screen_.setCursor(localRow_, 1, kCursorHidden);
  } else {
    // A part of a line starts at the cursor: three characters from column 5 leave it in column 8,
    // where the next part joins on.
    const int column = screen_.cursorColumn();
    screen_.writeScreen(bytes, localRow_, column, localAttr_);
    screen_.setCursor(localRow_, column + static_cast<int>(bytes.size()), kCursorShown);
  }
  screen_.refresh();
}

// Both checks come before any output, since endRun leaves by a throw. The colour is taken before
// writeLocal because taking it also sets the attribute the local window draws with. Paging comes
// last, once the line is out.
void CallerTerminal::printPaged(const TextColor& color, std::string_view text, LineEnd end) {
  if (callerGone()) endRun(RunEnd::kHangUp);
  checkSessionTime();
  const std::string sequence = colorBefore(color);
  writeLocal(text, end);
  if (bellPending_) {
    send(std::string(1, kBell));
    if (flags().callerAlarm && !setup_.line.noBeep) screen_.beep();
    bellPending_ = false;
  }
  send(sequence + std::string(text) + encoder_.lineEnd(end));
  checkPaging();
}

// The colour is taken while the bytes for send are built, so send must stay ahead of writeLocal,
// which draws in the attribute set there.
void CallerTerminal::printUnpaged(const TextColor& color, std::string_view text, LineEnd end) {
  send(colorBefore(color) + std::string(text) + encoder_.lineEnd(end));
  writeLocal(text, end);
}

void CallerTerminal::print(Style style, std::string_view text, LineEnd end) {
  printPaged(TextColor::of(style), text, end);
}

void CallerTerminal::printBlank() { print(kPlainStyle, ""); }

void CallerTerminal::alert(Style style, std::string_view text) {
  bellPending_ = true;
  print(style, text);
}

// The earlier value is put back rather than false, so a call made while uncounted_ is already set
// does not end that state.
void CallerTerminal::printUncounted(Style style, std::string_view text, LineEnd end) {
  const bool uncounted = uncounted_;
  uncounted_ = true;
  print(style, text, end);
  uncounted_ = uncounted;
}

void CallerTerminal::printDirect(Style style, std::string_view text, LineEnd end) {
  printUnpaged(TextColor::of(style), text, end);
}

void CallerTerminal::printBlankDirect() { printDirect(kPlainStyle, ""); }

void CallerTerminal::eraseLine() {
  send(encoder_.eraseLine());
  if (flags().displayOn) {
    screen_.setCursor(localRow_, 1, kCursorAsItIs);
    screen_.blankColumns(1, kEraseColumns);
    screen_.refresh();
  }
}

void CallerTerminal::clear() {
  send(encoder_.clearScreen());
  if (flags().displayOn) {
    screen_.clearWindow();
    screen_.refresh();
  }
  // The row goes back to the top even with the display off, so the mirror starts at row 1 once it
  // is turned on.
  localRow_ = 1;
}

void CallerTerminal::sendRip(const std::string& command) {
  if (setup_.line.rip && setup_.line.remote && !carrierLost()) {
    send(command + kCrLf);
  }
}

void CallerTerminal::log(std::string_view text) { writeLog(callerLogLine(text)); }

void CallerTerminal::logWhole(std::string_view text) { writeLog(callerLogLines(text)); }

// Readiness is asked once, before the first character, so a printer that is not ready gets no part
// of the text.
void CallerTerminal::writeLog(const std::string& line) {
  if (setup_.line.utilityMode) return;
  if (!setup_.log.off && !log_.write(setup_.log.path, line)) return;
  if (!flags().printerOn) return;
  platform::Printer& printer = platform_.printer;
  const int port = setup_.log.printerPort;
  if (!printer.ready(port)) return;
  for (char ch : line) printer.printChar(port, ch);
}

// A given `more` takes precedence over the directory's explanation. That is added only when the
// path begins with programDir_; an empty one is ruled out first, because every path begins with
// the empty string.
std::string CallerTerminal::reportFileError(const std::string& path, int error,
                                            const std::string& more) {
  const std::string line = "Error: " + path + reasonText(error);
  const bool notFound = error == platform::kFileNotFound || error == platform::kPathNotFound;
  std::string told = line;
  if (!more.empty()) {
    told += ": " + more;
  } else if (notFound && !programDir_.empty() && path.rfind(programDir_, 0) == 0) {
    told += ": " + programDirWhy_;
  }
  showError(line, told);
  return line;
}

void CallerTerminal::reportError(const std::string& line) { showError(line, line); }

// Prints directly, so neither carrier loss nor the end of the caller's time cuts the report short.
void CallerTerminal::showError(const std::string& shown, const std::string& told) {
  printBlankDirect();
  // In a local session without colour no style sets the attribute, so the error is drawn in 7;
  // with colour, kErrorStyle replaces it in the next call.
  if (!setup_.line.remote) localAttr_ = 7;
  printDirect(kErrorStyle, shown);
  reportFailure(told);
  pause(4);
}

void CallerTerminal::reportFailure(const std::string& line) {
  platform_.system.reportFailure("korva: " + line);
}

// A remote caller counts only once linkOpen is set; until then only an attached display makes a
// pause worthwhile.
bool CallerTerminal::nobodyWatching() const {
  const bool callerThere = setup_.line.remote && setup_.line.linkOpen;
  return !platform_.display.attached() && !callerThere;
}

void CallerTerminal::pause(int seconds) {
  if (nobodyWatching()) return;
  korva::pauseSeconds(platform_, seconds);
}

void CallerTerminal::releaseTimeSlice() {
  // A carrier loss found while reading is news for the loop's next check at
  // once: the link that lost it wakes no wait any more.
  if (setup_.line.remote && carrierLost()) return;
  korva::releaseTimeSlice(platform_, kIdleWaitMs);
}

int32_t CallerTerminal::secondsLeft() {
  clock_.update();
  return clock_.secondsLeft();
}

// The clock update and the midnight step come before the test and run in utility mode as well;
// only ending the run is left out there.
void CallerTerminal::checkSessionTime() {
  clock_.update();
  clock_.rollOverMidnight();
  if (clock_.timeUsedUp() && !setup_.line.utilityMode) endRun(RunEnd::kTimeUsedUp);
}

void CallerTerminal::clearLocalScreen() {
  screen_.clearWholeScreen();
  localRow_ = 1;
  screen_.refresh();
}

void CallerTerminal::showLocal(std::string_view text, LineEnd end) { writeLocal(text, end); }

void CallerTerminal::startScreen() {
  screen_.clearWholeScreen();
  screen_.setCursor(1, 1, flags().displayOn ? kCursorShown : kCursorHidden);
  localRow_ = 1;
  clock_.update();
  drawStatusLines();
}

void CallerTerminal::releaseScreen() {
  if (!flags().displayOn) return;
  screen_.writeScreen(std::string(80, ' '), 24, 1, 7);
  screen_.writeScreen(std::string(80, ' '), 25, 1, 7);
  screen_.setCursor(-1, -1, kCursorShown);
  screen_.refresh();
}

// Has to run before closeLink, because the sequence goes over the link; send also takes along any
// progress steps still gathered.
void CallerTerminal::restoreCallerColor() {
  if (setup_.line.color && setup_.line.remote && !carrierLost()) {
    send(encoder_.inputSequence());
  }
}

void CallerTerminal::closeLink() {
  if (setup_.line.remote) platform_.link.closePort();
}

}  // namespace korva::door
