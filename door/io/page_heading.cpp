// The screen of a listing: a heading at the top of the page, drawn anew, or
// kept while only the rows below it are blanked.
#include "door/io/caller_terminal.h"

namespace korva::door {

void CallerTerminal::clearForHeading() {
  clear();
  if (!link_.remote()) return;
  if (link_.dropped()) endRun(RunEnd::kHangUp);
  link_.send("\n");
}

// From the page's last row up. The caller's rows are one lower than the
// local ones: his heading starts after the LF sent behind the clear screen.
void CallerTerminal::blankBelowHeading(int headingRows) {
  const int lastRow = setup_.line.pageLength;
  const int firstRow = headingRows + 1;
  mirror_.blankRows(firstRow, lastRow);
  if (link_.remote()) {
    if (link_.dropped()) endRun(RunEnd::kHangUp);
    std::string bytes;
    for (int row = lastRow; row >= firstRow; --row) {
      bytes += "\x1b[" + std::to_string(row + 1) + ";1H\x1b[K";
    }
    link_.send(bytes);
  }
  mirror_.moveTo(firstRow);
}

}  // namespace korva::door
