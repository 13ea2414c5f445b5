// The printer copy of the caller log: the sysop's printer on its port gets
// each logged line as it is written, when it is ready to take it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/printer.h"

namespace korva::door {

class LogPrinter {
 public:
  explicit LogPrinter(platform::Printer& printer) : printer_(printer) {}

  void setPort(int32_t port) { port_ = port; }
  // Prints `lines` when the printer is ready; a printer that is not is
  // passed over, without waiting for it.
  void print(const std::string& lines);

 private:
  platform::Printer& printer_;
  int32_t port_ = 0;
};

}  // namespace korva::door
