// The host's main configuration file (PCBOARD.DAT): text lines numbered from
// 1, ended by CR LF as the host writes them or by LF as Linux editors do
// (common/text_lines.h: text after the last line end is no line). Of its
// lines the programs read:
//    30 the caller log (the node number is appended above node 0)
//    31 the conference file, without its ".@@@"
//    33 the file-security list
//    52 the port, 57 no flow control
//    81 subscriptions applied, 89 the keyboard time-out in minutes
//    91 the node number, 94 the board's name
//    96 the default file extension
//   108 the highest conference number
//   110 and 111 the input colour (ANSI code 30-37, bright)
//   119 the printer port
//   158 and 159 the IRQ and base address of COM3 and up
//   203 the slow drives
// Each program takes the lines it uses and its own rules for their values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korva {

enum HostConfigLine : int {
  kCallerLogLine = 30,
  kConferenceFileLine = 31,
  kFileSecurityLine = 33,
  kPortLine = 52,
  kNoFlowControlLine = 57,
  kSubscriptionLine = 81,
  kKeyboardTimeoutLine = 89,
  kNodeNumberLine = 91,
  kBoardNameLine = 94,
  kDefaultExtensionLine = 96,
  kHighestConferenceLine = 108,
  kInputColorLine = 110,
  kInputBrightLine = 111,
  kPrinterPortLine = 119,
  kHighPortIrqLine = 158,
  kHighPortBaseLine = 159,
  kSlowDrivesLine = 203,
};

// The lines of the file's bytes up to line `lastLine`, kept as copies.
class HostConfigLines {
 public:
  explicit HostConfigLines(std::string_view bytes, int lastLine = kSlowDrivesLine);
  // How many lines were read: the file has lines 1 to count().
  int count() const { return static_cast<int>(lines_.size()); }
  // Line `number` as the file holds it; "" for a line the file does not have.
  std::string line(int number) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace korva
