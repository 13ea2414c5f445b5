// A failed file operation as the programs report it.
#pragma once

#include <string>

#include "common/text_ops.h"

namespace korva {

struct FileFailure {
  int code = 0;  // 0 when nothing failed
  std::string file;
  bool failed() const { return code != 0; }
  // "Error " + code + " : " + file, as the manager shows it.
  std::string message() const { return "Error " + intToText(code) + " : " + file; }
};

}  // namespace korva
