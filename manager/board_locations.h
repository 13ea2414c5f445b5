// Where the board's files are: the walk /PURGE and /DEAD make over the
// host's conferences (0 to highestConference, less those
// purgeSkipConferences names), their download path lists and their two
// further directories, and then over the locations those give: directories,
// and the host's path index files ("%" + the index file's path). What the
// walk cannot read it judges by one rule (location_read.h) and tells the
// command, which says what that means for its run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/file_services.h"
#include "common/path_index.h"
#include "common/path_list_line.h"
#include "manager/location_read.h"
#include "manager/run_end.h"

namespace korva::manager {

struct ManagerRun;

// What a command does with what the walk meets.
class LocationVisitor {
 public:
  virtual ~LocationVisitor() = default;
  // The walk cannot go on (the conference file cannot be opened or read, a
  // limit is passed): ends the run with `line` and `status`; `reason`, when
  // given, says more for standard error and the log. The walk returns the
  // end.
  virtual RunEnd stop(const std::string& line, int status, const std::string& reason = "") = 0;
  // A place that is there but cannot be read; the walk goes on unless this
  // ends the run.
  virtual Ending cannotRead(const std::string& line, int status,
                            const std::string& reason = "") = 0;
  // Asked at each conference and each location: the end of a run that is to
  // stop (a stop signal came), which the walk returns.
  virtual Ending stopAsked();
  // A place that is not there ("Path list", "Location" or "Index file"); it
  // holds no files.
  virtual void notThere(const std::string& what, const std::string& path);
  // A path list line longer than kLocationLineLimit, skipped.
  virtual void overlongLine(const std::string& pathList);
  // The counts while the conference file is read.
  virtual void conferenceReached(int64_t conference, size_t pathLists);
  virtual void locationAdded(size_t locations);
  // A directory location, `directory` its path ending in its separator:
  // takes its files; returns the error of their listing (0, or 53 when
  // there are none).
  virtual int visitDirectory(const std::string& location, const std::string& directory) = 0;
  // A path index file that is there and of the layout known: takes its
  // entries; returns the error of a read that failed (0 when read to its
  // end or to the end of the file).
  virtual int visitIndex(const std::string& path, PathIndexFile& index) = 0;
};

struct BoardLocations {
  // Every download location of the conferences not skipped, in the order
  // met, each once: directories as the lists write them, and "%" + the path
  // of a host path index file.
  std::vector<std::string> locations;
  int64_t conferences = 0;  // the conferences read
  size_t pathLists = 0;     // the different path lists among them
};

// The locations of a path list file, one per line (ended by CR LF, LF or a
// lone CR; a last line without an end too), trimmed; a longer line than
// kLocationLineLimit is read past in pieces and counted in `overlong`, so
// memory stays bounded whatever the file holds.
LocationRead readPathList(FileServices& files, const std::string& path,
                          std::vector<std::string>& locations, int& overlong);

// Reads the conference file and the path lists. Stops past 1000 path lists
// or 3000 locations.
OrEnd<BoardLocations> collectLocations(ManagerRun& m, LocationVisitor& visitor);

// Visits every location, judging each directory's listing and each index
// file's reading.
Ending visitLocations(ManagerRun& m, const std::vector<std::string>& locations,
                      LocationVisitor& visitor);

}  // namespace korva::manager
