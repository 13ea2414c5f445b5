// What an archive holds, for the profile: how many members, and the oldest
// and newest member date. Member headers are walked without unpacking
// anything; nothing is shown and the file is never refused.
//
// Archives: ZIP (central directory entries, found from the end-of-directory
// record in the last 9216 bytes), LZH/LHA (header levels 0 and 1 with DOS
// dates, level 2 with its 16-bit header size and Unix time stamp), PAK and
// ARC (29-byte headers), ARJ (DOS dates, or Unix time stamps from a Unix
// host; extended headers passed over), and self-extracting EXE/COM
// programs that carry a ZIP, LZH or ARJ archive. The walk stops after 5000
// members.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace korva::door {

// The three profile texts; "n/a     " when the archive made no sense.
struct ArchiveMembers {
  std::string oldestMemberText = "n/a     ";  // "MM-DD-YY"
  std::string newestMemberText = "n/a     ";
  std::string memberCountText = "n/a     ";  // decimal, padded to 8
};

// `path` is the file as the file layer takes it (its name decides the kind
// first); `fileSize` is its size from the directory search.
ArchiveMembers inspectArchive(platform::Files& files, const std::string& path, int64_t fileSize);

}  // namespace korva::door
