// Archive headers from a download area: any bytes under any of the names the
// walk knows, and some it must find out from the first bytes.
#include <cstdint>
#include <string>

#include "door/profile/archive_inspection.h"
#include "fuzz_input.h"
#include "support/memory_files.h"

namespace {

const char* const kNames[] = {"F.ZIP", "F.LZH", "F.LHA", "F.PAK", "F.ARC", "F.ARJ",
                              "F.EXE", "F.COM", "F.SDN", "F.TXT", "F",     "F.Z"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const std::string path = std::string("C:\\FILES\\") + kNames[in.byte() % std::size(kNames)];
  const std::string content = in.rest();
  korva::test::MemoryFiles files;
  files.addFile(path, content);
  const korva::door::ArchiveMembers m =
      korva::door::inspectArchive(files, path, static_cast<int64_t>(content.size()));
  // The texts fill fixed fields of the INFO template.
  if (m.oldestMemberText.size() != 8 || m.newestMemberText.size() != 8 ||
      m.memberCountText.size() != 8)
    __builtin_trap();
  if (files.openHandleCount() != 0) __builtin_trap();
  return 0;
}
