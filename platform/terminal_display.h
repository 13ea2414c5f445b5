// The text screen on the sysop's terminal, or on no terminal at all.
#pragma once

#include "platform/display.h"
#include "platform/terminal_render.h"
#include "platform/terminal_size.h"

namespace korva::platform {

// Drawn within the terminal's size as it reports it (80 x 25 when it reports
// none). When its window is resized the terminal is cleared and the screen
// drawn again, at the next show() or followResize(), whichever comes first.
// SIGWINCH reaches only the terminal's foreground processes, and a console
// named by KORVA_CONSOLE (a tmux pane running `sleep infinity`) is not the
// program's: followResize also asks the terminal its size.
class TerminalDisplay : public Display {
 public:
  // `fd` stays the caller's.
  TerminalDisplay(int fd, RenderOptions options, int adapterClass);

  void show(const ScreenCells& screen) override;
  // Draws the screen again if the window was resized since it was drawn
  // (signalled, or a size other than the one drawn for); for the waits,
  // where no show() may come for a long time.
  void followResize();
  void invalidate() override { repaint_ = true; }
  void restore() override;
  bool attached() const override { return true; }
  int adapterClass() const override { return adapterClass_; }
  void beep() override { send("\a"); }

 private:
  void send(const std::string& bytes);
  // True when the window was resized (SIGWINCH came, or with `askSize` the
  // terminal reports another size): the size is taken afresh and the
  // terminal cleared, to be drawn whole.
  bool takeResize(bool askSize);

  int fd_;
  TerminalSize reported_;  // what the terminal said its size was, last asked
  RenderOptions options_;
  int adapterClass_;
  ScreenCells shown_;
  bool repaint_ = true;  // what the terminal showed before us is unknown
  ResizeSignal resizes_;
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
