#include "common/device_services.h"

#include <gtest/gtest.h>

#include "support/fake_printer.h"

namespace korva {
namespace {

// Refuses every other attempt, like a printer that is busy now and then.
class HiccupPrinter : public test::FakePrinter {
 public:
  bool printChar(int printer, char ch) override {
    if (++calls % 2 == 1) return false;
    return FakePrinter::printChar(printer, ch);
  }
  int calls = 0;
};

TEST(DeviceServices, PrinterReady) {
  test::FakePrinter printer;
  EXPECT_EQ(printerReady(printer, 1), -1);
  EXPECT_EQ(printerReady(printer, 2), 0);
  printer.readyPrinters[1] = false;
  EXPECT_EQ(printerReady(printer, 1), 0);
}

TEST(DeviceServices, EachCharacterGetsASecondTry) {
  HiccupPrinter printer;
  printText(printer, 1, "LOG");
  EXPECT_EQ(printer.printed[1], "LOG");
  EXPECT_EQ(printer.calls, 6);
}

TEST(DeviceServices, StopsAtTheFirstCharacterThatFailsTwice) {
  test::FakePrinter printer;
  printer.paperLeft[1] = 2;
  printText(printer, 1, "ABCDE");
  EXPECT_EQ(printer.printed[1], "AB");
  EXPECT_EQ(printer.attempts, 4);  // A, B, then C twice
}

}  // namespace
}  // namespace korva
