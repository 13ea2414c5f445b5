// State the profile commands keep between calls: the log scanner's results,
// the listings' read buffer and result flags.
#pragma once

#include <cstdint>
#include <string>

namespace korva::door {

struct CommandState {
  // The log scan in hand.
  std::string searchText;        // file name, Zippy text or caller's name
  int64_t matchCount = 0;        // lines shown by a listing
  bool stoppedByCaller = false;  // "N" at a "More?" prompt ended the listing
  bool foundSomething = false;   // a listing or report showed a line

  // The listings' read buffer: the log chunk or the database chunk in hand.
  std::string readBuffer;

  // The uploader report.
  bool reportActive = false;  // the heading is drawn in the report form
  std::string sortChoice;     // "F", "D" or empty

  // Emptied at the top of every pass of the command loop.
  void clearResults() {
    readBuffer.clear();
    matchCount = 0;
    stoppedByCaller = false;
    foundSomething = false;
  }
};

}  // namespace korva::door
