/*
 * Builds the text that answers --help or --version and returns it without printing. The help is a
 * fixed text into which the board directory of this run is inserted; the version is a single line.
 */
#include "manager/program_info.h"

#include "common/version.h"

namespace korva::manager {
namespace {

// Switches, file names and exit statuses stand here as plain text, so a change to one of them
// elsewhere must be repeated by hand. programInfoText also relies on a line that starts with
// "Commands".
constexpr const char* kHelp =
    "Usage: kvdbm [-C DIR] COMMAND [SWITCHES]\n"
    "Keeps KORVA.DAT, the transfer database of the KORVA door. It works in the\n"
    "board's directory, where KORVA.CNF, KORVA.DAT and DRIVES.MAP are: the one\n"
    "-C DIR names, else KORVA_PROGRAM_DIR, else the directory of a link to kvdbm\n"
    "that it was started by when KORVA.CNF is there, else the current directory.\n"
    "Commands (one per run; /TOP goes before /PURGE, /PURGE before /UPDATE):\n"
    "  /UPDATE   create KORVA.DAT from DOWNLOAD.TXT, or add the log's new lines\n"
    "  /PURGE    drop the records of files that are in no download path\n"
    "  /TOP      write TOPDL, the top-downloads list, from the template TOPTMP\n"
    "  /NEWDATE  edit the first transfer date (asks on the terminal)\n"
    "Commands that only read and print to standard output (one alone):\n"
    "  /EXPORT:JSON, /EXPORT:CSV  every record of KORVA.DAT as JSON or CSV\n"
    "  /CHECK    every way KORVA.DAT breaks its format's rules (status 1 when any)\n"
    "  /DEAD:N   the board's files nobody fetched for more than N days\n"
    "\n"
    "Switches:\n"
    "  /EVENT    ask nothing (for cron and timers); messages also go to the caller log\n"
    "  /NOBAK    make no backup copy KORVA.BAK first (/UPDATE, /PURGE)\n"
    "  /NOTEST   skip the free-space test of /UPDATE\n"
    "  /FORCE    let /PURGE drop more than its limit of the records (KORVA_PURGE_LIMIT)\n"
    "  --help    show this text; --version shows the version\n"
    "\n"
    "Exit status: 0 done; 1 a file could not be read or written (or a disk is full);\n"
    "2 nothing to do as asked (no command, or questions with no terminal: use /EVENT);\n"
    "3 KORVA.DAT is held by a door, or another kvdbm works in this directory;\n"
    "4 KORVA.DAT or KORVA.CNF is of a kind kvdbm refuses; 5 /PURGE stopped before\n"
    "writing (confirm with /FORCE); 128+n ended by signal n. See kvdbm(1).\n";

}  // namespace

std::string programInfoText(InfoRequest request, const platform::ProgramDirectory& directory) {
  switch (request) {
    case InfoRequest::kHelp: {
      std::string text = kHelp;
      const std::string here = "Here that is " + directory.described() + ".\n\n";
      // The search stops at the first line starting with "Commands", the list of writing commands,
      // and the + 1 steps over the newline before it. The directory thus closes the opening
      // paragraph, and its two newlines leave a blank line before the list. Were that heading
      // reworded so that nothing matched, npos + 1 would wrap to 0 and the sentence would land
      // above "Usage".
      text.insert(text.find("\nCommands") + 1, here);
      return text;
    }
    case InfoRequest::kVersion:
      return std::string("kvdbm (KORVA) ") + kVersion + "\n";
    // No request gives the empty string, so a caller can tell that there is nothing to print.
    case InfoRequest::kNone:
      break;
  }
  return "";
}

}  // namespace korva::manager
