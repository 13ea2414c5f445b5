// One text per profile macro, filled by the profile and read by the display
// of text files, and the facts of the current request behind them.
#pragma once

#include <cstdint>
#include <string>

namespace korva::door {

struct ProfileValues {
  // Macro texts, padded on the right to the width in brackets.
  std::string fileNameText;          // @FILENAMEKV@ (12); "" before any profile
  std::string firstDateText;         // @DWNTXTDATE@ (12)
  std::string uploaderText;          // @UPLOADNAME@ (25)
  std::string uploadDateText;        // @UPLOADDATE@ (12)
  std::string downloadsText;         // @NUMBERDOWN@ (12)
  std::string lastDownloadText;      // @LASTDLDATE@ (12)
  std::string sessionFirstDateText;  // @FIRSTDAT@ (10), set by the run's first profile
  std::string lastDateText;          // @LASTDATE@ (10)
  std::string downloadTimeText;      // @DLTIME@ (8)
  std::string fileSizeText;          // @DLSIZE@ (8)
  std::string timeOkText;            // @TIMEOK@
  std::string bytesOkText;           // @BYTEOK@
  std::string oldestMemberText;      // @OLDATE@
  std::string newestMemberText;      // @NWDATE@
  std::string memberCountText;       // @NUMBER@

  // The request: the name profiled, and what the disk checks found.
  std::string selectedFileName;  // the profiled name, which F flags
  std::string foundName;         // the name as the download area holds it
  std::string foundPath;         // the download path, ending in "\"
  int64_t fileSize = 0;          // -1 when the size could not be taken
  bool zeroLengthFile = false;
  bool alreadyFlagged = false;   // in the node's flagged list: paid for
  bool flaggedByCaller = false;  // flagged with F after the profile
  bool bytesFree = false;
  bool timeFree = false;
  bool passwordGuarded = false;  // the caller had to give its password

  // What the database and the log said about the name.
  std::string recordedName;  // the name as the record, else the first line, holds it
  std::string uploaderRaw;
  std::string uploadDateRaw;
  std::string lastDownloadRaw;
  int32_t downloadTotal = 0;
  bool recordFound = false;
  bool uploadKnown = false;
};

}  // namespace korva::door
