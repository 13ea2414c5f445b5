/*
 * Converts text between CP437 and UTF-8, one character at a time. Outgoing bytes index a 128-entry
 * table and are then encoded; incoming sequences are gathered into a code point, which a search of
 * the same table turns back into a byte. Utf8Decoder keeps an unfinished sequence in its fields
 * between calls, so input may be split anywhere, while looksLikeUtf8 judges a whole text at once
 * and holds no state. Decoding never fails: what has no CP437 counterpart becomes "?".
 */
#include "platform/link_utf8.h"

#include <algorithm>
#include <array>
#include <utility>

namespace korva::platform {

namespace {

// Unicode of CP437 128..255.
constexpr std::array<uint16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Writes two or three bytes only, enough for the 16-bit table entries. `cp` must be 0x80 or more,
// so ASCII is handled by the caller. 0x2554 becomes E2 95 94.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

// Characters CP437 lacks that editors and word processors put in for
// plain ones, with the character they stand for.
constexpr std::pair<uint16_t, char> kLookAlikes[] = {
    {0x2010, '-'},  {0x2011, '-'},  {0x2012, '-'}, {0x2013, '-'}, {0x2014, '-'},    {0x2015, '-'},
    {0x2018, '\''}, {0x2019, '\''}, {0x201A, ','}, {0x201C, '"'}, {0x201D, '"'},    {0x201E, '"'},
    {0x2032, '\''}, {0x2033, '"'},  {0x2212, '-'}, {0x00AD, '-'}, {0x2022, '\xF9'},
};

// The table position gives the byte: 0x00E9 is at index 2, hence 0x82. The look-alikes come after
// the exact matches, so they serve only characters the table lacks.
char toCp437(uint32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  const auto* at = std::find(kUpperHalf.begin(), kUpperHalf.end(), cp);
  if (at != kUpperHalf.end()) return static_cast<char>(0x80 + (at - kUpperHalf.begin()));
  for (const auto& [from, to] : kLookAlikes) {
    if (from == cp) return to;
  }
  return '?';
}

}  // namespace

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      appendUtf8(out, kUpperHalf[c - 0x80]);
    }
  }
  return out;
}

// Pure ASCII gives false, as it reads the same either way. One malformed sequence rejects the
// whole text: a CP437 0x82 standing alone is no valid lead byte.
bool looksLikeUtf8(std::string_view text) {
  bool beyondAscii = false;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int length = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      length = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, cp = c & 0x07;
    } else {
      return false;
    }
    // Keeps the loop below from reading past the end; a text cut inside a character is rejected.
    if (i + static_cast<size_t>(length) > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // The least value that needs this length. E0 80 AF yields 0x2F, below 0x800, and is refused.
    const uint32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (cp < shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    beyondAscii = true;
    i += static_cast<size_t>(length);
  }
  return beyondAscii;
}

std::string utf8ToCp437(std::string_view text) {
  std::string out;
  Utf8Decoder decoder;
  decoder.decode(text, out);
  return out;
}

// Appends to `out` without clearing it. `pending_` counts the continuation bytes still due.
void Utf8Decoder::decode(std::string_view bytes, std::string& out) {
  for (char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    if (pending_ > 0) {
      if ((c & 0xC0) == 0x80) {
        codePoint_ = (codePoint_ << 6) | (c & 0x3F);
        if (--pending_ == 0) {
          // Without this check C0 AF would come out as "/". Surrogates and values past 0xFFFF need
          // no test here, since toCp437 finds no match and gives "?".
          const bool overlong = (length_ == 2 && codePoint_ < 0x80) ||
                                (length_ == 3 && codePoint_ < 0x800) ||
                                (length_ == 4 && codePoint_ < 0x10000);
          out += overlong ? '?' : toCp437(codePoint_);
        }
        continue;
      }
      // C3 41 thus gives "?A": the byte that broke the sequence is not lost.
      pending_ = 0;  // cut short: one "?" for it, then read this byte afresh
      out += '?';
    }
    if (c < 0x80) {
      out += ch;
    } else if ((c & 0xE0) == 0xC0) {
      codePoint_ = c & 0x1F, pending_ = 1, length_ = 2;
    } else if ((c & 0xF0) == 0xE0) {
      codePoint_ = c & 0x0F, pending_ = 2, length_ = 3;
    } else if ((c & 0xF8) == 0xF0) {
      codePoint_ = c & 0x07, pending_ = 3, length_ = 4;
    } else {
      out += '?';
    }
  }
}

}  // namespace korva::platform
