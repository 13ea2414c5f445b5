#include "door/profile/file_security_list.h"

#include "common/file_name_case.h"
#include "common/file_spec_match.h"
#include "common/text_ops.h"

namespace korva::door {

FileSecurityLine parseFileSecurityLine(const std::string& line) {
  TokenScanner fields;
  fields.setTokenDelimiter(',');
  FileSecurityLine parsed;
  parsed.path = fields.nextToken(line);
  parsed.pattern = fields.nextToken(line);
  parsed.level = decimalValue(fields.nextToken(line));
  parsed.access = fields.nextToken(line);
  // The host reads an empty pattern as every file of the path; matching it
  // against nothing would leave the level the sysop set unchecked.
  if (parsed.pattern.empty()) parsed.pattern = "*.*";
  if (parsed.pattern.find('.') == std::string::npos) parsed.pattern += ".*";
  return parsed;
}

bool FileSecurityLine::appliesTo(const std::string& foundPath, const std::string& name) const {
  return (path.empty() || sameFileName(path, foundPath)) && matchFileSpec(pattern, name);
}

FileAccess FileSecurityLine::accessKind() const {
  if (access.empty()) return FileAccess::kCharged;
  if (access == "FREE" || access == "FREEFILE") return FileAccess::kBytesFree;
  if (access == "NOTIME" || access == "FREETIMEFILE") return FileAccess::kAllFree;
  if (access == "FREETIME") return FileAccess::kTimeFree;
  return FileAccess::kPassword;
}

}  // namespace korva::door
