/*
 * Asks for readiness once per call, then prints character by character.
 */
#include "door/io/log_printer.h"

namespace korva::door {

void LogPrinter::print(const std::string& lines) {
  if (!printer_.ready(port_)) return;
  for (char ch : lines) printer_.printChar(port_, ch);
}

}  // namespace korva::door
