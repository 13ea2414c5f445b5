/*
 * Finds, for a batch of records, which bytes are padding and which need separate treatment, as one
 * pair of bit masks per record. The byte loop states the rule in plain code, and the vector
 * versions must agree with it on bits 0 to 36. Callers get one of them through maskFunction, which
 * goes by the width asked for and by what vectorSupport found, because the wider versions hold
 * instructions that a processor without them cannot run.
 */
#include "manager/export_masks.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/transfer_database.h"

namespace korva::manager {
namespace {

void masksBytes(const char* records, size_t count, TextMasks* out) {
  for (size_t r = 0; r < count; ++r) {
    const char* record = records + r * kRecordSize;
    TextMasks m{0, 0};
    // Bits 37 and up stay 0 here, while the vector versions fill them from the record's other
    // bytes, so results can be compared only on bits 0 to 36.
    for (int i = 0; i < 37; ++i) {
      // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and miss
      // the test for 128 and up.
      const auto c = static_cast<unsigned char>(record[i]);
      m.pad |= static_cast<uint64_t>(c == 0 || c == ' ') << i;
      m.apart |= static_cast<uint64_t>(c < 32 || c >= 128 || c == '"' || c == '\\' || c == ',')
                 << i;
    }
    out[r] = m;
  }
}

#if defined(__x86_64__)

// Blank and NUL are the bytes that the blank's bit turns into a blank;
// compared as signed bytes, those from 128 up lie below 32 as the control
// characters do.

// SSE2 is there on every x86-64 processor.
void masks16(const char* records, size_t count, TextMasks* out) {
  const __m128i blank = _mm_set1_epi8(' '), quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\'), comma = _mm_set1_epi8(',');
  for (size_t r = 0; r < count; ++r) {
    const char* record = records + r * kRecordSize;
    TextMasks m{0, 0};
    for (int i = 0; i < 3; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + 16 * i));
      const __m128i pad = _mm_cmpeq_epi8(_mm_or_si128(v, blank), blank);
      const __m128i odd =
          _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi8(blank, v), _mm_cmpeq_epi8(v, quote)),
                       _mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, comma)));
      // Widened before the shift, since the third block moves by 32, too far for an int.
      m.pad |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(pad))) << (16 * i);
      m.apart |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(odd))) << (16 * i);
    }
    out[r] = m;
  }
}

// The masks of 32 bytes.
__attribute__((target("avx2"))) inline uint32_t padMask32(__m256i v) {
  const __m256i blank = _mm256_set1_epi8(' ');
  // Byte 31 sets the sign bit of the int result; as uint32_t it widens to 64 bits without filling
  // the upper half with ones.
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(v, blank), blank)));
}

__attribute__((target("avx2"))) inline uint32_t apartMask32(__m256i v) {
  // AVX2 compares signed bytes only for greater or equal, so "v below blank" is written as blank >
  // v.
  const __m256i odd = _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(' '), v),
                                                      _mm256_cmpeq_epi8(v, _mm256_set1_epi8('"'))),
                                      _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\\')),
                                                      _mm256_cmpeq_epi8(v, _mm256_set1_epi8(','))));
  return static_cast<uint32_t>(_mm256_movemask_epi8(odd));
}

// Bytes 0 to 31 and 16 to 47 of a record, in two compares of 32 bytes that
// overlap.
__attribute__((target("avx2"))) void masks32(const char* records, size_t count, TextMasks* out) {
  for (size_t r = 0; r < count; ++r) {
    const char* record = records + r * kRecordSize;
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record));
    // Starting at 16 keeps the load inside the record. A comma at byte 20 is bit 20 of the low
    // mask and bit 4 of the high one, which the shift by 16 puts on bit 20 again, so the OR is
    // harmless.
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(record + 16));
    out[r].pad = padMask32(low) | static_cast<uint64_t>(padMask32(high)) << 16;
    out[r].apart = apartMask32(low) | static_cast<uint64_t>(apartMask32(high)) << 16;
  }
}

// A record's 48 bytes in one compare of 64, with compares that give their
// masks straight away; the load leaves the 16 bytes after the record alone.
__attribute__((target("avx512f,avx512bw"))) void masks64(const char* records, size_t count,
                                                         TextMasks* out) {
  const __m512i blank = _mm512_set1_epi8(' '), quote = _mm512_set1_epi8('"');
  const __m512i backslash = _mm512_set1_epi8('\\'), comma = _mm512_set1_epi8(',');
  for (size_t r = 0; r < count; ++r) {
    // The constant has 48 one bits, one per record byte. The bytes left out become zero and so set
    // bits 48 to 63 in both masks.
    const __m512i v = _mm512_maskz_loadu_epi8(0xFFFFFFFFFFFF, records + r * kRecordSize);
    out[r].pad = _mm512_cmpeq_epi8_mask(_mm512_or_si512(v, blank), blank);
    out[r].apart = _mm512_cmplt_epi8_mask(v, blank) | _mm512_cmpeq_epi8_mask(v, quote) |
                   _mm512_cmpeq_epi8_mask(v, backslash) | _mm512_cmpeq_epi8_mask(v, comma);
  }
}

#endif

}  // namespace

const VectorSupport& vectorSupport() {
  static const VectorSupport kSupport = [] {
    VectorSupport support;
#if defined(__x86_64__)
    __builtin_cpu_init();
    support.avx2 = __builtin_cpu_supports("avx2");
    support.bmi2 = __builtin_cpu_supports("bmi2");
    support.avx512bw = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
    return support;
  }();
  return kSupport;
}

MaskFunction maskFunction(MaskWidth width) {
  if (width == MaskWidth::k1) return masksBytes;
#if defined(__x86_64__)
  const VectorSupport& has = vectorSupport();
  if (width == MaskWidth::kWidest && has.avx512bw) return masks64;
  // A width the processor lacks falls to the next narrower one: k32 without AVX2 gets masks16.
  if ((width == MaskWidth::kWidest || width == MaskWidth::k32) && has.avx2) return masks32;
  return masks16;
#else
  return masksBytes;
#endif
}

}  // namespace korva::manager
