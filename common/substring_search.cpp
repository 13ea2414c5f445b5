#include "common/substring_search.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>

#include "common/file_name_case.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

constexpr size_t kSampleBytes = 16384;

// Candidates that fail the comparison before memmem takes over: a few, then
// one per this many bytes passed.
constexpr size_t kFalseCandidatesAllowed = 16;
constexpr size_t kBytesPerFalseCandidate = 256;

using Pair = SubstringSearch::Pair;

// A byte of the buffer that is the chosen byte; in a search that ignores
// case a letter's mask makes both of its cases the small one.
template <bool kMasked>
inline bool inPlace(char byte, char chosen, char mask) {
  return (kMasked ? static_cast<char>(byte | mask) : byte) == chosen;
}

template <bool kMasked>
size_t scanBytes(const char* base, size_t from, size_t last, const Pair& pair) {
  for (size_t k = from; k <= last; ++k) {
    if (inPlace<kMasked>(base[k + pair.first], pair.firstByte, pair.firstMask) &&
        inPlace<kMasked>(base[k + pair.second], pair.secondByte, pair.secondMask))
      return k;
  }
  return SubstringSearch::npos;
}

#if defined(__x86_64__)

// SSE2 is there on every x86-64 processor.
template <bool kMasked>
size_t scan16(const char* base, size_t from, size_t last, const Pair& pair) {
  const __m128i first = _mm_set1_epi8(pair.firstByte);
  const __m128i second = _mm_set1_epi8(pair.secondByte);
  const __m128i firstMask = _mm_set1_epi8(pair.firstMask);
  const __m128i secondMask = _mm_set1_epi8(pair.secondMask);
  size_t k = from;
  for (; k + 15 <= last; k += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + k + pair.first));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + k + pair.second));
    if (kMasked) {
      a = _mm_or_si128(a, firstMask);
      b = _mm_or_si128(b, secondMask);
    }
    const unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
    if (mask != 0) return k + static_cast<size_t>(__builtin_ctz(mask));
  }
  return k <= last ? scanBytes<kMasked>(base, k, last, pair) : SubstringSearch::npos;
}

// The starts among the 32 from `k` on where both bytes are in place.
template <bool kMasked>
__attribute__((target("avx2"))) inline uint32_t pairMask32(const char* base, size_t k,
                                                           const Pair& pair) {
  __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + k + pair.first));
  __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + k + pair.second));
  if (kMasked) {
    a = _mm256_or_si256(a, _mm256_set1_epi8(pair.firstMask));
    b = _mm256_or_si256(b, _mm256_set1_epi8(pair.secondMask));
  }
  return static_cast<uint32_t>(_mm256_movemask_epi8(
      _mm256_and_si256(_mm256_cmpeq_epi8(a, _mm256_set1_epi8(pair.firstByte)),
                       _mm256_cmpeq_epi8(b, _mm256_set1_epi8(pair.secondByte)))));
}

template <bool kMasked>
__attribute__((target("avx2"))) size_t scan32(const char* base, size_t from, size_t last,
                                              const Pair& pair) {
  size_t k = from;
  // Two steps at a time: the loop's own cost is spread over 64 positions.
  for (; k + 63 <= last; k += 64) {
    const uint32_t low = pairMask32<kMasked>(base, k, pair),
                   high = pairMask32<kMasked>(base, k + 32, pair);
    if ((low | high) != 0) {
      return low != 0 ? k + static_cast<size_t>(__builtin_ctz(low))
                      : k + 32 + static_cast<size_t>(__builtin_ctz(high));
    }
  }
  for (; k + 31 <= last; k += 32) {
    if (const uint32_t mask = pairMask32<kMasked>(base, k, pair))
      return k + static_cast<size_t>(__builtin_ctz(mask));
  }
  return k <= last ? scanBytes<kMasked>(base, k, last, pair) : SubstringSearch::npos;
}

#endif

template <bool kMasked>
SubstringSearch::ScanFunction scanOf(SubstringSearch::Scan scan) {
  if (scan == SubstringSearch::Scan::k1) return scanBytes<kMasked>;
#if defined(__x86_64__)
  if (scan == SubstringSearch::Scan::k16) return scan16<kMasked>;
  static const SubstringSearch::ScanFunction widest = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? scan32<kMasked> : scan16<kMasked>;
  }();
  return widest;
#else
  return scanBytes<kMasked>;
#endif
}

bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

SubstringSearch::SubstringSearch(std::string_view text, Letters letters, Scan scan)
    : text_(letters == Letters::kAnyCase ? foldedName(text) : std::string(text)),
      anyCase_(letters == Letters::kAnyCase),
      scan_(anyCase_ ? scanOf<true>(scan) : scanOf<false>(scan)) {
  choosePair({});
}

void SubstringSearch::choosePair(std::string_view sample) const {
  static const std::array<int, 256> rank = byteRanks();
  std::array<size_t, 256> seen{};
  sample = sample.substr(0, kSampleBytes);
  auto sampleByte = [&](size_t k) { return anyCase_ ? foldNameByte(sample[k]) : sample[k]; };
  for (size_t k = 0; k < sample.size(); ++k) ++seen[static_cast<unsigned char>(sampleByte(k))];
  auto rarer = [&](unsigned char a, unsigned char b) {
    return seen[a] != seen[b] ? seen[a] < seen[b] : rank[a] > rank[b];
  };
  // The positions of the rarest few bytes, rarest first.
  constexpr size_t kCandidates = 6;
  std::array<size_t, kCandidates> rarest{};
  size_t kept = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    size_t at = std::min(kept, kCandidates);
    while (at > 0 && rarer(text_[i], text_[rarest[at - 1]])) {
      if (at < kCandidates) rarest[at] = rarest[at - 1];
      --at;
    }
    if (at < kCandidates) rarest[at] = i;
    kept = std::min(kept + 1, kCandidates);
  }
  // The chosen bytes as the scan compares them.
  auto choose = [&](size_t first, size_t second) {
    pair_.first = first;
    pair_.second = second;
    pair_.firstByte = text_.empty() ? '\0' : text_[first];
    pair_.secondByte = text_.empty() ? '\0' : text_[second];
    pair_.firstMask = anyCase_ && isLetter(pair_.firstByte) ? 0x20 : 0;
    pair_.secondMask = anyCase_ && isLetter(pair_.secondByte) ? 0x20 : 0;
    pair_.firstByte = static_cast<char>(pair_.firstByte | pair_.firstMask);
    pair_.secondByte = static_cast<char>(pair_.secondByte | pair_.secondMask);
  };
  if (text_.size() < 2) {
    choose(0, 0);
    return;
  }
  // Of their pairs, the one found together least often in the sample (bytes
  // that come together, as in "ZIP", are no better than one); between pairs
  // the sample cannot tell apart, the one whose bytes are rarest on their
  // own, of two different bytes before two alike.
  auto together = [&](size_t a, size_t b) {
    size_t n = 0;
    for (size_t k = 0; k + text_.size() <= sample.size(); ++k)
      n += sampleByte(k + a) == text_[a] && sampleByte(k + b) == text_[b];
    return n;
  };
  struct Score {
    size_t together, alike, apart, order;
    bool operator<(const Score& o) const {
      return std::tie(together, alike, apart, order) <
             std::tie(o.together, o.alike, o.apart, o.order);
    }
  };
  Score best{SIZE_MAX, 0, 0, 0};
  size_t first = 0, second = 1;
  for (size_t x = 0; x < kept; ++x) {
    for (size_t y = x + 1; y < kept; ++y) {
      const unsigned char a = text_[rarest[x]], b = text_[rarest[y]];
      const Score score{together(rarest[x], rarest[y]), a == b ? 1u : 0u, seen[a] * seen[b],
                        x * kCandidates + y};
      if (score < best) {
        best = score;
        first = std::min(rarest[x], rarest[y]);
        second = std::max(rarest[x], rarest[y]);
      }
    }
  }
  choose(first, second);
}

bool SubstringSearch::equalAt(const char* at) const {
  if (!anyCase_) return memcmp(at, text_.data(), text_.size()) == 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    if (foldNameByte(at[i]) != text_[i]) return false;
  }
  return true;
}

// memmem; a search that ignores case runs it over folded copies of the
// buffer a block at a time, so that it costs no more than the distance to
// the next occurrence.
size_t SubstringSearch::linearFind(std::string_view buffer, size_t from) const {
  const size_t length = text_.size();
  const char* base = buffer.data();
  if (!anyCase_) {
    const void* found = memmem(base + from, buffer.size() - from, text_.data(), length);
    return found == nullptr ? npos : static_cast<const char*>(found) - base;
  }
  constexpr size_t kBlock = 4096;
  std::string folded;
  for (size_t start = from; start + length <= buffer.size(); start += kBlock) {
    folded = foldedName(buffer.substr(start, kBlock + length - 1));
    const void* found = memmem(folded.data(), folded.size(), text_.data(), length);
    if (found != nullptr) return start + (static_cast<const char*>(found) - folded.data());
  }
  return npos;
}

size_t SubstringSearch::find(std::string_view buffer, size_t from) const {
  const size_t size = buffer.size();
  const size_t length = text_.size();
  if (from > size || size - from < length) return npos;
  if (length == 0) return from;
  const char* base = buffer.data();
  if (length == 1 && pair_.firstMask == 0) {
    const void* hit = memchr(base + from, text_[0], size - from);
    return hit == nullptr ? npos : static_cast<const char*>(hit) - base;
  }
  if (!sampled_) {
    sampled_ = true;
    choosePair(buffer.substr(from));
  }
  // The last position a match can start at.
  const size_t last = size - length;
  size_t next = from;
  size_t falseCandidates = 0;
  while (next <= last) {
    const size_t start = scan_(base, next, last, pair_);
    if (start == npos) return npos;
    if (equalAt(base + start)) return start;
    next = start + 1;
    if (++falseCandidates > kFalseCandidatesAllowed &&
        falseCandidates * kBytesPerFalseCandidate > next - from) {
      return linearFind(buffer, next);
    }
  }
  return npos;
}

}  // namespace korva
