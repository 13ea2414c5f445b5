/*
 * Builds the three display file names by testing which variants exist. A missing variant leaves
 * the name as it was, so a name is returned even when no such file exists.
 */
#include "door/session/display_files.h"

#include "common/text_ops.h"

namespace korva::door {
namespace {

// The name to use for `base`; `found` tells whether a variant was found.
std::string resolve(const std::string& programDir, int32_t securityLevel,
                    const std::string& nameSuffix, const std::string& base,
                    const FileExistsFn& exists, bool& found) {
  std::string name = programDir + base;
  found = false;
  if (exists(name + intToText(securityLevel))) {
    name += intToText(securityLevel);
    found = true;
  }
  // Tested on the name so far: level 20 and "GER" try KVHLP20GER if KVHLP20 exists, else KVHLPGER.
  if (!nameSuffix.empty() && exists(name + nameSuffix)) {
    name += nameSuffix;
    found = true;
  }
  return name;
}

}  // namespace

DisplayFiles resolveDisplayFiles(const std::string& programDir, int32_t securityLevel,
                                 const std::string& nameSuffix, const FileExistsFn& exists) {
  DisplayFiles files;
  bool found = false;
  files.infoFile = resolve(programDir, securityLevel, nameSuffix, "INFO", exists, found);
  files.helpFile = resolve(programDir, securityLevel, nameSuffix, "KVHLP", exists, found);
  files.menuFile = resolve(programDir, securityLevel, nameSuffix, "KVMNU", exists, found);
  // `found` holds the result of the latest resolve(), so the menu must be resolved last.
  files.menuFileExists = found || exists(files.menuFile);
  return files;
}

}  // namespace korva::door
