// icy_board's USER.SYS (its name for the user file beside PCBOARD.SYS): a
// 36-byte header, then the caller's fixed record.
//
// Header (0-based offsets): 0-1 version (1530), 2-5 the user's record
// number, 6-7 "size of the fixed record" (icy writes the size of its own
// user record, 400, not of what follows), 8-9 size of the bit fields, 10-24
// an application's name, 25-26 its version, 27-28 and 29-30 its record
// sizes, 31-34 the offset of its record, 35 the updated flag.
// Fixed record (offsets from its first byte, file offset 36 + n): 92-93
// last date on (host day), 99-102 security level (32-bit), 103-104 times
// on, 105 page length, 110-113 bytes downloaded today, 184-185 expiry (host
// day, 0 none), 186-189 expired security (32-bit).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "door/session/host_files.h"

namespace korva::door {

constexpr const char* kIcyUserFile = "USER.SYS";
constexpr size_t kIcyUserHeaderSize = 36;
constexpr uint16_t kIcyUserFileVersion = 1530;

// The version field of a header (its first two bytes).
uint16_t icyUserFileVersion(const std::string& header);

// The caller's values from the fixed record (the bytes after the header; a
// short record reads its missing fields as zero).
UserRecord readIcyUserRecord(const std::string& record);

}  // namespace korva::door
