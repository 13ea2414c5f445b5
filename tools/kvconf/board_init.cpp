/*
 * Works out the two host file paths a new configuration needs and turns them into settings text.
 * chooseBoardPaths comes first: it keeps a path it was given and otherwise searches around the
 * door's directory, accepting nothing but a single match. boardPathsText then writes the chosen
 * paths as lines for textToConfig. A directory that cannot be read counts as holding no match.
 */
#include "tools/kvconf/board_init.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/text_ops.h"

namespace korva::kvconf {
namespace {

namespace fs = std::filesystem;

void addMatches(const fs::path& dir, const std::string& name, std::vector<std::string>& found) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // The file's own name is upper-cased but the name asked for is not, so callers must pass it in
    // capitals. An error here does not end the walk: increment sets ec anew before the loop tests
    // it.
    if (upperCase(it->path().filename().string()) == name && it->is_regular_file(ec))
      found.push_back(it->path().string());
  }
}

std::string absolute(const std::string& path) {
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

bool choose(const std::string& doorDir, const std::string& name, const char* option,
            std::string& path, std::string& error) {
  // A given path is not looked up, so it need not exist.
  if (!path.empty()) {
    path = absolute(path);
    return true;
  }
  const std::vector<std::string> found = findNearBoard(doorDir, name);
  if (found.size() == 1) {
    path = found.front();
    return true;
  }
  if (found.empty()) {
    error = "no " + name + " found in " + absolute(doorDir) +
            ", beside it or one level below: " + "name it with " + option + " FILE";
  } else {
    error = name + " is in more than one place (" + found[0] + ", " + found[1] +
            "): name the board's with " + option + " FILE";
  }
  return false;
}

}  // namespace

std::vector<std::string> findNearBoard(const std::string& doorDir, const std::string& name) {
  const fs::path door = fs::path(absolute(doorDir));
  const fs::path parent = door.parent_path();
  std::vector<std::string> found;
  addMatches(door, name, found);
  addMatches(parent, name, found);
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && it->path() != door) addMatches(it->path(), name, found);
  }
  std::sort(found.begin(), found.end());
  // One file must count once, or choose would call it ambiguous: for a door at the root, the
  // parent is the root too and the file is listed twice.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

bool chooseBoardPaths(const std::string& doorDir, BoardPaths& paths, std::string& error) {
  return choose(doorDir, "DOWNLOAD.TXT", "--log", paths.transferLog, error) &&
         choose(doorDir, "PCBOARD.DAT", "--pcboard-dat", paths.hostConfig, error);
}

std::string boardPathsText(const BoardPaths& paths) {
  // "%" starts an escape in the text form.
  auto value = [](std::string path) {
    // Going on 3 characters later steps over the new "%25"; its own percent sign would otherwise
    // be found again without end.
    for (size_t at = path.find('%'); at != std::string::npos; at = path.find('%', at + 3))
      path.replace(at, 1, "%25");
    return path;
  };
  const std::string log = value(paths.transferLog);
  return "transferLogPath = " + log + "\nmanagerLogPath = " + log +
         "\nhostConfigPath = " + value(paths.hostConfig) + "\n";
}

}  // namespace korva::kvconf
