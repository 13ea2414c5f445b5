// A whole door run: a caller who types anything at the command loop of a
// board whose KORVA.DAT, transfer log and archive are any bytes. The input is
// what the caller types, then KORVA.DAT, the log and FILE.ZIP.
#include <cstdint>
#include <string>

#include "fuzz_door.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const uint8_t settings = in.byte();
  const std::string typed = in.part().substr(0, 400);
  const std::string database = in.part();
  const std::string log = in.part();
  const std::string archive = in.rest();

  korva::fuzz::FuzzDoor d;
  korva::door::SessionValues& v = d.values;
  korva::test::MemoryFiles& disk = d.fakes.files;
  v.colorGraphics = settings & 1;
  v.ansiCapable = settings & 1;
  korva::ConfigRecord& config = v.config.record;
  config.databaseType = static_cast<uint8_t>(1 + (settings >> 2) % 3);
  config.profileLogMode = 1;
  config.archiveInspection = settings & 32 ? 1 : 0;
  v.config.modes = korva::door::doorModesOf(config);
  config.privilegedSecurity = 100;
  v.securityLevel = 110;
  v.host.conferenceNumberText = "0       ";
  d.takeValues();
  disk.addFile(v.displayFiles.menuFile, "(S)elect @X0E(L)ist (Y) (Z) (U) (T) (F)\r\n");
  disk.addFile(v.displayFiles.helpFile, "Help for @FIRST@\r\n");
  disk.addFile(v.displayFiles.infoFile,
               "@FILENAME@ @UPLOADNAME@ @NUMBERDOWN@ @LASTDLDATE@ @NUMBER@ "
               "@OLDATE@ @NWDATE@ @FIRSTDAT@ @LASTDATE@\r\n");
  disk.addFile("C:\\KORVA\\TOPDL", "TOP @X0F\r\n");
  disk.addFile(v.host.downloadPathListFile, "C:\\FILES\\\r\n");
  disk.addFile("C:\\FILES\\FILE.ZIP", archive);
  disk.addFile("C:\\KORVA\\KORVA.DAT", database);
  disk.addFile(config.transferLogPath, log);
  d.session.transferLog().open(config.transferLogPath);
  // An expert caller starts by leaving the menu out.
  d.fakes.link.receive((settings & 2 ? "X\r" : "") + typed);
  d.run([&] { d.session.runCommands(); });

  // Whatever was flagged reaches the host, and KORVA.DAT is never written.
  if (!d.session.flags().empty() && !disk.exists("C:\\PCB\\PCBSTUFF.KBD")) __builtin_trap();
  if (disk.contents("C:\\KORVA\\KORVA.DAT") != database) __builtin_trap();
  return 0;
}
