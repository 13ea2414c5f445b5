/*
 * Builds the help and version texts as strings and leaves the printing to the caller. Apart from
 * the program directory and the version number, the wording is fixed here, so a change to a
 * switch, a file name or an exit status elsewhere has to be repeated by hand.
 */
#include "door/session/program_help.h"

#include "common/version.h"

namespace korva::door {

// The adjacent literals join into two blocks, with the directory's description set between them in
// mid-sentence; it therefore has to read on after "here that is" and needs no full stop of its
// own.
std::string helpText(const platform::ProgramDirectory& directory) {
  return "Usage: korva CONFIG-FILE NODE-DIRECTORY [switches]   door mode, run by the host\n"
         "       korva CONFIG-FILE [FILENAME.EXT] /L           local utility mode\n"
         "       korva CONFIG-FILE FILENAME.EXT /PPE           profile one file and end\n"
         "       korva                 as icy_board runs it: KORVA.CNF and the drop\n"
         "                             files of the current directory, standard I/O\n"
         "\n"
         "The program directory holds KORVA.DAT, BLOCK.DAT, DRIVES.MAP, TOPDL and the\n"
         "display files, and KORVA.CNF when CONFIG-FILE names no directory. It is the\n"
         "one KORVA_PROGRAM_DIR names, else the directory of CONFIG-FILE when that names\n"
         "one, else the directory of a link to korva that it was started by when\n"
         "KORVA.CNF is there, else the current directory; without a directory in\n"
         "CONFIG-FILE here that is " +
         directory.described() +
         ".\n"
         "\n"
         "Switches (anywhere after the first two words, any case):\n"
         "  /NORIP  NOCALLER  NOLPT  NOBEEP  /CONF:n\n"
         "  /STDIO  /SOCKET:n  /TELNET  /UTF8      the caller's link\n"
         "\n"
         "Exit status: 0 the session ended as sessions end (also a caller who hung\n"
         "up), 1 a file could not be read or written, 2 the command line is wrong,\n"
         "3 another run has the node's drop file, 4 the configuration file is too\n"
         "old or a user file of a kind refused, 128+n ended by signal n.\n"
         "\n"
         "See korva(1).\n";
}

// The first piece is made a std::string so that + joins text even if kVersion is a plain character
// pointer.
std::string versionText() { return std::string("korva (KORVA) ") + kVersion + "\n"; }

}  // namespace korva::door
