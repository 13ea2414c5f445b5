// The sysop's display files with "@X" colour codes and @-macros, shown to a
// caller with or without colour, with profile values that may hold macro
// names themselves. The input is the caller's settings, two macro values,
// what the caller types, then the file.
#include <cstdint>
#include <string>

#include "door/io/color_codes.h"
#include "door/io/macro_expansion.h"
#include "door/profile/macro_values.h"
#include "fuzz_door.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.byte();
  const uint8_t pageLength = in.byte();
  const std::string uploader = in.text(40);
  const std::string fileName = in.text(16);
  const std::string typed = in.text(64);
  const std::string file = in.rest();

  korva::fuzz::FuzzDoor d;
  korva::door::Door& door = d.door;
  korva::door::Session& s = door.session;
  s.colorGraphics = flags & 1;
  s.ansiCapable = flags & 2;
  // Not utility mode: there the door waits for the sysop without end.
  s.localSession = flags & 4;
  s.displayOn = flags & 8 ? -1 : 0;
  s.pageLength = pageLength;
  door.setUpTerminal();
  door.profile.uploaderText = uploader;
  door.profile.fileNameText = fileName;
  d.fakes.link.receive(typed);
  d.fakes.files.addFile("C:\\KORVA\\INFO", file);
  d.run([&] {
    door.terminal.showTextFile("C:\\KORVA\\INFO",
                               korva::door::macroValues(door.profile, "0       ", false));
    // The run goes on: the file must have been closed.
    if (d.fakes.files.openHandleCount() != 0) __builtin_trap();
  });

  // The pieces of one line, alone: a value is never searched again for
  // macros, and removing the colour codes never adds bytes.
  korva::door::MacroValues values;
  values.fill(uploader);
  const std::string line = file.substr(0, 600);
  const korva::door::ExpandedLine expanded =
      korva::door::expandMacroLine(values, korva::door::DisplayLine(line));
  if (expanded.line.size() > line.size() * (uploader.size() + 1) + uploader.size()) __builtin_trap();
  if (korva::door::splitColorCodes(korva::door::DisplayLine(line)).plainText().size() >
      line.size()) {
    __builtin_trap();
  }
  return 0;
}
