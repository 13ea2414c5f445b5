// Finding a fixed text in large byte buffers (transfer log chunks, database
// chunks) at the speed of memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korva {

// Looks for two of the text's rarest bytes at their distance from each
// other, many positions at once with the processor's vector compares, and
// compares the whole text only where both are there. Which bytes are rarest
// is judged from the first buffer searched (a sample of its bytes); until
// then, and between bytes equally frequent there, board texts' usual
// frequencies decide. Where candidates still turn out to be frequent (a text
// of one repeated byte in a buffer full of it) it goes on with memmem, so
// that no search costs more than a linear one.
//
// A search that ignores case finds the text with its letters a to z in
// either case (ASCII only, as file names are compared: file_name_case.h).
class SubstringSearch {
 public:
  // How many positions one step of the scan tests: the widest the processor
  // has, or a narrower one (the tests compare them all with each other).
  enum class Scan { kWidest, k16, k1 };
  enum class Letters { kExact, kAnyCase };

  explicit SubstringSearch(std::string_view text, Scan scan = Scan::kWidest)
      : SubstringSearch(text, Letters::kExact, scan) {}
  SubstringSearch(std::string_view text, Letters letters, Scan scan = Scan::kWidest);

  // Offset of the first occurrence in `buffer` at or after `from`, or npos.
  // An empty text occurs at `from`.
  size_t find(std::string_view buffer, size_t from = 0) const;
  // The text looked for (upper-cased when the search ignores case).
  const std::string& text() const { return text_; }

  static constexpr size_t npos = std::string_view::npos;

  // The part of a scan that differs by width: the first start at or after
  // `from` (and at most `last`) where both chosen bytes are in place, or npos.
  // A byte of the buffer is in place when it equals the chosen byte after it
  // is ORed with the byte's mask: 0x20 for a letter of a search that ignores
  // case (the chosen byte is then the small letter), else 0.
  struct Pair {
    size_t first = 0, second = 0;  // positions in the text, first <= second
    char firstByte = 0, secondByte = 0;
    char firstMask = 0, secondMask = 0;
  };
  using ScanFunction = size_t (*)(const char* base, size_t from, size_t last, const Pair& pair);

 private:
  void choosePair(std::string_view sample) const;
  bool equalAt(const char* at) const;
  size_t linearFind(std::string_view buffer, size_t from) const;

  std::string text_;
  bool anyCase_;
  ScanFunction scan_;
  mutable bool sampled_ = false;
  mutable Pair pair_;
};

}  // namespace korva
