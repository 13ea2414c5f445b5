// The local screen and keyboard as the program holds them, wherever they are
// at the moment: each forwards to the one in use, which the platform may
// change while the program runs (the terminal it started on is given up to
// a caller).
#pragma once

#include "platform/display.h"
#include "platform/keyboard.h"

namespace korva::platform {

class DisplaySwitch : public Display {
 public:
  explicit DisplaySwitch(Display& first) : current_(&first) {}
  void use(Display& display) { current_ = &display; }

  void show(const ScreenCells& screen) override { current_->show(screen); }
  void invalidate() override { current_->invalidate(); }
  void restore() override { current_->restore(); }
  bool attached() const override { return current_->attached(); }
  int adapterClass() const override { return current_->adapterClass(); }
  void beep() override { current_->beep(); }

 private:
  Display* current_;
};

class KeyboardSwitch : public Keyboard {
 public:
  explicit KeyboardSwitch(Keyboard& first) : current_(&first) {}
  void use(Keyboard& keyboard) { current_ = &keyboard; }

  int readKey() override { return current_->readKey(); }
  void flush() override { current_->flush(); }
  bool ended() override { return current_->ended(); }

 private:
  Keyboard* current_;
};

}  // namespace korva::platform
