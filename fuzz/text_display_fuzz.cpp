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
  korva::door::CallerSetup caller = korva::door::callerSetupOf(d.values);
  caller.line.color = flags & 1;
  caller.line.ansi = flags & 2;
  // Not utility mode: there the door waits for the sysop without end.
  caller.line.remote = !(flags & 4);
  caller.flags.displayOn = flags & 8;
  caller.line.pageLength = pageLength;
  korva::door::CallerTerminal& terminal = d.session.terminal();
  terminal.setUp(caller);
  korva::door::ProfileValues profile;
  profile.uploaderText = uploader;
  profile.fileNameText = fileName;
  d.fakes.link.receive(typed);
  d.fakes.files.addFile("C:\\KORVA\\INFO", file);
  d.run([&] {
    terminal.showTextFile("C:\\KORVA\\INFO", korva::door::macroValues(profile, "0       ", false));
    // The run goes on: the file must have been closed.
    if (d.fakes.files.openHandleCount() != 0) __builtin_trap();
  });

  // The pieces of one line, alone: a value is never searched again for
  // macros, and removing the colour codes never adds bytes.
  korva::door::MacroValues values;
  for (std::string_view macro : korva::kValueMacros) values.of(macro) = uploader;
  const std::string line = file.substr(0, 600);
  const korva::door::ExpandedLine expanded =
      korva::door::expandMacroLine(values, korva::door::DisplayLine(line));
  if (expanded.line.size() > line.size() * (uploader.size() + 1) + uploader.size())
    __builtin_trap();
  if (korva::door::splitColorCodes(korva::door::DisplayLine(line)).plainText().size() >
      line.size()) {
    __builtin_trap();
  }
  return 0;
}
