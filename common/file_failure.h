// A failed file operation as the programs report it.
#pragma once

#include <string>

#include "common/text_ops.h"

namespace korva {

// What an error number means, in words: "permission denied" for 75.
std::string fileErrorWords(int code);

struct FileFailure {
  int code = 0;  // 0 when nothing failed
  std::string file;
  const char* action = "write";  // what could not be done: "open", "create", "write" ...
  bool failed() const { return code != 0; }
  // "Error " + code + " : " + file, as the manager shows it.
  std::string message() const { return "Error " + intToText(code) + " : " + file; }
  // With the reason in words and what failed, for standard error and logs:
  // "Error 75 (permission denied): cannot create /srv/bbs/korva/KORVA.DBM",
  // the file as `path` names it.
  std::string line(const std::string& path) const {
    return "Error " + intToText(code) + " (" + fileErrorWords(code) + "): cannot " + action + " " +
           path;
  }
};

}  // namespace korva
