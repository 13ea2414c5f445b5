// The @-macros of the display files, their values, and their expansion in
// one line.
#pragma once

#include <string>
#include <string_view>

#include "common/display_codes.h"
#include "door/io/display_line.h"

namespace korva::door {

// What each value macro shows; empty unless given.
struct MacroValues {
  std::string fileNameField;      // @FILENAMEKV@: the file's name in 12 columns
  std::string databaseFirstDate;  // @DWNTXTDATE@: the first transfer counted (12)
  std::string uploader;           // @UPLOADNAME@ (25)
  std::string uploadDate;         // @UPLOADDATE@ (12)
  std::string downloadCount;      // @NUMBERDOWN@ (12)
  std::string lastDownloadDate;   // @LASTDLDATE@ (12)
  std::string sessionFirstDate;   // @FIRSTDAT@: the first date of the run's first profile (10)
  std::string lastDate;           // @LASTDATE@: the last transfer counted (10)
  std::string fileName;           // @FILENAME@: the file's name, trimmed
  std::string downloadTime;       // @DLTIME@ (8)
  std::string fileSize;           // @DLSIZE@ (8)
  std::string timeCharged;        // @TIMEDL@
  std::string bytesCharged;       // @BYTEDL@
  std::string conferenceNumber;   // @CONFNO@ (8)
  std::string timeOk;             // @TIMEOK@
  std::string password;           // @DLPASS@
  std::string bytesOk;            // @BYTEOK@
  std::string flagged;            // @FLAGDL@
  std::string oldestMemberDate;   // @OLDATE@
  std::string newestMemberDate;   // @NWDATE@
  std::string memberCount;        // @NUMBER@

  // The value of `macro`, one of kValueMacros.
  std::string& of(std::string_view macro);
  const std::string& of(std::string_view macro) const;
};

struct ExpandedLine {
  DisplayLine line;
  // "@MORE@": the line pauses there; `line` is empty and `moreRest` holds
  // the whole line without that macro, to be shown after the pause.
  bool morePending = false;
  DisplayLine moreRest;
  int screenClears = 0;  // one per "@CLS@" removed
};

// Replaces every macro of the file's own text with its value, in the order
// of kValueMacros. A value is never searched: a name such as "@CLS@ NASTY"
// or "@FILENAME@ TWIN" shows as it is. Expansion stops at the first
// "@MORE@"; what follows it waits for the pass over `moreRest`.
ExpandedLine expandMacroLine(const MacroValues& values, DisplayLine line);

}  // namespace korva::door
