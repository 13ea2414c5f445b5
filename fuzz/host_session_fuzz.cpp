// The host's session files as a host (or a damaged disk) leaves them:
// PCBOARD.SYS, PCBOARD.DAT, the conference file its line 31 names and
// USERS.SYS, in that order in the input.
#include <cstdint>
#include <string>

#include "door/io/drop_file_image.h"
#include "door/session/host_session.h"
#include "door/session/startup_context.h"
#include "fuzz_door.h"
#include "fuzz_input.h"
#include "manager/host_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const std::string drop = in.part();
  const std::string hostConfig = in.part();
  const std::string conferences = in.part();
  const std::string users = in.part();

  korva::fuzz::FuzzDoor d;
  korva::test::MemoryFiles& disk = d.fakes.files;
  disk.addFile("C:\\PCB\\PCBOARD.SYS", drop);
  disk.addFile("C:\\PCB\\PCBOARD.DAT", hostConfig);
  disk.addFile("C:\\PCB\\CNAMES.@@@", conferences);
  disk.addFile("C:\\PCB\\USERS.SYS", users);
  korva::FileServices files(disk);
  korva::door::StartupContext start{d.platform, files, d.session.terminal()};
  d.run([&] {
    const korva::door::HostDropFile read = korva::door::readDropFileIn(start, "C:\\PCB\\", false);
    // A flag change writes back exactly the bytes that were read.
    korva::door::DropFileImage image(disk);
    image.take("C:\\PCB\\PCBOARD.SYS", read.drop.image, true);
    image.write();
    if (disk.contents("C:\\PCB\\PCBOARD.SYS") != drop) __builtin_trap();
    korva::door::readHostFiles(start, read, "C:\\PCB\\", "", [] { return std::string(); });
  });
  korva::manager::parseHostConfig(hostConfig);
  return 0;
}
