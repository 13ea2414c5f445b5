// The printer services of the services layer, over the platform's Printer.
#pragma once

#include <string>

#include "platform/printer.h"

namespace korva {

// -1 when printer `n` (1-based) is ready, else 0.
int printerReady(platform::Printer& printer, int n);
// Prints each character, trying each up to twice; stops at the first one
// that fails twice.
void printText(platform::Printer& printer, int n, const std::string& text);

}  // namespace korva
