// The text screen on the sysop's terminal, or on no terminal at all.
#pragma once

#include "platform/display.h"
#include "platform/terminal_render.h"

namespace korva::platform {

class TerminalDisplay : public Display {
 public:
  // `fd` stays the caller's.
  TerminalDisplay(int fd, RenderOptions options, int adapterClass)
      : fd_(fd), options_(options), adapterClass_(adapterClass) {}

  void show(const ScreenCells& screen) override;
  void invalidate() override { repaint_ = true; }
  void restore() override;
  bool attached() const override { return true; }
  int adapterClass() const override { return adapterClass_; }
  void beep() override { send("\a"); }

 private:
  void send(const std::string& bytes);

  int fd_;
  RenderOptions options_;
  int adapterClass_;
  ScreenCells shown_;
  bool repaint_ = true;  // what the terminal showed before us is unknown
};

// No one watches: the screen is kept by its owner only.
class HeadlessDisplay : public Display {
 public:
  void show(const ScreenCells&) override {}
  void invalidate() override {}
  void restore() override {}
  bool attached() const override { return false; }
  int adapterClass() const override { return 7; }
  void beep() override {}
};

}  // namespace korva::platform
