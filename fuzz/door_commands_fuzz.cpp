// A whole door run: a caller who types anything at the command loop of a
// board whose KORVA.DAT, transfer log and archive are any bytes. The input is
// what the caller types, then KORVA.DAT, the log and FILE.ZIP.
#include <cstdint>
#include <string>

#include "door/session/command_loop.h"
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
  korva::door::Door& door = d.door;
  korva::door::Session& s = door.session;
  korva::test::MemoryFiles& disk = d.fakes.files;
  s.colorGraphics = settings & 1;
  s.ansiCapable = settings & 1;
  s.expertMode = settings & 2;
  s.config.databaseType = static_cast<uint8_t>(1 + (settings >> 2) % 3);
  s.usesDatabase = s.config.databaseType >= 2;
  s.usesTransferLog = s.config.databaseType != 2;
  s.config.profileLogMode = 1;
  s.config.commandPrompt = "Command? ";
  s.config.listingPrompt = "(D)ownloads, (U)ploads, (A)ll? ";
  s.config.zippyPrompt = "Search for? ";
  s.config.fileNamePrompt = "Filename? ";
  s.config.archiveInspection = settings & 32 ? 1 : 0;
  s.config.transferLogPath = "C:\\PCB\\DOWNLOAD.TXT";
  s.callerName = "JOHN DOE                 ";
  s.firstName = "JOHN";
  s.securityLevel = 110;
  s.config.privilegedSecurity = 100;
  s.zippyAllowed = true;
  s.estimatedCps = 1000;
  s.downloadByteLimit = 32767 * 1024;
  s.downloadPathListFile = "C:\\PCB\\DLPATH.LST";
  s.conferenceNumberText = "0       ";
  s.menuFile = "C:\\KORVA\\KVMNU";
  s.helpFile = "C:\\KORVA\\KVHLP";
  s.infoFile = "C:\\KORVA\\INFO";
  s.menuFileExists = true;
  door.setUpTerminal();
  disk.addFile(s.menuFile, "(S)elect @X0E(L)ist (Y) (Z) (U) (T) (F)\r\n");
  disk.addFile(s.helpFile, "Help for @FIRST@\r\n");
  disk.addFile(s.infoFile, "@FILENAME@ @UPLOADNAME@ @NUMBERDOWN@ @LASTDLDATE@ @NUMBER@ "
                           "@OLDATE@ @NWDATE@ @FIRSTDAT@ @LASTDATE@\r\n");
  disk.addFile("C:\\KORVA\\TOPDL", "TOP @X0F\r\n");
  disk.addFile(s.downloadPathListFile, "C:\\FILES\\\r\n");
  disk.addFile("C:\\FILES\\FILE.ZIP", archive);
  disk.addFile("C:\\KORVA\\KORVA.DAT", database);
  disk.addFile(s.config.transferLogPath, log);
  s.transferLogHandle = door.files.openFile(s.config.transferLogPath, 0, 4);
  s.transferLogOpen = true;
  s.transferLogLength = static_cast<int64_t>(log.size());
  d.fakes.link.receive(typed);
  d.run([&] { korva::door::commandLoop(door); });

  // Whatever was flagged reaches the host, and KORVA.DAT is never written.
  if (!s.stuffText.empty() && !disk.exists("C:\\PCB\\PCBSTUFF.KBD")) __builtin_trap();
  if (disk.contents("C:\\KORVA\\KORVA.DAT") != database) __builtin_trap();
  return 0;
}
