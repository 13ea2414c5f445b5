/*
 * Drives the line editor key by key and checks both what it answers and what the caller sees. The
 * editor only reports each key's effect as a LineEdit, so a small model of the terminal line here
 * applies those edits and gives the visible text. Plain editing, scrolling of long answers, single
 * edits and the redraw bytes are tested in turn.
 */
#include "door/io/line_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace korva::door {
namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kDelete = 127;
constexpr int kEsc = 27;

// The caller's line after `keys`: each edit applied as the terminal sends
// it, "\b" moving back over the line.
struct Typed {
  std::string answer;
  std::string line;  // what the line shows after the field's start
  bool entered = false;
};

// Keys go through the editor until it reports Enter or they run out, so a case without Enter shows
// the line in the middle of typing.
Typed type(const Field& field, const std::string& keys, bool boxShown = false) {
  LineEditor editor(field, boxShown);
  Typed typed;
  size_t cursor = 0;
  const auto put = [&](const std::string& bytes) {
    for (char ch : bytes) {
      if (ch == '\b') {
        --cursor;
        continue;
      }
      // A character overwrites the one under the cursor and lengthens the line only at its end, as
      // on a screen.
      if (cursor < typed.line.size()) {
        typed.line[cursor] = ch;
      } else {
        typed.line += ch;
      }
      ++cursor;
    }
  };
  // Reading the keys as unsigned keeps codes above 127 from turning negative.
  for (unsigned char key : keys) {
    const LineEdit edit = editor.key(key);
    if (edit.enter) {
      typed.entered = true;
      break;
    }
    // The order within one edit matters: the redraw moves the view first, then erasures and the
    // echo act on the new view.
    if (edit.redrawn) put(redrawBytes(edit.shownBefore, edit.shown));
    // An erasure leaves a blank in the model's line, so trailing blanks are dropped before the
    // comparison.
    for (int i = 0; i < edit.erased; ++i) put(kEraseBytes);
    if (edit.echo != 0) put(std::string(1, edit.echo));
  }
  while (!typed.line.empty() && typed.line.back() == ' ') typed.line.pop_back();
  typed.answer = editor.answer();
  return typed;
}

Field fieldOf(int maxLength, const std::string& firstChars = "") {
  Field field;
  field.maxLength = maxLength;
  field.firstChars = firstChars;
  return field;
}

// Control keys are given by number because in a literal such as "\x08c" the c would be read as one
// more hexadecimal digit.
std::string keysOf(std::initializer_list<int> keys) {
  std::string text;
  for (int key : keys) text += static_cast<char>(key);
  return text;
}

TEST(LineEditor, KeysMakeTheAnswerAndTheLine) {
  Field upper = fieldOf(12);
  Field keep = fieldOf(12);
  keep.keepCase = true;
  Field pass = fieldOf(8);
  pass.password = true;
  // Only the first character is checked against the list: of "xyes" the x is refused, y is
  // accepted, e follows although it is not listed, and s exceeds the length of 2.
  Field ynh = fieldOf(2, "YHN");
  const struct {
    const char* name;
    Field field;
    std::string keys;
    const char* answer;
    const char* line;
  } cases[] = {
      {"upper-cased", upper, "file.zip\r", "FILE.ZIP", "file.zip"},
      {"case kept", keep, "File.Zip\r", "File.Zip", "File.Zip"},
      {"to the field's length", fieldOf(3), "abcdef\r", "ABC", "abc"},
      {"backspace", upper, "abx" + keysOf({kBackspace}) + "c\r", "ABC", "abc"},
      {"delete", upper, "ab" + keysOf({kDelete, kDelete, kDelete}) + "z\r", "Z", "z"},
      {"escape", upper, "abc" + keysOf({kEsc}) + "d\r", "D", "d"},
      {"password dots", pass, "secret\r", "SECRET", "......"},
      {"first characters", ynh, "xyes\r", "YE", "ye"},
      {"first characters in any case", ynh, "n\r", "N", "n"},
      {"control keys do nothing", upper, keysOf({1, 2, 9, 'a'}) + "\r", "A", "a"},
      {"keys after Enter are not read", upper, "a\rb", "A", "a"},
  };
  for (const auto& c : cases) {
    const Typed typed = type(c.field, c.keys);
    EXPECT_EQ(typed.answer, c.answer) << c.name;
    EXPECT_EQ(typed.line, c.line) << c.name;
    EXPECT_TRUE(typed.entered) << c.name;
  }
}

// A field at column 60 has 20 columns; the view moves by half of them.
TEST(LineEditor, ALongAnswerScrollsWithinTheLine) {
  Field field = fieldOf(60);
  // Columns 60 to 79 hold 20 letters. The 21st moves the view, which then shows "<" and the last
  // nine letters, ten columns in all. Nine backspaces leave 12 letters; the last of them removes
  // the only letter still visible after the "<", so the view returns to the start.
  field.column = 60;
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  const struct {
    const char* name;
    std::string keys;
    const char* answer;
    const char* line;
  } cases[] = {
      {"fits", letters.substr(0, 20), "ABCDEFGHIJKLMNOPQRST", "abcdefghijklmnopqrst"},
      {"one past the width", letters.substr(0, 21), "ABCDEFGHIJKLMNOPQRSTU", "<mnopqrstu"},
      {"typed on after the move", letters, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "<mnopqrstuvwxyz"},
      {"back to the start", letters.substr(0, 21) + std::string(9, kBackspace), "ABCDEFGHIJKL",
       "abcdefghijkl"},
      {"escape from a moved view", letters + keysOf({kEsc}) + "q", "Q", "q"},
  };
  for (const auto& c : cases) {
    const Typed typed = type(field, c.keys);
    EXPECT_EQ(typed.answer, c.answer) << c.name;
    EXPECT_EQ(typed.line, c.line) << c.name;
  }
  // The brackets take a column; too few columns left run the answer on.
  EXPECT_EQ(type(field, letters.substr(0, 20), true).line, "<mnopqrst");
  // From column 75 only five columns are left, too few to scroll in, so all 12 letters are echoed
  // one after another.
  Field narrow = fieldOf(20);
  narrow.column = 75;
  EXPECT_EQ(type(narrow, letters.substr(0, 12)).line, "abcdefghijkl");
}

TEST(LineEditor, EachKeyTellsWhatChangesOnTheLine) {
  LineEditor editor(fieldOf(4), false);
  EXPECT_EQ(editor.key('a').echo, 'a');
  // Code 14 is a control key without a meaning here, so every part of its edit must be empty.
  LineEdit none = editor.key(kEnter + 1);
  EXPECT_FALSE(none.redrawn || none.erased > 0 || none.echo != 0 || none.enter);
  editor.key('b');
  EXPECT_EQ(editor.key(kBackspace).erased, 1);
  // The b is already gone, so Escape has just the a to erase.
  EXPECT_EQ(editor.key(kEsc).erased, 1);
  EXPECT_EQ(editor.key(kBackspace).erased, 0);  // nothing left to take back
  EXPECT_TRUE(editor.key(kEnter).enter);
  EXPECT_EQ(editor.answer(), "");
}

TEST(LineEditor, ARedrawBlanksWhatIsLeftOfTheOldPart) {
  // Three steps back, two characters written, then one blank over the third old column and a step
  // back onto it.
  EXPECT_EQ(redrawBytes(3, "<x"), "\b\b\b<x \b");
  EXPECT_EQ(redrawBytes(2, "<xy"), "\b\b<xy");
  EXPECT_EQ(redrawBytes(0, ""), "");
}

}  // namespace
}  // namespace korva::door
