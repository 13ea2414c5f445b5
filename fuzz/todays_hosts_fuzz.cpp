// The files of today's hosts as they (or a damaged disk) leave them:
// DOOR32.SYS, icy_board's USER.SYS, and its icboard.toml, conference list
// and dir file, in that order in the input.
#include <cstdint>
#include <string>
#include <vector>

#include "common/icy_board.h"
#include "door/session/door32_file.h"
#include "door/session/icy_user_file.h"
#include "fuzz_input.h"
#include "support/memory_files.h"

// Feeds five parts of the input to the readers of the host files. The first two are parsed
// straight from memory, the other three through files on a memory disk. A trap fires only where a
// result breaks a rule checked here; the readers' own verdicts on damaged input are ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const std::string door32 = in.part();
  const std::string user = in.part();
  const std::string config = in.part();
  const std::string conferences = in.part();
  const std::string dirFile = in.part();

  const korva::door::Door32File f = korva::door::readDoor32File(door32, false);
  if (f.drop.callerName.size() != 25 || f.user.securityLevel < 0) __builtin_trap();
  korva::door::icyUserFileVersion(user);
  // A file no longer than the header gives an empty record, since substr throws when it starts
  // past the end.
  const korva::door::UserRecord u = korva::door::readIcyUserRecord(
      user.size() > korva::door::kIcyUserHeaderSize ? user.substr(korva::door::kIcyUserHeaderSize)
                                                    : std::string());
  if (u.pageLength < 1 || u.securityLevel < 0) __builtin_trap();

  korva::test::MemoryFiles disk;
  disk.addFile("/icy/icboard.toml", config);
  disk.addFile("/icy/main/conferences.toml", conferences);
  disk.addFile("/icy/conferences/main/dir.toml", dirFile);
  korva::FileServices files(disk);
  korva::IcyBoard board;
  korva::readIcyBoard(files, "/icy/icboard.toml", board);
  std::vector<korva::IcyArea> areas;
  // Read by its fixed path, so the dir file is tested whatever the board's config holds.
  korva::readIcyAreas(files, "/icy/", "/icy/conferences/main/dir.toml", areas);
  for (const korva::IcyArea& area : areas) {
    // The empty test comes first because back() on an empty string is undefined.
    if (area.path.empty() || area.path.back() != '/') __builtin_trap();
  }
  return 0;
}
