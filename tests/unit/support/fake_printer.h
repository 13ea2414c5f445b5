// Printers that collect what they print; one can run out of paper.
#pragma once

#include <map>
#include <string>

#include "platform/printer.h"

namespace korva::test {

class FakePrinter : public platform::Printer {
 public:
  bool ready(int printer) override {
    auto it = readyPrinters.find(printer);
    return it != readyPrinters.end() && it->second && acceptsMore(printer);
  }
  bool printChar(int printer, char ch) override {
    ++attempts;
    if (!ready(printer)) return false;
    printed[printer] += ch;
    return true;
  }

  bool acceptsMore(int printer) const {
    auto limit = paperLeft.find(printer);
    auto done = printed.find(printer);
    const size_t used = done == printed.end() ? 0 : done->second.size();
    return limit == paperLeft.end() || used < limit->second;
  }

  std::map<int, bool> readyPrinters{{1, true}};
  std::map<int, size_t> paperLeft;  // characters a printer takes before it runs out
  std::map<int, std::string> printed;
  int attempts = 0;
};

}  // namespace korva::test
