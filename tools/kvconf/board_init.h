// kvconf init: a KORVA.CNF for a board laid out the Linux way, in the door's
// directory, with native paths: the host's transfer log (DOWNLOAD.TXT) for
// the door and kvdbm, and its main configuration (PCBOARD.DAT) for kvdbm.
// Paths not given are looked for around the door's directory.
#pragma once

#include <string>
#include <vector>

namespace korva::kvconf {

// The files called `name` (in any case) in `doorDir`, its parent and the
// parent's other subdirectories (/srv/bbs/korva -> /srv/bbs/pcb/DOWNLOAD.TXT),
// as absolute paths, sorted.
std::vector<std::string> findNearBoard(const std::string& doorDir, const std::string& name);

// The paths of a new board's KORVA.CNF. Each given one is taken (made
// absolute), each other found with findNearBoard; false with `error` when
// one is found nowhere or in more than one place, naming the option.
struct BoardPaths {
  std::string transferLog;
  std::string hostConfig;
};
bool chooseBoardPaths(const std::string& doorDir, BoardPaths& paths, std::string& error);

// The kvconf text of those paths, for textToConfig over a new file.
std::string boardPathsText(const BoardPaths& paths);

}  // namespace korva::kvconf
