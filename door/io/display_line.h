// One line of a display file on its way to the screen: its bytes, and which
// of them the file itself holds and which a macro put in. Only the file's
// own text is markup: what a value holds (a name or text from the log or the
// database, typed by some caller) is shown as it is, never read again for
// macros, "@X" colour codes, "@MORE@" or "@CLS@".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korva::door {

class DisplayLine {
 public:
  DisplayLine() = default;
  // A line as the file holds it: all of it is the file's own text.
  explicit DisplayLine(std::string fileText);

  const std::string& text() const { return text_; }
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

  // True when the `count` bytes at `pos` are all inside the line and the
  // file's own.
  bool isFileText(size_t pos, size_t count) const;
  // Position of the first `what` at or after `from` whose bytes are all the
  // file's own; npos when there is none.
  size_t findMarkup(std::string_view what, size_t from = 0) const;
  // Replaces `count` bytes at `pos` by `value`, whose bytes count as a
  // value's.
  void replaceWithValue(size_t pos, size_t count, const std::string& value);
  void erase(size_t pos, size_t count);
  // The bytes from `pos` on (up to `count`), keeping what each byte is.
  DisplayLine substr(size_t pos, size_t count = std::string::npos) const;

 private:
  std::string text_;
  std::vector<bool> fromValue_;  // one per byte of text_
};

}  // namespace korva::door
