/*
 * Wraps the platform printer; short-circuiting means a character is sent again only after its
 * first try fails.
 */
#include "common/device_services.h"

namespace korva {

int printerReady(platform::Printer& printer, int n) { return printer.ready(n) ? -1 : 0; }

void printText(platform::Printer& printer, int n, const std::string& text) {
  for (char ch : text) {
    if (!printer.printChar(n, ch) && !printer.printChar(n, ch)) return;
  }
}

}  // namespace korva
