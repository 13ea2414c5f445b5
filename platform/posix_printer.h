// LPTn as the device or file the sysop names in KORVA_LPTn (KORVA_LPT1 =
// /dev/usb/lp0, or a file that collects the copy). A printer is ready when
// its device or file can be opened for appending; a file is created.
#pragma once

#include <map>

#include "platform/dos_path_map.h"
#include "platform/printer.h"

namespace korva::platform {

class PosixPrinter : public Printer {
 public:
  explicit PosixPrinter(EnvLookup getEnv) : getEnv_(std::move(getEnv)) {}
  ~PosixPrinter() override;

  bool ready(int printer) override;
  bool printChar(int printer, char ch) override;

 private:
  int descriptor(int printer);

  EnvLookup getEnv_;
  std::map<int, int> fds_;
};

}  // namespace korva::platform
