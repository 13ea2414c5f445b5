// The files a caller flags for download in this call. The session end hands
// them to the host as the text the host types at its prompt after the door
// ("FLAG A.ZIP B.ZIP ") in PCBSTUFF.KBD, and to the sysop's flag command
// (KORVA_FLAG_COMMAND) as its arguments, one name each.
#pragma once

#include <string>
#include <vector>

namespace korva::door {

// The setting that names the program to hand flagged files to.
inline constexpr const char* kFlagCommandVariable = "KORVA_FLAG_COMMAND";

// The first byte of `name` that the host, reading the stuffed keys as its
// command line, would take for the end of a name: a blank, ";" (the end of
// a command) or ","; 0 when the name has none and may be stuffed.
char stuffSeparatorIn(const std::string& name);

class DownloadFlags {
 public:
  bool empty() const { return names_.empty(); }
  // "FLAG " and every name that may be stuffed, each followed by a blank;
  // empty when there is none.
  std::string stuffText() const;
  // Whether the name is flagged already, in any case.
  bool has(const std::string& name) const;
  void add(const std::string& name) { names_.push_back(name); }
  // The names, in the order they were flagged.
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

}  // namespace korva::door
