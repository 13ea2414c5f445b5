// Start-up's pure rules: serial parameters, display files, BLOCK.DAT and the
// configuration's derived values.
#include <gtest/gtest.h>

#include <set>

#include "door/session/config_values.h"
#include "door/session/display_files.h"
#include "door/session/serial_parameters.h"
#include "door/session/session_values.h"

namespace korva::door {
namespace {

TEST(SerialParameters, FromHostLinesAndPcbVariable) {
  // The port field has two meanings: a port number where irq is 0, a hexadecimal base address
  // where it is not. A noFlow of 1 gives flow 0, and 0 gives flow 2.
  struct Case {
    const char* portText;
    int32_t noFlow;
    int comPort;
    const char* pcb;
    bool fossil;
    int flow;
    int32_t port, irq;
  };
  // PORT selects FOSSIL and keeps the port number. Without it, ports 1 and 2 stay numbers, and
  // from port 3 the host's address and interrupt are used. The PCB switches then override: /COM
  // undoes PORT, /PORT after /COM wins, and /BASE and /IRQ replace the host's numbers in either
  // order, with or without a blank between them. An unreadable /IRQ:x leaves the host's 4 in
  // force.
  const Case cases[] = {
      {"PORT", 0, 1, "", true, 2, 1, 0},
      {"COM1", 1, 1, "", false, 0, 1, 0},
      {"COM1", 0, 2, "", false, 2, 2, 0},
      {"COM3", 0, 3, "", false, 2, 0x3E8, 4},
      {"PORT", 0, 3, "", true, 2, 3, 0},
      {"PORT", 0, 3, "/com", false, 2, 0x3E8, 4},
      {"COM", 0, 1, "/COM /PORT", true, 2, 1, 0},
      {"COM", 0, 1, "/os", true, 2, 1, 0},
      {"COM", 0, 4, "/BASE:2E8 /IRQ:10", false, 2, 0x2E8, 10},
      {"COM", 0, 4, "/BASE:02E8 /IRQ:5", false, 2, 0x2E8, 5},
      {"COM", 0, 4, "/IRQ:5/BASE:2E8", false, 2, 0x2E8, 5},
      {"COM", 0, 4, "/IRQ:x", false, 2, 0x3E8, 4},
  };
  for (const Case& c : cases) {
    HostConfig host;
    host.portText = c.portText;
    host.noFlowControl = c.noFlow;
    // The trailing blank belongs to the test: the text must still read as 0x3E8.
    host.highPortBaseText = "3E8 ";
    host.highPortIrq = 4;
    const SerialParameters s = selectSerialParameters(host, c.comPort, false, c.pcb);
    EXPECT_EQ(s.fossil, c.fossil) << c.portText << " " << c.pcb;
    EXPECT_EQ(s.flowControl, c.flow) << c.portText << " " << c.pcb;
    EXPECT_EQ(s.port, c.port) << c.portText << " " << c.pcb;
    EXPECT_EQ(s.irq, c.irq) << c.portText << " " << c.pcb;
  }
}

TEST(SerialParameters, LocalSessionOpensNoPortAndShowsTheDisplay) {
  SessionValues v;
  v.localSession = true;
  // Port 3 would take the base address and interrupt set below, so the zeros checked later come
  // from the session being local.
  v.host.drop.comPort = 3;
  v.host.drop.displayOn = false;
  v.host.config.highPortBaseText = "3E8";
  v.host.config.highPortIrq = 4;
  // The serial choice is still unset here, and until it is made the drop file's setting stands.
  EXPECT_FALSE(callerSetupOf(v).flags.displayOn) << "the display as the drop file has it";
  v.serial = selectSerialParameters(v.host.config, 3, true, "/COM");
  EXPECT_EQ(v.serial->port, 0);
  EXPECT_EQ(v.serial->irq, 0);
  EXPECT_TRUE(callerSetupOf(v).flags.displayOn) << "once the line is chosen";
}

TEST(DisplayFiles, SecurityThenSuffixVariants) {
  struct Case {
    std::set<std::string> files;
    const char* suffix;
    const char* help;
    const char* menu;
    bool menuExists;
  };
  // The security step is settled first and the suffix is then tried on its result. With KVMNU20
  // missing, the last case goes back to KVMNU and looks for KVMNUGER, so KVMNU20GER is not found
  // although it exists. When nothing matches, the plain name is returned.
  const Case cases[] = {
      {{"D/KVHLP20GER", "D/KVHLP20", "D/KVHLP"}, "GER", "D/KVHLP20GER", "D/KVMNU", false},
      {{"D/KVHLP20", "D/KVMNU"}, "GER", "D/KVHLP20", "D/KVMNU", true},
      {{"D/KVHLPGER", "D/KVMNU20"}, "GER", "D/KVHLPGER", "D/KVMNU20", true},
      {{"D/KVHLPGER", "D/KVMNUGER"}, "", "D/KVHLP", "D/KVMNU", false},
      {{"D/KVMNU20GER"}, "GER", "D/KVHLP", "D/KVMNU", false},
  };
  for (const Case& c : cases) {
    const DisplayFiles s = resolveDisplayFiles(
        "D/", 20, c.suffix, [&](const std::string& n) { return c.files.count(n) > 0; });
    EXPECT_EQ(s.helpFile, c.help);
    EXPECT_EQ(s.menuFile, c.menu);
    EXPECT_EQ(s.menuFileExists, c.menuExists) << c.menu;
    EXPECT_EQ(s.infoFile, "D/INFO");
  }
}

// A blank record with the two fields the version test reads: the format in the first two bytes,
// low byte first, and the type at offset 21, which is position 22 when counted from 1.
std::string configFile(int16_t format, uint8_t type) {
  std::string f(1125, ' ');
  f[0] = static_cast<char>(format & 0xFF);
  f[1] = static_cast<char>(format >> 8);
  f[21] = static_cast<char>(type);
  return f;
}

// Positions count from 1. As many bytes are replaced as are put in, so the later fields stay where
// they are.
void put(std::string& f, int pos, const std::string& b) { f.replace(pos - 1, b.size(), b); }

TEST(ConfigValues, VersionTest) {
  struct Case {
    int16_t format;
    uint8_t type;
    bool ok;
  };
  // Format 20 is the oldest accepted, and type 0 is refused even then. The -1 shows that the
  // format is signed: as an unsigned number it would be 65535 and pass.
  const Case cases[] = {
      {19, 3, false}, {20, 0, false}, {20, 1, true}, {-1, 3, false}, {300, 2, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(readDoorConfig(configFile(c.format, c.type), 0, false).has_value(), c.ok)
        << c.format << int(c.type);
  }
  EXPECT_FALSE(readDoorConfig("", 0, false)) << "an empty file is too old";
}

TEST(ConfigValues, DerivedValues) {
  std::string f = configFile(20, 3);
  // The length is given because the second byte is zero and would end a plain literal. The value
  // is 10, the uploader security before hidden conferences are considered.
  put(f, 7, std::string("\x0A\x00", 2));
  put(f, 201, "ARJ");
  put(f, 204, "Command?");
  put(f, 76, "@uploadname@");
  put(f, 101, "1,5-9,12");
  // Conference 7 lies inside 5-9 of the hidden list, so the uploader security becomes 999 instead
  // of 10.
  const std::optional<DoorConfig> s = readDoorConfig(f, 7, false);
  ASSERT_TRUE(s);
  EXPECT_EQ(defaultExtensionOf(*s, ".ZIP"), ".ARJ");
  EXPECT_EQ(s->record.unknownUploaderText, "Unavailable");
  EXPECT_EQ(s->record.commandPrompt, "Command? ");
  // This field and the two after it were left blank in the record, so the built-in prompts appear.
  EXPECT_EQ(s->record.fileNamePrompt, "Filename for Transfer Profile (Enter)=none? ");
  EXPECT_EQ(s->record.listingPrompt, "(D)ownloads, (U)ploads, (A)ll, (Enter)=none? ");
  EXPECT_EQ(s->record.zippyPrompt, "Text for Zippy text search (Enter)=none? ");
  EXPECT_EQ(s->record.uploaderSecurity, 999);
  EXPECT_TRUE(s->modes.usesDatabase());
  EXPECT_TRUE(s->modes.usesTransferLog());
  EXPECT_EQ(defaultExtensionOf(*readDoorConfig(configFile(20, 3), 7, false), ".ZIP"), ".ZIP")
      << "no override: the host's";
}

TEST(ConfigValues, UploaderTextsAndHiddenConferences) {
  struct Case {
    const char* uploader;
    const char* shown;
  };
  // The two special words are matched without regard to case. Any other text is shown as it is,
  // and a blank field stays empty.
  const Case texts[] = {{"none", "Unavailable"},
                        {"NONE", "Unavailable"},
                        {"@UpLoadName@", "Unavailable"},
                        {"Sysop", "Sysop"},
                        {"", ""}};
  for (const Case& c : texts) {
    std::string f = configFile(20, 2);
    put(f, 76, c.uploader);
    const std::optional<DoorConfig> s = readDoorConfig(f, 0, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->record.unknownUploaderText, c.shown) << c.uploader;
    EXPECT_TRUE(s->modes.usesDatabase());
    // Type 2 means the database alone, type 1 below the transfer log alone, and type 3 above both.
    EXPECT_FALSE(s->modes.usesTransferLog());
  }

  struct Hidden {
    int64_t conference;
    bool utility;
    int16_t security;
  };
  // With the list 1,5-9,12, conference 4 falls just outside the range and 5 is its first member.
  // The last row shows that utility mode ignores the list.
  const Hidden hidden[] = {{4, false, 10}, {5, false, 999}, {12, false, 999}, {12, true, 10}};
  for (const Hidden& h : hidden) {
    std::string f = configFile(20, 1);
    put(f, 7, std::string("\x0A\x00", 2));
    put(f, 101, "1,5-9,12");
    const std::optional<DoorConfig> s = readDoorConfig(f, h.conference, h.utility);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->record.uploaderSecurity, h.security) << h.conference;
    EXPECT_FALSE(s->modes.usesDatabase());
    EXPECT_TRUE(s->modes.usesTransferLog());
  }
}

// The cut is made at a dot in the last part of the path only, after either kind of slash, so the
// dots in bbs.d and PCB.1 stay.
TEST(ConfigValues, SuffixVariantCutsTheFileNamesDot) {
  EXPECT_EQ(suffixVariant("C:\\PCB\\KORVA.CNF", "GER"), "C:\\PCB\\KORVAGER");
  EXPECT_EQ(suffixVariant("KORVA", "GER"), "KORVAGER");
  EXPECT_EQ(suffixVariant("/srv/bbs.d/korva.cnf", "GER"), "/srv/bbs.d/korvaGER");
  EXPECT_EQ(suffixVariant("C:\\PCB.1\\KORVA", "X"), "C:\\PCB.1\\KORVAX");
}

}  // namespace
}  // namespace korva::door
