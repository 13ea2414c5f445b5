/*
 * Checks where a caller log line ends up, in the log file, on the printer, in both or in neither,
 * using in-memory files and a fake printer. The log path, the off switch, the port and utility
 * mode are fixed at setUp, while the printer switch comes with each write.
 */
#include "door/io/caller_log_writer.h"

#include <gtest/gtest.h>

#include "support/fake_printer.h"
#include "support/memory_files.h"

namespace korva::door {
namespace {

constexpr const char* kLog = "C:\\PCB\\MAIN\\CALLER1";
constexpr const char* kLine = "      x\r\n";

TEST(CallerLogWriter, EachLineGoesToTheLogAndThePrinterAsTheSettingsSay) {
  const struct {
    const char* name;
    bool utility, off, logThere, printerOn, ready;
    bool logged, printed;
  } cases[] = {
      {"log and printer", false, false, true, true, true, true, true},
      {"printer off", false, false, true, false, true, true, false},
      {"printer not ready", false, false, true, true, false, true, false},
      {"log missing takes the copy", false, false, false, true, true, false, false},
      {"NOCALLER still prints", false, true, true, true, true, false, true},
      {"utility mode", true, false, true, true, true, false, false},
  };
  for (const auto& c : cases) {
    test::MemoryFiles files;
    files.addDirectory("C:\\PCB\\MAIN");
    // A missing log is not created, and its line is not printed either, although the printer is on
    // and ready.
    if (c.logThere) files.addFile(kLog, "");
    test::FakePrinter printer;
    printer.readyPrinters[2] = c.ready;
    CallerLogWriter writer(files, printer);
    writer.setUp(CallerLogSettings{kLog, c.off, 2}, c.utility);
    writer.write(kLine, c.printerOn);
    // The second write shows that lines are appended and do not replace one another.
    writer.write(kLine, c.printerOn);
    const std::string twice = std::string(kLine) + kLine;
    EXPECT_EQ(files.contents(kLog).value_or("") == twice, c.logged) << c.name;
    EXPECT_EQ(printer.printed[2] == twice, c.printed) << c.name;
    EXPECT_EQ(writer.isOpen(), c.logged) << c.name;
    // Closing has to work in the rows where no log was opened, too.
    writer.close();
    EXPECT_EQ(files.openHandleCount(), 0) << c.name;
  }
}

}  // namespace
}  // namespace korva::door
