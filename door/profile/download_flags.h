// The files a caller flags for download in this call. The session end hands
// them to the host as the text the host types at its prompt after the door
// ("FLAG A.ZIP B.ZIP ") in PCBSTUFF.KBD, to the sysop's flag command
// (KORVA_FLAG_COMMAND) as its arguments, one name each, and to the send
// command (KORVA_SEND_COMMAND) by their paths.
#pragma once

#include <string>
#include <vector>

namespace korva::door {

// The setting that names the program to hand flagged files to.
inline constexpr const char* kFlagCommandVariable = "KORVA_FLAG_COMMAND";
// The setting that names the program that sends the flagged files to the
// caller before the door lets him go (sz: ZMODEM).
inline constexpr const char* kSendCommandVariable = "KORVA_SEND_COMMAND";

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
  // `path`: where the file was found (its download path + name).
  void add(const std::string& name, const std::string& path = "");
  // The names, in the order they were flagged.
  const std::vector<std::string>& names() const { return names_; }
  // Their paths, in the same order.
  const std::vector<std::string>& paths() const { return paths_; }

 private:
  std::vector<std::string> names_;
  std::vector<std::string> paths_;
};

}  // namespace korva::door
