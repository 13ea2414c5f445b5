// The screen of a listing: a heading at the top of the page, drawn anew, or
// kept while only the rows below it are blanked; and the progress dots of
// the scan behind it.
#include <algorithm>

#include "door/io/caller_terminal.h"

namespace korva::door {

namespace {

constexpr int kLastWindowRow = 23;
constexpr int kMostDots = 4;
constexpr int64_t kDotStepMs = 50;

}  // namespace

void CallerTerminal::clearForHeading() {
  clear();
  if (!setup_.line.remote) return;
  if (carrierLost()) ends_.hangUp();
  send("\n");
}

// From the page's last row up. The caller's rows are one lower than the
// local ones: his heading starts after the LF sent behind the clear screen.
void CallerTerminal::blankBelowHeading(int headingRows) {
  const int lastRow = setup_.line.pageLength;
  const int firstRow = headingRows + 1;
  if (flags_.displayOn) {
    for (int row = std::min(lastRow, kLastWindowRow); row >= firstRow; --row) {
      screen_.writeScreen(std::string(80, ' '), row, 1, 7);
    }
    screen_.setCursor(firstRow, 1, kCursorAsItIs);
  }
  if (setup_.line.remote) {
    if (carrierLost()) ends_.hangUp();
    std::string bytes;
    for (int row = lastRow; row >= firstRow; --row) {
      bytes += "\x1b[" + std::to_string(row + 1) + ";1H\x1b[K";
    }
    send(bytes);
  }
  localRow_ = firstRow;
}

void CallerTerminal::takeBackProgressDot() {
  if (flags_.displayOn) {
    const int column = screen_.cursorColumn();
    if (column > 1) {
      screen_.writeScreen(" ", screen_.cursorRow(), column - 1, 7);
      screen_.setCursor(screen_.cursorRow(), column - 1, kCursorAsItIs);
    }
  }
  if (setup_.line.remote) {
    if (carrierLost()) ends_.hangUp();
    platform_.link.sendText("\b \b");
  }
}

// Chunks come far faster than anyone can watch, and every step costs the
// caller's link a few bytes.
void CallerTerminal::stepProgress() {
  const int64_t now = platform_.clock.monotonicMs();
  if (lastDotMs_ != kNoDotYet && now - lastDotMs_ < kDotStepMs) return;
  lastDotMs_ = now;
  ++dotCount_;
  if (dotCount_ <= kMostDots) {
    printUncounted(kProgressStyle, ".", LineEnd::kStay);
    return;
  }
  if (++eraseCount_ == kMostDots) dotCount_ = eraseCount_ = 0;
  takeBackProgressDot();
}

void CallerTerminal::restartProgress() {
  dotCount_ = 0;
  eraseCount_ = 0;
  lastDotMs_ = kNoDotYet;
}

}  // namespace korva::door
