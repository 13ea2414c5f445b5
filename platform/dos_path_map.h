// DOS paths to native ones.
//
// "C:\PCB\MAIN\DLPATH.LST" becomes the native directory mapped to drive C
// plus "PCB/MAIN/DLPATH.LST". Backslashes count as separators; each
// component that is not there under its exact name is looked up without
// regard to case (the board's files may be upper or lower case on disk); a
// name ending in a single "." names the file without an extension, as on
// DOS. A path starting with "/" is native and keeps its backslashes, but
// its components are looked up the same way; "\X" is "/X"; other paths are
// relative to the current directory.
//
// The drive map is a text file of lines "C: /srv/bbs/c" ("#" or ";" starts a
// comment); an environment variable KORVA_DRIVE_C overrides drive C.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/directory_names.h"

namespace korva::platform {

constexpr const char* kDriveMapFileName = "DRIVES.MAP";

using EnvLookup = std::function<std::string(const std::string&)>;

struct DriveMap {
  std::map<char, std::string> drives;  // drive letter to native directory
  // A line that maps nothing and is no comment, by its number and text:
  // "DRIVES.MAP line 3 maps no drive (\"C: /srv/bbs/c\" expected): C /srv".
  std::vector<std::string> warnings;
};

// Reads the drive map file (a missing file, or anything but a plain file, is
// an empty map; only its first 64 KiB count) and applies the environment's
// overrides.
DriveMap loadDriveMap(const std::string& mapFile, const EnvLookup& getEnv);
// The drive map of the text of a drive map file: LF or CR LF lines; a UTF-8
// byte order mark that an editor put first is no part of the first line.
DriveMap parseDriveMap(const std::string& text);

class DosPathMap {
 public:
  explicit DosPathMap(std::map<char, std::string> drives) : drives_(std::move(drives)) {}

  // The native path of `path`, with every component that exists in some
  // case given as it is on disk and the rest as written. Returns 0, or 77
  // for a drive the map does not know. Directories are read for the other
  // case of a name once, not at every lookup (platform/directory_names.h).
  int map(const std::string& path, std::string& native) const;

 private:
  std::map<char, std::string> drives_;
  std::shared_ptr<DirectoryNames> names_ = std::make_shared<DirectoryNames>();
};

}  // namespace korva::platform
