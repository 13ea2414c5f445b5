// Where the board's files are: the walk /PURGE makes over the host's
// conferences (0 to highestConference, less those purgeSkipConferences
// names), their download path lists and their two further directories.
// /DEAD walks the same way.
#pragma once

#include <string>
#include <vector>

namespace korva::manager {

struct Manager;

// Every download location of the conferences not skipped, in the order met,
// each once: directories as the lists write them, and "%" + the path of a
// host path index file. Shows its counts on the purge's rows 5 to 9. Ends
// the program (through its message box) when the conference file cannot be
// opened or a limit of 1000 path lists or 3000 locations is passed.
std::vector<std::string> collectLocations(Manager& m);

}  // namespace korva::manager
