/*
 * Decodes the caller's values from a fixed binary record at set offsets, working on a padded copy
 * so that no read runs past its end.
 */
#include "door/session/icy_user_file.h"

#include <algorithm>
#include <limits>

#include "common/little_endian.h"
#include "door/session/host_days.h"

namespace korva::door {
namespace {

// The fixed record up to the last field read.
constexpr size_t kFieldsEnd = 190;

// A 32-bit level as the door's levels, which no host gives above 32767.
int32_t levelAt(const char* p) {
  // The comparison is unsigned, so four 0xFF bytes count as 4294967295 and give 32767, never a
  // negative level.
  return static_cast<int32_t>(std::min<uint32_t>(static_cast<uint32_t>(readInt32(p)), 32767));
}

}  // namespace

uint16_t icyUserFileVersion(const std::string& header) {
  // A header too short for the field gives 0, which cannot match kIcyUserFileVersion.
  return header.size() < 2 ? 0 : static_cast<uint16_t>(readInt16(header.data()));
}

UserRecord readIcyUserRecord(const std::string& record) {
  std::string r = record;
  if (r.size() < kFieldsEnd) r.resize(kFieldsEnd, '\0');
  const char* p = r.data();
  UserRecord u;
  u.recordDate = "(" + hostDayToText(static_cast<uint16_t>(readInt16(p + 92))) + ")";
  u.securityLevel = levelAt(p + 99);
  u.timesOn = static_cast<uint16_t>(readInt16(p + 103));
  u.pageLength = static_cast<uint8_t>(p[105]);
  if (u.pageLength < 1) u.pageLength = 23;
  // Clamped as unsigned: a stored 3000000000 becomes 2147483647, where a plain cast would turn it
  // negative.
  u.bytesDownloaded = static_cast<int32_t>(std::min<uint32_t>(
      static_cast<uint32_t>(readInt32(p + 110)), std::numeric_limits<int32_t>::max()));
  u.expirationDate = static_cast<uint16_t>(readInt16(p + 184));
  u.expiredSecurity = levelAt(p + 186);
  return u;
}

}  // namespace korva::door
