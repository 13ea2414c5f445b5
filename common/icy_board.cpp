/*
 * Reads icy_board's TOML files in two stages: readIcyBoard takes the paths and the conference
 * list, and readIcyAreas takes the areas of one conference's dir file, given the base directory
 * that the first stage found. Both load their files through parseFile, which records the path and
 * any failure in the IcyRead they return. Missing values become empty text and relative paths are
 * put under the base directory. Each stage clears its output first, so after a failure it holds
 * just what was set before that point.
 */
#include "common/icy_board.h"

#include <toml++/toml.h>

#include <algorithm>
#include <limits>

#include "common/text_ops.h"
#include "common/whole_file.h"

namespace korva {
namespace {

// icy's files are a few kilobytes; no more than this of one is read.
constexpr size_t kTomlFileLimit = 4 << 20;

std::string directoryOf(const std::string& nativePath) {
  const size_t slash = nativePath.rfind('/');
  return slash == std::string::npos ? "./" : nativePath.substr(0, slash + 1);
}

// A path of icy's files: absolute as it stands, else under the board's
// directory.
std::string resolved(const std::string& base, const std::string& path) {
  // An empty path stays empty, so a missing key is not mistaken for the base directory itself.
  // Under "/bbs/", "./main/a.toml" gives "/bbs/main/a.toml".
  if (path.empty() || path[0] == '/') return path;
  return base + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

// Leaves an empty path empty instead of making it "/", which readIcyAreas relies on to leave out
// areas without a path.
std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// A template because views into const and non-const tables are different types. value_exact
// converts nothing, and a view of a missing key gives "" too.
template <typename View>
std::string textOf(View node) {
  return node.template value_exact<std::string>().value_or("");
}

// Reads and parses `path`; false with `read` telling why.
bool parseFile(FileServices& files, const std::string& path, IcyRead& read, toml::table& table) {
  // Set before the read, so that a failure names its file; after two reads it names the second.
  read.path = path;
  std::string text;
  if (!readWholeFile(files, path, text, kTomlFileLimit)) {
    read.fileError = files.fileError;
    return false;
  }
  try {
    table = toml::parse(text, path);
  } catch (const toml::parse_error& error) {
    read.tomlError = "line " + std::to_string(error.source().begin.line) + ": " +
                     std::string(error.description());
    return false;
  }
  return true;
}

}  // namespace

bool namesIcyBoardConfig(const std::string& path) {
  // Without a separator find_last_of gives npos, and npos + 1 is 0, so a bare name is taken whole.
  // The length test below refuses a name that is ".toml" and nothing more.
  const std::string name = upperCase(path.substr(path.find_last_of("\\/") + 1));
  return name.size() > 5 && name.compare(name.size() - 5, 5, ".TOML") == 0;
}

std::string IcyRead::failureText() const {
  return tomlError.empty() ? path : path + " (" + tomlError + ")";
}

IcyRead readIcyBoard(FileServices& files, const std::string& configPath, IcyBoard& board) {
  board = IcyBoard{};
  board.configPath = configPath;
  // directoryOf looks for "/" alone, so it needs the native form of the path.
  board.baseDirectory = directoryOf(files.files().nativePath(configPath));
  IcyRead read;
  toml::table config;
  if (!parseFile(files, configPath, read, config)) return read;
  const auto paths = config["paths"];
  // Every icboard.toml has its [paths]: a TOML file without them is
  // another one of icy's files, or no board of icy's at all.
  if (!paths.is_table()) {
    read.tomlError = "no [paths] table: not icy_board's icboard.toml";
    return read;
  }
  board.transferLogPath = resolved(board.baseDirectory, textOf(paths["transfer_log"]));
  board.conferencesPath = resolved(board.baseDirectory, textOf(paths["conferences"]));
  if (board.conferencesPath.empty()) return read;

  toml::table list;
  if (!parseFile(files, board.conferencesPath, read, list)) return read;
  if (const toml::array* entries = list["conference"].as_array()) {
    for (const toml::node& entry : *entries) {
      const toml::table* t = entry.as_table();
      if (t == nullptr) continue;
      // An entry without a name or dir_file is still added, with empty texts, because a
      // conference's number is its place in this list.
      board.conferences.push_back(
          {textOf((*t)["name"]), resolved(board.baseDirectory, textOf((*t)["dir_file"]))});
    }
  }
  return read;
}

IcyRead readIcyAreas(FileServices& files, const std::string& baseDirectory,
                     const std::string& dirFile, std::vector<IcyArea>& areas) {
  areas.clear();
  IcyRead read;
  toml::table list;
  if (!parseFile(files, dirFile, read, list)) return read;
  const toml::array* entries = list["area"].as_array();
  // A dir file without areas is no failure: the list stays empty and ok() holds.
  if (entries == nullptr) return read;
  for (const toml::node& entry : *entries) {
    const toml::table* t = entry.as_table();
    if (t == nullptr) continue;
    const toml::table& area = *t;
    IcyArea a;
    a.path = withSlash(resolved(baseDirectory, textOf(area["path"])));
    if (a.path.empty()) continue;
    a.name = textOf(area["name"]);
    a.password = textOf(area["password"]);
    const int64_t level = area["download_security"].value_exact<int64_t>().value_or(0);
    // Clamped while still 64 bits wide, since the cast could change the value: -5 becomes 0 and
    // 5000000000 becomes 2147483647.
    a.downloadSecurity =
        static_cast<int32_t>(std::clamp<int64_t>(level, 0, std::numeric_limits<int32_t>::max()));
    areas.push_back(std::move(a));
  }
  return read;
}

}  // namespace korva
