/*
 * Builds a table of drive letters and resolves paths against it and the disk. The table comes from
 * the map file's text, with environment values laid over it afterwards. A path is first split into
 * a starting directory and a rest, and the rest is then walked component by component. Each
 * component's spelling is settled in the directory resolved so far, so the order of the walk
 * matters.
 */
#include "platform/dos_path_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace korva::platform {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Uses lstat, so a symbolic link counts as present even when its target is gone.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Empty parts are kept: "\A\\B" gives "", "A", "", "B". The walk in map skips them.
std::vector<std::string> split(const std::string& s, bool backslashes) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : s) {
    if (c == '/' || (backslashes && c == '\\')) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

std::string trimBlanks(const std::string& s) {
  size_t start = s.find_first_not_of(" \t\r");
  if (start == std::string::npos) return "";
  size_t end = s.find_last_not_of(" \t\r");
  return s.substr(start, end - start + 1);
}

// The map file's text, at most kDriveMapLimit bytes of it: a sysop's list of
// 26 letters is a few hundred bytes, and no line can then grow without end.
// Opened without blocking, and only a plain file is read: a named pipe or a
// device there gives an empty map instead of a program that never starts.
std::string readDriveMapText(const std::string& mapFile) {
  constexpr size_t kDriveMapLimit = 64 * 1024;
  const int fd = ::open(mapFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return "";
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char buffer[4096];
    while (text.size() < kDriveMapLimit) {
      // The request shrinks to the room left, so the text never passes the limit. A failed read
      // keeps what came before it.
      const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, kDriveMapLimit - text.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return text;
}

}  // namespace

DriveMap parseDriveMap(const std::string& text) {
  DriveMap map;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::istringstream lines(text.rfind(kByteOrderMark, 0) == 0 ? text.substr(3) : text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // The cut is made anywhere in the line, so a directory name holding "#" or ";" cannot be given
    // here.
    size_t comment = line.find_first_of("#;");
    if (comment != std::string::npos) line.erase(comment);
    line = trimBlanks(line);
    if (line.empty()) continue;
    // The length test comes first because substr(2) throws on a one-character line.
    const std::string dir = line.size() >= 2 ? trimBlanks(line.substr(2)) : "";
    if (line.size() < 3 || line[1] != ':' || !std::isalpha(static_cast<unsigned char>(line[0])) ||
        dir.empty()) {
      map.warnings.push_back(std::string(kDriveMapFileName) + " line " + std::to_string(number) +
                             " maps no drive (\"C: /srv/bbs/c\" expected): " + line);
      continue;
    }
    // A later line for the same letter, in either case, replaces the earlier one.
    map.drives[upper(line[0])] = dir;
  }
  return map;
}

DriveMap loadDriveMap(const std::string& mapFile, const EnvLookup& getEnv) {
  DriveMap map = parseDriveMap(readDriveMapText(mapFile));
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string dir = getEnv(std::string("KORVA_DRIVE_") + letter);
    // An empty value leaves the file's entry in place.
    if (!dir.empty()) map.drives[letter] = dir;
  }
  return map;
}

int DosPathMap::map(const std::string& path, std::string& native) const {
  std::string base;
  std::string rest = path;
  bool backslashes = true;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    auto drive = drives_.find(upper(path[0]));
    if (drive == drives_.end()) return kInvalidDrive;
    base = drive->second;
    rest = path.substr(2);
  } else if (!path.empty() && path[0] == '/') {
    backslashes = false;  // a native path: a backslash is part of a name
  } else if (path.empty() || path[0] != '\\') {
    // "\X" doesn't come here: its base stays empty, which makes it "/X".
    base = ".";
  }
  while (!base.empty() && base.size() > 1 && base.back() == '/') base.pop_back();

  // The root becomes empty so that appending "/" and a part gives "/X", not "//X".
  native = base == "/" ? "" : base;
  bool found = true;  // every component so far exists on disk
  for (std::string part : split(rest, backslashes)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Left for the system to resolve: after a symbolic link, dropping the previous component
      // could name another directory.
      native += "/..";
      continue;
    }
    if (found && !exists(native + "/" + part)) {
      // README. is README, as on DOS.
      if (part.size() > 1 && part.back() == '.' && part[part.size() - 2] != '.') part.pop_back();
      if (!exists(native + "/" + part)) {
        std::string onDisk = names_->findIgnoringCase(native, part);
        if (onDisk.empty()) {
          // From here on no further component is looked up; the rest is taken as written, less a
          // single final dot.
          found = false;
        } else {
          part = onDisk;
        }
      }
    } else if (!found && part.size() > 1 && part.back() == '.' && part[part.size() - 2] != '.') {
      part.pop_back();
    }
    native += "/" + part;
  }
  // Reached when the root is meant and no component followed, as with "\".
  if (native.empty()) native = "/";
  return kOk;
}

}  // namespace korva::platform
