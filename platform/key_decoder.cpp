#include "platform/key_decoder.h"

#include <cstdlib>

namespace korva::platform {
namespace {

constexpr int kEsc = 27;

// BIOS scan codes of the letters, for Alt-letter.
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

int altKey(uint8_t c) {
  if (c >= 'a' && c <= 'z') return -kLetterScan[c - 'a'];
  if (c >= 'A' && c <= 'Z') return -kLetterScan[c - 'A'];
  if (c >= '1' && c <= '9') return -(120 + c - '1');  // Alt-1..Alt-9
  if (c == '0') return -129;
  return 0;
}

struct KeyOf {
  int code;  // a final letter, or the number before "~"
  int key;
};

// The final letters after "ESC [" or "ESC O".
constexpr KeyOf kLetterKeys[] = {
    {'A', -72}, {'B', -80}, {'C', -77}, {'D', -75}, {'H', -71},
    {'F', -79}, {'P', -59}, {'Q', -60}, {'R', -61}, {'S', -62},
};

// "ESC [ n ~" (VT220 and rxvt numbers).
constexpr KeyOf kTildeKeys[] = {
    {1, -71},  {7, -71},  {2, -82},  {3, -83},  {4, -79},  {8, -79},
    {5, -73},  {6, -81},  {11, -59}, {12, -60}, {13, -61}, {14, -62},
    {15, -63}, {17, -64}, {18, -65}, {19, -66}, {20, -67}, {21, -68},
};

template <size_t N>
int lookUp(const KeyOf (&table)[N], int code) {
  for (const KeyOf& entry : table) {
    if (entry.code == code) return entry.key;
  }
  return 0;
}

int letterKey(char c) { return lookUp(kLetterKeys, c); }
int tildeKey(int n) { return lookUp(kTildeKeys, n); }

}  // namespace

void KeyDecoder::reset() {
  partial_.clear();
  keys_.clear();
}

void KeyDecoder::feed(uint8_t byte, int64_t nowMs) {
  if (partial_.empty()) {
    if (byte == kEsc) {
      partial_ = "\x1b";
      escAt_ = nowMs;
    } else {
      // The Backspace key sends DEL; Ctrl-@ is NUL, which the BIOS gives as
      // scan code 3 so that it is not "no key".
      keys_.push_back(byte == 127 ? 8 : byte == 0 ? -3 : byte);
    }
    return;
  }
  if (nowMs - escAt_ >= kEscTimeoutMs) {
    decode(true);  // the ESC stood alone; this byte starts afresh
    feed(byte, nowMs);
    return;
  }
  partial_ += static_cast<char>(byte);
  decode(false);
}

int KeyDecoder::next(int64_t nowMs) {
  if (!partial_.empty() && nowMs - escAt_ >= kEscTimeoutMs) decode(true);
  if (keys_.empty()) return 0;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

int KeyDecoder::sequenceKey(bool& complete) const {
  complete = false;
  const std::string& s = partial_;
  if (s.size() < 2) return 0;
  const char second = s[1];
  if (second != '[' && second != 'O') {
    complete = true;
    return altKey(static_cast<uint8_t>(second));
  }
  if (s.size() < 3) return 0;
  if (second == 'O') {
    complete = true;
    return letterKey(s[2]);
  }
  // "ESC [ [ A".."ESC [ [ E": the Linux console's F1 to F5.
  if (s[2] == '[') {
    if (s.size() < 4) return 0;
    complete = true;
    return s[3] >= 'A' && s[3] <= 'E' ? -59 - (s[3] - 'A') : 0;
  }
  // CSI: parameters and intermediates, then a final byte 0x40..0x7E.
  const char last = s.back();
  if (last < 0x40 || last > 0x7E) return 0;
  complete = true;
  if (last == '~') return tildeKey(std::atoi(s.c_str() + 2));
  return letterKey(last);
}

void KeyDecoder::decode(bool timedOut) {
  bool complete = false;
  int key = sequenceKey(complete);
  if (complete) {
    if (key != 0) {
      keys_.push_back(key);
    } else if (partial_.size() == 2 && partial_[1] != '[' && partial_[1] != 'O') {
      // ESC then an ordinary key: Esc, and the key again from the start.
      const uint8_t second = static_cast<uint8_t>(partial_[1]);
      partial_.clear();
      keys_.push_back(kEsc);
      feed(second, escAt_);
      return;
    }
    partial_.clear();
    return;
  }
  if (timedOut) {
    // ESC O and ESC [ with nothing after them were Alt with the key.
    if (partial_.size() == 2 && altKey(static_cast<uint8_t>(partial_[1])) != 0) {
      keys_.push_back(altKey(static_cast<uint8_t>(partial_[1])));
      partial_.clear();
      return;
    }
    // An ESC the terminal sent alone, or a sequence cut short: the bytes as
    // they came.
    keys_.push_back(kEsc);
    for (size_t i = 1; i < partial_.size(); ++i) keys_.push_back(static_cast<uint8_t>(partial_[i]));
    partial_.clear();
  } else if (partial_.size() > 16) {
    partial_.clear();  // no sequence is that long
  }
}

}  // namespace korva::platform
