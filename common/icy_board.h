// icy_board's own configuration, which both programs read in place of
// PCBOARD.DAT and the conference file when KORVA.CNF's host configuration
// path names an icboard.toml. The files are TOML, read with toml++; every
// relative path in them is relative to the directory of icboard.toml:
//
//   icboard.toml        [paths] conferences = "main/conferences.toml"
//                               transfer_log = "transfer.log"
//   conferences.toml    [[conference]] name = ..., dir_file = ...
//                       one per conference, conference 0 first
//   a dir file          [[area]] name, path (the download directory),
//                       password, download_security
//
// Keys the programs do not use are passed over. A key of another type than
// the one read (a number where a text belongs) counts as missing; an area
// without a path has no directory and is left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/file_services.h"

namespace korva {

// True when `path` names icy_board's configuration: its file name ends in
// ".toml", in any case.
bool namesIcyBoardConfig(const std::string& path);

struct IcyConference {
  std::string name;
  std::string dirFile;  // native path; "" when the entry names none
};

struct IcyBoard {
  std::string configPath;                  // icboard.toml as KORVA.CNF names it
  std::string baseDirectory;               // native: its directory, ending in "/"
  std::string transferLogPath;             // native; "" when [paths] names none
  std::string conferencesPath;             // native; "" when [paths] names none
  std::vector<IcyConference> conferences;  // conference 0 first
};

struct IcyArea {
  std::string name;
  std::string path;      // native, ending in "/"
  std::string password;  // "" for none
  int32_t downloadSecurity = 0;
};

// How reading one of the files went.
struct IcyRead {
  std::string path;       // the file read, or the one that failed
  int fileError = 0;      // the file services' error of its open or read
  std::string tomlError;  // "line N: ..." for a file that is not TOML, or
                          // what icboard.toml lacks
  bool ok() const { return fileError == 0 && tomlError.empty(); }
  // "PATH (line N: ...)" for a file that is not TOML; for a file error
  // the path alone (the caller adds the error's reason).
  std::string failureText() const;
};

// Reads icboard.toml at `configPath` and the conference list it names (a
// board that names none has no conferences); a file without a [paths]
// table is not icboard.toml.
IcyRead readIcyBoard(FileServices& files, const std::string& configPath, IcyBoard& board);

// Reads the areas of a dir file (IcyConference::dirFile); their paths are
// relative to `baseDirectory` (IcyBoard::baseDirectory).
IcyRead readIcyAreas(FileServices& files, const std::string& baseDirectory,
                     const std::string& dirFile, std::vector<IcyArea>& areas);

}  // namespace korva
