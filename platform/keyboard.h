// The sysop's local keyboard in the BIOS model: a key is its ASCII code, or
// the negated scan code when the ASCII code is 0 (F3 = -61, Alt-H = -35).
#pragma once

namespace korva::platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Does not wait: 0 when no key is waiting.
  virtual int readKey() = 0;
  // Throws away every key typed so far.
  virtual void flush() = 0;
  // True once no key can come any more: there is no keyboard, or the last
  // read found its terminal gone, and every key typed has been taken.
  virtual bool ended() = 0;
};

}  // namespace korva::platform
