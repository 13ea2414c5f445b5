/*
 * Follows the lines written to the caller log and copied to the printer. The fixture's setup is
 * changed first and takes effect with takeSetup; after that each log call goes to the log, the
 * printer, both or neither.
 */
#include <gtest/gtest.h>

#include "door/io/console_fixture.h"

namespace korva::door {
namespace {

using CallerLogTest = ConsoleTest;

// After the six blanks the text is padded or cut to 56 characters. "Profiled KORVA22.ZIP" has 20,
// so 36 blanks follow; of the 70 y's 56 remain. Lines are added behind what the log already holds.
TEST_F(CallerLogTest, LogLinesAreSixBlanksAndSixtyTwoCharacters) {
  tp.files.addFile(kCallerLog, "old\r\n");
  setup.flags.printerOn = true;
  takeSetup();
  terminal.log("Profiled KORVA22.ZIP");
  terminal.log(std::string(70, 'y'));
  const std::string first = "      Profiled KORVA22.ZIP" + std::string(36, ' ') + "\r\n";
  const std::string second = "      " + std::string(56, 'y') + "\r\n";
  EXPECT_EQ(tp.files.contents(kCallerLog), "old\r\n" + first + second);
  EXPECT_EQ(tp.printer.printed[1], first + second);
  EXPECT_TRUE(terminal.callerLogOpen());
  terminal.closeCallerLog();
  EXPECT_FALSE(terminal.callerLogOpen());
  EXPECT_EQ(tp.files.openHandleCount(), 0);
}

TEST_F(CallerLogTest, LogLineWhereLogOrPrinterIsMissing) {
  setup.flags.printerOn = true;
  takeSetup();
  terminal.log("x");  // no log file: neither log nor printer
  EXPECT_EQ(tp.printer.printed[1], "");

  // A log that is switched off still lets the line go to the printer, while one that is on but has
  // no file stops both.
  setup.log.off = true;
  takeSetup();
  terminal.log("x");
  EXPECT_EQ(tp.printer.printed[1], "      x" + std::string(55, ' ') + "\r\n");
  EXPECT_FALSE(tp.files.exists(kCallerLog));

  tp.printer.readyPrinters[1] = false;
  terminal.log("x");
  // Still the 64 bytes from before (6 + 56 + CR LF): a printer that is not ready gets nothing
  // more.
  EXPECT_EQ(tp.printer.printed[1].size(), 64u);

  tp.files.addFile(kCallerLog, "");
  setup.log.off = false;
  // Utility mode leaves the log empty even though the file exists and logging is on.
  setup.line.utilityMode = true;
  takeSetup();
  terminal.log("x");
  EXPECT_EQ(tp.files.contents(kCallerLog), "");
}

}  // namespace
}  // namespace korva::door
