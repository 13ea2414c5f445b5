// The screen of a listing: a heading at the top of the page, drawn anew, or
// kept while only the rows below it are blanked; and the progress dots of
// the scan behind it.
#include <algorithm>

#include "door/io/caller_terminal.h"

namespace korva::door {

namespace {

constexpr int kLastWindowRow = 23;
constexpr int kMostDots = 4;
// The gathered progress steps go out at least this often, and before they
// take more memory than this.
constexpr int64_t kDotStepMs = 50;
constexpr size_t kMostGatheredBytes = 4096;

}  // namespace

void CallerTerminal::clearForHeading() {
  clear();
  if (!setup_.line.remote) return;
  if (carrierLost()) endRun(RunEnd::kHangUp);
  send("\n");
}

// From the page's last row up. The caller's rows are one lower than the
// local ones: his heading starts after the LF sent behind the clear screen.
void CallerTerminal::blankBelowHeading(int headingRows) {
  const int lastRow = setup_.line.pageLength;
  const int firstRow = headingRows + 1;
  if (flags().displayOn) {
    for (int row = std::min(lastRow, kLastWindowRow); row >= firstRow; --row) {
      screen_.writeScreen(std::string(80, ' '), row, 1, 7);
    }
    screen_.setCursor(firstRow, 1, kCursorAsItIs);
  }
  if (setup_.line.remote) {
    if (carrierLost()) endRun(RunEnd::kHangUp);
    std::string bytes;
    for (int row = lastRow; row >= firstRow; --row) {
      bytes += "\x1b[" + std::to_string(row + 1) + ";1H\x1b[K";
    }
    send(bytes);
  }
  localRow_ = firstRow;
}

void CallerTerminal::takeBackLocalDot() {
  if (!flags().displayOn) return;
  const int column = screen_.cursorColumn();
  if (column > 1) {
    screen_.writeScreen(" ", screen_.cursorRow(), column - 1, 7);
    screen_.setCursor(screen_.cursorRow(), column - 1, kCursorAsItIs);
  }
}

void CallerTerminal::takeBackProgressDot() {
  takeBackLocalDot();
  if (setup_.line.remote) {
    if (carrierLost()) endRun(RunEnd::kHangUp);
    platform_.link.sendText(kEraseBytes);
  }
}

// One step as printing the dot or taking it back makes it, the local window
// not drawn, the caller's bytes kept, the tests left to flushProgress.
void CallerTerminal::gatherProgressStep(bool dot) {
  screen_.keepChangesUnshown(true);
  if (dot) {
    const std::string sequence = colorBefore(TextColor::of(kProgressStyle));
    writeLocal(".", LineEnd::kStay);
    if (setup_.line.remote) progressBytes_ += sequence + ".";
  } else {
    takeBackLocalDot();
    if (setup_.line.remote) progressBytes_ += kEraseBytes;
  }
  screen_.keepChangesUnshown(false);
  progressUndrawn_ = progressUndrawn_ || flags().displayOn;
}

void CallerTerminal::stepProgress() {
  ++dotCount_;
  const bool dot = dotCount_ <= kMostDots;
  if (!dot && ++eraseCount_ == kMostDots) dotCount_ = eraseCount_ = 0;
  // A step that could meet the "More?" prompt (a page already full) or
  // the caller's keys (non-stop output) is printed as it comes.
  if (pager_.nonStop() || pager_.full(pageLength())) {
    flushProgress();
    if (dot) {
      printUncounted(kProgressStyle, ".", LineEnd::kStay);
    } else {
      takeBackProgressDot();
    }
    return;
  }
  gatherProgressStep(dot);
  if (progressBytes_.size() >= kMostGatheredBytes ||
      platform_.clock.monotonicMs() - progressSentMs_ >= kDotStepMs)
    flushProgress();
}

void CallerTerminal::flushProgress() {
  progressSentMs_ = platform_.clock.monotonicMs();
  if (progressBytes_.empty() && !progressUndrawn_) return;
  if (callerGone()) endRun(RunEnd::kHangUp);
  checkSessionTime();
  if (!progressBytes_.empty()) send("");
  if (progressUndrawn_) screen_.refresh();
  progressUndrawn_ = false;
}

void CallerTerminal::restartProgress() {
  flushProgress();
  dotCount_ = 0;
  eraseCount_ = 0;
}

}  // namespace korva::door
