// The LPTn printers. Printer numbers are 1-based.
#pragma once

namespace korva::platform {

class Printer {
 public:
  virtual ~Printer() = default;
  // The printer is selected and takes characters.
  virtual bool ready(int printer) = 0;
  // Prints one byte; false when it was not taken.
  virtual bool printChar(int printer, char ch) = 0;
};

}  // namespace korva::platform
