#include "door/io/line_editor.h"

#include <cstdint>

#include "common/text_ops.h"

namespace korva::door {

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kDelete = 127;  // what most terminals send for their backspace key
constexpr int kEsc = 27;
// An answer may fill the line to column 79: the cursor rests on column 80
// after it, and no terminal wraps before a character is written there.
constexpr int kLineWidth = 80;
// Fewer columns than this left of a prompt are too few to scroll in: the
// answer runs on as it comes.
constexpr int kLeastScrollWidth = 8;
constexpr size_t kUnlimited = SIZE_MAX;

// The columns an answer has on the line, or kUnlimited.
size_t answerWidth(const Field& field, bool boxShown) {
  if (field.column <= 0) return kUnlimited;
  const int width = kLineWidth - (field.column + (boxShown ? 1 : 0));
  return width >= kLeastScrollWidth ? static_cast<size_t>(width) : kUnlimited;
}

}  // namespace

std::string redrawBytes(size_t shownBefore, const std::string& shown) {
  const size_t blanks = shownBefore > shown.size() ? shownBefore - shown.size() : 0;
  return std::string(shownBefore, '\b') + shown + std::string(blanks, ' ') +
         std::string(blanks, '\b');
}

LineEditor::LineEditor(const Field& field, bool boxShown)
    : field_(field), width_(answerWidth(field, boxShown)) {}

bool LineEditor::accepts(int key) const {
  if (key < 32 || static_cast<int>(text_.size()) >= field_.maxLength) return false;
  if (!field_.firstChars.empty() && text_.empty()) {
    return field_.firstChars.find(upperChar(static_cast<char>(key))) != std::string::npos;
  }
  return true;
}

std::string LineEditor::shown() const {
  std::string part = text_.substr(from_);
  if (field_.password) part.assign(part.size(), '.');
  return from_ > 0 ? "<" + part : part;
}

LineEdit LineEditor::key(int key) {
  LineEdit edit;
  if (key == kEnter) {
    edit.enter = true;
    return edit;
  }
  edit.shownBefore = shownSize(text_.size());
  if (key == kBackspace || key == kDelete) {
    if (text_.empty()) return edit;
    text_.pop_back();
    // Taking back the last character in sight brings back as much of the
    // answer as fits.
    if (from_ > 0 && text_.size() <= from_) {
      from_ = text_.size() <= width_ ? 0 : text_.size() - (width_ / 2 - 1);
      edit.redrawn = true;
      edit.shown = shown();
    } else {
      edit.erased = 1;
    }
  } else if (key == kEsc) {
    if (from_ > 0) {
      text_.clear();
      from_ = 0;
      edit.redrawn = true;
    } else {
      edit.erased = static_cast<int>(text_.size());
      text_.clear();
    }
  } else if (accepts(key)) {
    text_ += static_cast<char>(key);
    if (shownSize(text_.size()) > width_) {
      from_ = text_.size() - (width_ / 2 - 1);
      edit.redrawn = true;
      edit.shown = shown();
    } else {
      edit.echo = field_.password ? '.' : static_cast<char>(key);
    }
  }
  return edit;
}

std::string LineEditor::answer() const { return field_.keepCase ? text_ : upperCase(text_); }

}  // namespace korva::door
