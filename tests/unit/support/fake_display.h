// A display that keeps the last screen shown and counts what was asked of it.
#pragma once

#include "platform/display.h"

namespace korva::test {

class FakeDisplay : public platform::Display {
 public:
  void show(const platform::ScreenCells& screen) override {
    shown = screen;
    ++shows;
  }
  void invalidate() override { ++invalidations; }
  void restore() override { restored = true; }
  bool attached() const override { return isAttached; }
  int adapterClass() const override { return adapter; }
  void beep() override { ++beeps; }

  platform::ScreenCells shown;
  int shows = 0;
  int invalidations = 0;
  int beeps = 0;
  bool restored = false;
  bool isAttached = true;
  int adapter = 7;
};

}  // namespace korva::test
