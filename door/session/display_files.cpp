#include "door/session/display_files.h"

#include "common/text_ops.h"

namespace korva::door {
namespace {

// The name to use for `base`; `found` tells whether a variant was found.
std::string resolve(const Session& s, const std::string& base, const FileExistsFn& exists,
                    bool& found) {
  std::string name = s.programDir + base;
  found = false;
  if (exists(name + intToText(s.securityLevel))) {
    name += intToText(s.securityLevel);
    found = true;
  }
  if (!s.nameSuffix.empty() && exists(name + s.nameSuffix)) {
    name += s.nameSuffix;
    found = true;
  }
  return name;
}

}  // namespace

void resolveDisplayFiles(Session& s, const FileExistsFn& exists) {
  bool found = false;
  s.infoFile = resolve(s, "INFO", exists, found);
  s.helpFile = resolve(s, "KVHLP", exists, found);
  s.menuFile = resolve(s, "KVMNU", exists, found);
  s.menuFileExists = found || exists(s.menuFile);
}

}  // namespace korva::door
