/*
 * Supplies a console that ignores the notice of a caller, one instance shared throughout.
 */
#include "platform/console.h"

namespace korva::platform {
namespace {

class NoCallerConsole : public Console {
 public:
  void callerOnStandardIo() override {}
};

}  // namespace

Console& Console::none() {
  static NoCallerConsole console;
  return console;
}

}  // namespace korva::platform
