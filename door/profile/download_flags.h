// The files a caller flags for download in this call, as the text the host
// types at its prompt after the door ("FLAG A.ZIP B.ZIP "): the session end
// hands it over in PCBSTUFF.KBD.
#pragma once

#include <string>
#include <vector>

namespace korva::door {

// Whether `name` is one of the names of a stuff text "FLAG name1 name2 ... "
// (the whole name must be equal).
bool isFlaggedInStuffText(const std::string& stuffText, const std::string& name);

class DownloadFlags {
 public:
  bool empty() const { return stuffText_.empty(); }
  const std::string& stuffText() const { return stuffText_; }
  bool has(const std::string& name) const { return isFlaggedInStuffText(stuffText_, name); }
  // `path`: where the file was found (its download path + name).
  void add(const std::string& name, const std::string& path = "");
  // The names, in the order they were flagged.
  std::vector<std::string> names() const;
  // Their paths, in the same order.
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  std::string stuffText_;
  std::vector<std::string> paths_;
};

}  // namespace korva::door
