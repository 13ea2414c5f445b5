/*
 * Reads opposite corners of a new screen; rows and columns count from 1.
 */
#include "platform/screen_cells.h"

#include <gtest/gtest.h>

namespace korva::platform {
namespace {

TEST(ScreenCells, StartsBlankInAttributeSeven) {
  ScreenCells screen;
  EXPECT_EQ(screen.at(25, 80).ch, ' ');
  EXPECT_EQ(screen.at(1, 1).attr, 0x07);
}

}  // namespace
}  // namespace korva::platform
