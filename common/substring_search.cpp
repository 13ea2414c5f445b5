#include "common/substring_search.h"

#include <string.h>

#include <array>

namespace korva {

namespace {

// Bytes from the most to the least common in board texts; bytes not named
// here (lower case, other punctuation, control and high bytes) are rarer
// still.
constexpr std::string_view kCommonBytes = "\r\n, 0123456789-:.ETAOINSRHDLCUMWFGYPBVKJXQZ_()/";

std::array<int, 256> byteRanks() {
  std::array<int, 256> rank{};
  rank.fill(static_cast<int>(kCommonBytes.size()));
  for (size_t i = 0; i < kCommonBytes.size(); ++i) {
    rank[static_cast<unsigned char>(kCommonBytes[i])] = static_cast<int>(i);
  }
  return rank;
}

constexpr size_t kSampleBytes = 4096;

// Candidates that fail the comparison before memmem takes over: a few, then
// one per this many bytes passed.
constexpr size_t kFalseCandidatesAllowed = 16;
constexpr size_t kBytesPerFalseCandidate = 256;

}  // namespace

SubstringSearch::SubstringSearch(std::string_view text) : text_(text) { chooseRareByte({}); }

void SubstringSearch::chooseRareByte(std::string_view sample) const {
  static const std::array<int, 256> rank = byteRanks();
  std::array<size_t, 256> seen{};
  for (unsigned char ch : sample.substr(0, kSampleBytes)) ++seen[ch];
  auto rarer = [&](unsigned char a, unsigned char b) {
    return seen[a] != seen[b] ? seen[a] < seen[b] : rank[a] > rank[b];
  };
  rareIndex_ = 0;
  for (size_t i = 1; i < text_.size(); ++i) {
    if (rarer(text_[i], text_[rareIndex_])) rareIndex_ = i;
  }
}

size_t SubstringSearch::find(std::string_view buffer, size_t from) const {
  const size_t size = buffer.size();
  const size_t length = text_.size();
  if (from > size || size - from < length) return npos;
  if (length == 0) return from;
  if (!sampled_) {
    sampled_ = true;
    chooseRareByte(buffer.substr(from));
  }
  const char* base = buffer.data();
  const char rare = text_[rareIndex_];
  // A candidate's rare byte lies in [first, last].
  const char* next = base + from + rareIndex_;
  const char* const last = base + size - length + rareIndex_;
  size_t falseCandidates = 0;
  while (next <= last) {
    const char* hit = static_cast<const char*>(memchr(next, rare, last - next + 1));
    if (hit == nullptr) return npos;
    const char* start = hit - rareIndex_;
    if (memcmp(start, text_.data(), length) == 0) return start - base;
    next = hit + 1;
    if (++falseCandidates > kFalseCandidatesAllowed &&
        falseCandidates * kBytesPerFalseCandidate > static_cast<size_t>(next - base) - from) {
      const size_t resume = start + 1 - base;
      const void* found = memmem(base + resume, size - resume, text_.data(), length);
      return found == nullptr ? npos : static_cast<const char*>(found) - base;
    }
  }
  return npos;
}

}  // namespace korva
