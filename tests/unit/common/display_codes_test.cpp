/*
 * Checks startsDisplayCode against a table: a code counts only at the very start and in upper
 * case, @X counts with nothing after it, and a word such as @CLS needs its closing @.
 */
#include "common/display_codes.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(DisplayCodes, WhatTheDoorActsOn) {
  const struct {
    const char* text;
    bool code;
  } cases[] = {
      {"@X4F", true},       {"@X", true},         {"@CLS@ NASTY", true},
      {"@MORE@", true},     {"@FILENAME@", true}, {"@FILENAMEKV@", true},
      {"@NUMBER@ 1", true}, {"@DL.ZIP", false},   {"@CLS", false},
      {"@UPDT01@", false},  {"@x4f", false},      {"X@CLS@", false},
      {"@", false},         {"", false},          {"@cls@", false},
  };
  for (const auto& c : cases) EXPECT_EQ(startsDisplayCode(c.text), c.code) << c.text;
}

}  // namespace
}  // namespace korva
