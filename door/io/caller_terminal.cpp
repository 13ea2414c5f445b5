// Lines to the caller and their mirror in the local window; the file error
// line, the caller log and the waits.
#include "door/io/caller_terminal.h"

#include "common/waits.h"

namespace korva::door {

namespace {

constexpr char kBell = 7;
constexpr const char* kCrLf = "\r\n";
// Longest idle wait of a poll loop: the clock checks (time-out, end of time,
// status clock, help line) run at least this often.
constexpr int kIdleWaitMs = 1000;

}  // namespace

CallerTerminal::CallerTerminal(platform::Platform& platform,
                               const platform::StopSignals* stopSignals)
    : platform_(platform),
      stopSignals_(stopSignals),
      files_(platform.files),
      screen_(platform.display),
      log_(platform.files, platform.printer),
      clock_(platform.clock),
      console_(screen_, clock_, platform),
      mirror_(screen_, console_.flags()),
      link_(platform.link) {}

void CallerTerminal::setUp(const CallerSetup& setup) {
  setup_ = setup;
  encoder_.setUp(setup.line, setup.input);
  console_.setUp(setup);
  mirror_.setAttribute(setup.input.localAttribute);
  link_.setRemote(setup.line.remote);
  log_.setUp(setup.log, setup.line.utilityMode);
}

std::string CallerTerminal::takeColor(const TextColor& color) {
  mirror_.setAttribute(color.attribute());
  return encoder_.take(color);
}

std::string CallerTerminal::colorBefore(const TextColor& color) {
  return setup_.line.color ? takeColor(color) : std::string();
}

bool CallerTerminal::callerGone() {
  if (link_.dropped()) return true;
  return stopSignals_ != nullptr && stopSignals_->pending() != 0;
}

void CallerTerminal::printPaged(const TextColor& color, std::string_view text, LineEnd end) {
  if (callerGone()) endRun(RunEnd::kHangUp);
  checkSessionTime();
  const std::string sequence = colorBefore(color);
  mirror_.write(text, end);
  if (bellPending_) {
    link_.send(std::string(1, kBell));
    if (flags().callerAlarm && !setup_.line.noBeep) screen_.beep();
    bellPending_ = false;
  }
  link_.send(sequence + std::string(text) + encoder_.lineEnd(end));
  checkPaging();
}

void CallerTerminal::printUnpaged(const TextColor& color, std::string_view text, LineEnd end) {
  link_.send(colorBefore(color) + std::string(text) + encoder_.lineEnd(end));
  mirror_.write(text, end);
}

void CallerTerminal::print(Style style, std::string_view text, LineEnd end) {
  printPaged(TextColor::of(style), text, end);
}

void CallerTerminal::printBlank() { print(kPlainStyle, ""); }

void CallerTerminal::alert(Style style, std::string_view text) {
  bellPending_ = true;
  print(style, text);
}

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
  link_.send(encoder_.eraseLine());
  mirror_.eraseLine();
}

void CallerTerminal::clear() {
  link_.send(encoder_.clearScreen());
  mirror_.clearWindow();
}

void CallerTerminal::sendRip(const std::string& command) {
  if (setup_.line.rip && link_.remote() && !link_.dropped()) link_.send(command + kCrLf);
}

void CallerTerminal::log(std::string_view text) {
  log_.write(callerLogLine(text), flags().printerOn);
}

void CallerTerminal::logWhole(std::string_view text) {
  log_.write(callerLogLines(text), flags().printerOn);
}

std::string CallerTerminal::reportFileError(const std::string& path, int error,
                                            const std::string& more) {
  ErrorLine line = fileErrorLine(path, error, more, programDir_);
  showError(line.shown, line.told);
  return std::move(line.shown);
}

void CallerTerminal::reportError(const std::string& line) { showError(line, line); }

void CallerTerminal::showError(const std::string& shown, const std::string& told) {
  printBlankDirect();
  if (!setup_.line.remote) mirror_.setAttribute(7);
  printDirect(kErrorStyle, shown);
  reportFailure(told);
  pause(4);
}

void CallerTerminal::reportFailure(const std::string& line) {
  platform_.system.reportFailure("korva: " + line);
}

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
  if (link_.dropped()) return;
  korva::releaseTimeSlice(platform_, kIdleWaitMs);
}

int32_t CallerTerminal::secondsLeft() {
  clock_.update();
  return clock_.secondsLeft();
}

void CallerTerminal::checkSessionTime() {
  clock_.update();
  clock_.rollOverMidnight();
  if (clock_.timeUsedUp() && !setup_.line.utilityMode) endRun(RunEnd::kTimeUsedUp);
}

void CallerTerminal::clearLocalScreen() {
  mirror_.clearWholeScreen(kCursorAsItIs);
  screen_.refresh();
}

void CallerTerminal::showLocal(std::string_view text, LineEnd end) { mirror_.write(text, end); }

void CallerTerminal::startScreen() {
  mirror_.clearWholeScreen(mirror_.on() ? kCursorShown : kCursorHidden);
  clock_.update();
  drawStatusLines();
}

void CallerTerminal::releaseScreen() { mirror_.release(); }

void CallerTerminal::restoreCallerColor() {
  if (setup_.line.color && link_.remote() && !link_.dropped()) link_.send(encoder_.inputSequence());
}

void CallerTerminal::closeLink() { link_.close(); }

}  // namespace korva::door
