// Finding a fixed text in large byte buffers (transfer log chunks, database
// chunks) at the speed of memchr.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korva {

// Searches for the text's rarest byte with memchr and compares the text
// around each candidate. Which byte is rarest is judged from the first
// buffer searched (a sample of its bytes); until then, and between bytes
// equally frequent there, board texts' usual frequencies decide. Where
// candidates still turn out to be frequent it goes on with memmem, so no
// text is searched slower than that.
class SubstringSearch {
 public:
  explicit SubstringSearch(std::string_view text);

  // Offset of the first occurrence in `buffer` at or after `from`, or npos.
  // An empty text occurs at `from`.
  size_t find(std::string_view buffer, size_t from = 0) const;
  const std::string& text() const { return text_; }

  static constexpr size_t npos = std::string_view::npos;

 private:
  void chooseRareByte(std::string_view sample) const;

  std::string text_;
  mutable bool sampled_ = false;
  mutable size_t rareIndex_ = 0;  // position in text_ of the byte memchr looks for
};

}  // namespace korva
