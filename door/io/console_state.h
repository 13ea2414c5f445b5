// The local console's state: session clock, status lines, sysop help line,
// multitasker and caller log.
#pragma once

#include <cstdint>
#include <string>

namespace korva::door {

struct ConsoleState {
  int32_t nowSeconds = 0;
  int32_t sessionStartSeconds = 0;
  std::string minutesLeftText;
  std::string shownMinutesText;
  bool helpLineShown = false;
  int32_t helpLineExpiry = 0;
  uint8_t statusHighlight = 0x07;
  bool multitaskerPresent = false;
  bool callerLogOpen = false;
  int callerLogHandle = -1;
  bool breakKeysHooked = false;
};

}  // namespace korva::door
