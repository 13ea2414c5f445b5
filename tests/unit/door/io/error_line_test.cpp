/*
 * Checks the two texts made from one file error: the line shown, and the longer one told on
 * standard error. Both hold the path and the reason; only the told one may go on after a colon.
 */
#include "door/io/error_line.h"

#include <gtest/gtest.h>

#include "platform/files.h"

namespace korva::door {
namespace {

// The first value is compared with the start of the path, the second is the sentence added when a
// file below that directory is not found.
const ProgramDirectory kProgramDir{"/srv/bbs/korva/", "the program directory is /srv/bbs/korva"};

TEST(ErrorLine, EachFileErrorHasItsReasonAndStandardErrorMayBeToldMore) {
  // An error without a wording of its own, such as 5, gets the general reason followed by its
  // number. A locked file below the program directory gets no addition, since the directory
  // sentence belongs to the two not-found errors.
  const struct {
    const char* path;
    int error;
    const char* more;
    const char* shown;
    const char* told;
  } cases[] = {
      {"/srv/bbs/korva/KORVA.CNF", platform::kFileNotFound, "",
       "Error: /srv/bbs/korva/KORVA.CNF (File not found)",
       "Error: /srv/bbs/korva/KORVA.CNF (File not found): the program directory is "
       "/srv/bbs/korva"},
      {"/srv/bbs/korva/X/Y.LST", platform::kPathNotFound, "",
       "Error: /srv/bbs/korva/X/Y.LST (Drive or Path not found)",
       "Error: /srv/bbs/korva/X/Y.LST (Drive or Path not found): the program directory is "
       "/srv/bbs/korva"},
      // Not in the program directory: where it came from does not help.
      {"/srv/bbs/MAIN/DOWNLOAD.TXT", platform::kFileNotFound, "",
       "Error: /srv/bbs/MAIN/DOWNLOAD.TXT (File not found)",
       "Error: /srv/bbs/MAIN/DOWNLOAD.TXT (File not found)"},
      {"/srv/bbs/korva/KORVA.DAT", platform::kSharingViolation, "",
       "Error: /srv/bbs/korva/KORVA.DAT (Locked by another process)",
       "Error: /srv/bbs/korva/KORVA.DAT (Locked by another process)"},
      {"/dev/x", platform::kNoSuchUnit, "", "Error: /dev/x (Device unavailable)",
       "Error: /dev/x (Device unavailable)"},
      {"/srv/bbs/korva/KORVA.DAT", 5, "",
       "Error: /srv/bbs/korva/KORVA.DAT (Error reading file) (5)",
       "Error: /srv/bbs/korva/KORVA.DAT (Error reading file) (5)"},
      {"/srv/bbs/korva/KORVA.CNF", platform::kFileNotFound, "run kvconf",
       "Error: /srv/bbs/korva/KORVA.CNF (File not found)",
       "Error: /srv/bbs/korva/KORVA.CNF (File not found): run kvconf"},
  };
  for (const auto& c : cases) {
    // When the call brings its own advice, as with "run kvconf", that takes the place of the
    // directory sentence; the two are not joined.
    const ErrorLine line = fileErrorLine(c.path, c.error, c.more, kProgramDir);
    EXPECT_EQ(line.shown, c.shown);
    EXPECT_EQ(line.told, c.told);
  }
  // Before start-up knows the program directory nothing more is told.
  EXPECT_EQ(fileErrorLine("/srv/bbs/korva/KORVA.CNF", platform::kFileNotFound, "", {}).told,
            "Error: /srv/bbs/korva/KORVA.CNF (File not found)");
}

}  // namespace
}  // namespace korva::door
