// The sysop's keyboard: the console terminal in raw mode, its bytes decoded
// into BIOS keys. Ctrl-C, Ctrl-S and Ctrl-Z are plain bytes (no signal keys,
// no flow control), which is what the break-key hooks amount to here. The
// terminal's settings are put back when the keyboard goes. Like the BIOS
// keyboard buffer it holds a bounded number of keys; the rest wait in the
// terminal until they are taken.
#pragma once

#include <termios.h>

#include "platform/clock.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/link_utf8.h"
#include "platform/posix_waiter.h"

namespace korva::platform {

class PosixKeyboard : public Keyboard {
 public:
  // `fd` stays the caller's. With `utf8` the terminal's UTF-8 characters
  // become CP437 bytes.
  PosixKeyboard(int fd, bool utf8, Clock& clock, PosixWaiter& waiter);
  ~PosixKeyboard() override;
  PosixKeyboard(const PosixKeyboard&) = delete;
  PosixKeyboard& operator=(const PosixKeyboard&) = delete;

  int readKey() override;
  void flush() override;
  bool ended() override;

 private:
  void pump();

  int fd_;
  bool utf8_;
  Clock& clock_;
  PosixWaiter& waiter_;
  KeyDecoder decoder_;
  Utf8Decoder utf8Decoder_;
  termios saved_{};
  bool restore_ = false;
};

}  // namespace korva::platform
