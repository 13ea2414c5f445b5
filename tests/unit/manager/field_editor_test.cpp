/*
 * Drives the one-line field editor with scripted keys and a simulated clock, and checks the text,
 * the ending key, the beeps and the screen. Keys are queued first, or pressed by a waiter callback
 * at a set time, because editField waits inside the call. The length of the starting text is the
 * width of the field, and the text comes back without its trailing blanks. Two paths take no key:
 * without a terminal the run ends, and under /EVENT the starting text comes back with Esc.
 */
#include "manager/field_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "manager/keys.h"
#include "manager/manager_fixture.h"
#include "manager/manager_run.h"

namespace korva::manager {
namespace {

class FieldEditor : public test::ManagerTest {};

TEST_F(FieldEditor, Keys) {
  // A negative code lies outside the character range 32 to 254, so the editor must beep for it.
  const int F1 = -59;
  // Two cases traced: in insert mode, x before ABC gives XABC, cut to the width of 3 as XAB. Right
  // twice in ABC puts the cursor on C; Backspace removes B and leaves AC and a blank, then z
  // overwrites C, so AZ comes back.
  const struct {
    const char* what;
    std::string start;
    bool upper;
    std::vector<int> keys;
    std::string text;
    int endKey;
    int beeps;
  } cases[] = {
      {"typing overwrites from the start",
       "ABC  ",
       true,
       {'x', 'y', kKeyEnter},
       "XYC",
       kKeyEnter,
       0},
      {"no upper-casing without the flag",
       "     ",
       false,
       {'a', 'B', kKeyEnter},
       "aB",
       kKeyEnter,
       0},
      {"insert shifts right and cuts to the width",
       "ABC",
       true,
       {kKeyInsert, 'x', kKeyEnter},
       "XAB",
       kKeyEnter,
       0},
      {"insert toggles back to overwrite",
       "ABC",
       true,
       {kKeyInsert, kKeyInsert, 'x', kKeyEnter},
       "XBC",
       kKeyEnter,
       0},
      {"end goes behind the last non-blank",
       "AB   ",
       true,
       {kKeyEnd, 'c', kKeyEnter},
       "ABC",
       kKeyEnter,
       0},
      {"end of a full field is its last column",
       "ABC",
       true,
       {kKeyEnd, 'z', kKeyEnter},
       "ABZ",
       kKeyEnter,
       0},
      {"right stops at the last column",
       "AB",
       true,
       {kKeyRight, kKeyRight, kKeyRight, 'z', kKeyEnter},
       "AZ",
       kKeyEnter,
       0},
      {"typing in the last column stays there",
       "AB",
       true,
       {kKeyEnd, 'x', 'y', kKeyEnter},
       "AY",
       kKeyEnter,
       0},
      {"left stops at the first column",
       "AB",
       true,
       {kKeyLeft, 'z', kKeyEnter},
       "ZB",
       kKeyEnter,
       0},
      {"home returns to the start",
       "ABC",
       true,
       {kKeyRight, kKeyRight, kKeyHome, 'z', kKeyEnter},
       "ZBC",
       kKeyEnter,
       0},
      {"backspace deletes left and keeps the width",
       "ABC",
       true,
       {kKeyRight, kKeyRight, kKeyBackspace, 'z', kKeyEnter},
       "AZ",
       kKeyEnter,
       0},
      {"backspace at the start does nothing",
       "ABC",
       true,
       {kKeyBackspace, kKeyEnter},
       "ABC",
       kKeyEnter,
       0},
      {"delete removes under the cursor", "ABC", true, {kKeyDelete, kKeyEnter}, "BC", kKeyEnter, 0},
      {"delete keeps the width for later typing",
       "ABC",
       true,
       {kKeyDelete, kKeyEnd, 'd', kKeyEnter},
       "BCD",
       kKeyEnter,
       0},
      {"esc ends with the text as edited",
       "12-31-79",
       true,
       {'0', '1', kKeyEsc},
       "01-31-79",
       kKeyEsc,
       0},
      {"other keys beep", "AB", true, {F1, 7, 255, kKeyEnter}, "AB", kKeyEnter, 3},
      {"codes 32 to 254 are characters", "AB", true, {254, ' ', kKeyEnter}, "\xFE", kKeyEnter, 0},
      {"an empty field takes no characters", "", true, {'a', kKeyEnter}, "", kKeyEnter, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int key : c.keys) tp.keyboard.press(key);
    // The display's count runs on from case to case, so the difference is what is checked.
    const int beepsBefore = display.beeps;
    const FieldResult r = *editField(manager, c.start, c.upper, 27, 112, 17, 55);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.key, c.endKey);
    EXPECT_EQ(display.beeps - beepsBefore, c.beeps);
    EXPECT_TRUE(tp.keyboard.keys.empty());
  }
}

TEST_F(FieldEditor, ShowsTheFieldWhileEditingAndAtTheEnd) {
  // Must be registered before editField is called, as this callback presses the Enter that ends
  // the call.
  tp.waiter.at(1000, [&] {
    // While waiting for the second key: edit attribute, cursor after "X".
    EXPECT_EQ(screenText(17, 55, 4), "XBC ");
    // Column 58 is the field's last and still blank, so the edit colour is seen to reach the full
    // width of 4.
    EXPECT_EQ(attrAt(17, 58), 112);
    EXPECT_EQ(display.shown.cursorCol, 56);
    EXPECT_TRUE(display.shown.cursorVisible);
    tp.keyboard.press(kKeyEnter);
  });
  tp.keyboard.press('x');
  const FieldResult r = *editField(manager, "ABC ", true, 27, 112, 17, 55);
  EXPECT_EQ(r.text, "XBC");
  EXPECT_EQ(screenText(17, 55, 4), "XBC ");
  EXPECT_EQ(attrAt(17, 58), 27);
  EXPECT_FALSE(display.shown.cursorVisible);
}

TEST_F(FieldEditor, ThreeMinutesWithoutAKeyIsEsc) {
  // 179 seconds is one short of the limit. Counted from the start, the wait would end at 180
  // seconds; counted from this key it ends at 359.
  tp.waiter.at(179'000, [&] { tp.keyboard.press('q'); });
  const int64_t start = tp.clock.monotonicMs();
  const FieldResult r = *editField(manager, "A", true, 27, 112, 6, 44);
  EXPECT_EQ(r.key, kKeyEsc);
  EXPECT_EQ(r.text, "Q");
  // The time limit counts from the last key.
  EXPECT_EQ(tp.clock.monotonicMs() - start, 179'000 + 180'000);
}

TEST_F(FieldEditor, WithoutATerminalTheRunEndsAtOnceAskingForEvent) {
  display.isAttached = false;
  tp.keyboard.type("12-31-99\r");
  const int64_t start = tp.clock.monotonicMs();
  // The call ends the run instead of returning, so exitStatus is needed to get the status. The
  // queued keys must not be taken as an answer.
  EXPECT_EQ(exitStatus([&] { return editField(manager, "01-01-94", true, 27, 112, 17, 55); }),
            kExitUsage);
  EXPECT_EQ(tp.clock.monotonicMs(), start);
  EXPECT_EQ(tp.system.failures,
            std::vector<std::string>{"kvdbm: No terminal to answer questions: use /EVENT"});
}

TEST_F(FieldEditor, UnderEventNothingIsAsked) {
  manager.switches.event = true;
  tp.keyboard.type("12-31-99\r");
  const int64_t start = tp.clock.monotonicMs();
  const FieldResult r = *editField(manager, "01-01-94", true, 27, 112, 17, 55);
  EXPECT_EQ(r.key, kKeyEsc);
  EXPECT_EQ(r.text, "01-01-94");
  EXPECT_EQ(tp.clock.monotonicMs(), start);
}

TEST_F(FieldEditor, CtrlCGivesUpAsEsc) {
  // Code 3 is below 32, yet it ends the edit instead of beeping; the 12 already typed over 01
  // stays in the text.
  tp.keyboard.type("12\x03");
  const FieldResult r = *editField(manager, "01-01-94", true, 27, 112, 17, 55);
  EXPECT_EQ(r.key, kKeyEsc);
  EXPECT_EQ(r.text, "12-01-94");
}

TEST_F(FieldEditor, YesNoQuestionsUseAOneCharacterField) {
  manager.palette = kColourPalette;
  tp.keyboard.type("y\r");
  FieldResult r = *askYesNo(manager, 6, 44);
  EXPECT_EQ(r.text, "Y");
  EXPECT_EQ(screenText(6, 44, 2), "Y ");
  EXPECT_EQ(attrAt(6, 44), 27);
  tp.keyboard.type("n\x1B");
  // Esc gives an empty answer even though n was typed, where editField itself would keep the text.
  EXPECT_EQ(askYesNo(manager, 6, 44)->text, "");
}

}  // namespace
}  // namespace korva::manager
