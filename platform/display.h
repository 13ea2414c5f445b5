// Where the 80 x 25 text screen is shown: the sysop's terminal, or nowhere.
#pragma once

#include "platform/screen_cells.h"

namespace korva::platform {

class Display {
 public:
  virtual ~Display() = default;
  // Makes the sysop's view match `screen`; sends only what changed since the
  // last call.
  virtual void show(const ScreenCells& screen) = 0;
  // Forgets what the terminal shows, so the next show() repaints everything.
  virtual void invalidate() = 0;
  // Leaves the terminal as it was found (cursor shown, colours reset).
  virtual void restore() = 0;
  // True when a person can see the output (a terminal is attached).
  virtual bool attached() const = 0;
  // 1 for a monochrome or dumb terminal, else a colour adapter class (7).
  virtual int adapterClass() const = 0;
  // The local speaker.
  virtual void beep() = 0;
};

}  // namespace korva::platform
