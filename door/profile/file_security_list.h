// One line of the host's file-security list: "path,pattern,level,access".
// An empty path applies to every download path; the access field is empty,
// a password, or a keyword that makes the file's bytes and/or time free.
#pragma once

#include <cstdint>
#include <string>

namespace korva::door {

enum class FileAccess { kCharged, kBytesFree, kAllFree, kTimeFree, kPassword };

struct FileSecurityLine {
  std::string path;     // as written in the path list or index
  std::string pattern;  // always with an extension part
  int32_t level = 0;
  std::string access;  // field 4 as written

  // True when the line covers the file found as foundPath + name: its path
  // is the one written in the path list or index, in any case (the paths
  // are looked up so), and its pattern matches the name (matchFileSpec).
  bool appliesTo(const std::string& foundPath, const std::string& name) const;
  FileAccess accessKind() const;
};

FileSecurityLine parseFileSecurityLine(const std::string& line);

}  // namespace korva::door
