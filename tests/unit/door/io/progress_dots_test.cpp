/*
 * Checks the rhythm of the progress dots, when gathered steps should be sent, and the mark for a
 * step that was not drawn. The caller passes in the time and the number of gathered bytes, so no
 * clock is needed.
 */
#include "door/io/progress_dots.h"

#include <gtest/gtest.h>

#include <string>

namespace korva::door {
namespace {

// The steps as dots and takebacks: "." and "-".
std::string steps(ProgressDots& dots, int count) {
  std::string shown;
  for (int i = 0; i < count; ++i) shown += dots.step() == ProgressDots::Step::kDot ? '.' : '-';
  return shown;
}

TEST(ProgressDots, FourDotsGrowAndShrinkAgainAndRestartWithADot) {
  ProgressDots dots;
  // One round is eight steps, four dots and four takebacks; 20 steps make two and a half rounds.
  EXPECT_EQ(steps(dots, 20), "....----....----....");
  dots.restart();
  EXPECT_EQ(steps(dots, 6), "....--");
  dots.restart();  // midway through taking back: the count starts anew
  EXPECT_EQ(steps(dots, 9), "....----.");
}

TEST(ProgressDots, GatheredStepsAreDueAfterFiftyMillisecondsOrFourKilobytes) {
  const struct {
    int64_t nowMs;
    size_t bytes;
    bool due;
  } cases[] = {
      {1049, 10, false},  {1050, 10, true}, {1000, 4095, false},
      {1000, 4096, true}, {1000, 0, false},
  };
  for (const auto& c : cases) {
    ProgressDots dots;
    // Both limits are inclusive: 49 ms is too early and 50 is due, and 4096 bytes are due at once.
    dots.sent(1000);
    EXPECT_EQ(dots.due(c.nowMs, c.bytes), c.due) << c.nowMs << " " << c.bytes;
  }
}

TEST(ProgressDots, AnUndrawnStepIsToldOnce) {
  ProgressDots dots;
  EXPECT_FALSE(dots.takeUndrawn());
  dots.markUndrawn();
  dots.markUndrawn();
  EXPECT_TRUE(dots.undrawn());
  EXPECT_TRUE(dots.takeUndrawn());
  EXPECT_FALSE(dots.undrawn());
  EXPECT_FALSE(dots.takeUndrawn());
}

}  // namespace
}  // namespace korva::door
