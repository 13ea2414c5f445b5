#include "manager/export_fields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "common/dates.h"
#include "common/little_endian.h"
#include "platform/link_utf8.h"

namespace korva::manager {
namespace {

constexpr uint8_t kHigh = 4;  // a CP437 byte from 128 up, which UTF-8 spells otherwise

// The TextBytes (and kHigh) of every byte value, so a text is scanned once.
constexpr std::array<uint8_t, 256> kByteKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (int c = 0; c < 32; ++c) kinds[c] = kJsonEscaped;
  for (int c = 128; c < 256; ++c) kinds[c] = kHigh;
  kinds['"'] = kJsonEscaped | kCsvQuoted;
  kinds['\\'] = kJsonEscaped;
  kinds[','] = kCsvQuoted;
  kinds['\r'] |= kCsvQuoted;
  kinds['\n'] |= kCsvQuoted;
  return kinds;
}();

bool isPad(char c) { return c == ' ' || c == '\0'; }

}  // namespace

void ExportFieldReader::text(const char* field, size_t width, std::string& buffer,
                             ExportText& out) {
  size_t begin = 0, end = width;
  // Padding comes in runs: eight bytes at a time while a whole word is pad.
  auto padWord = [&](size_t at) {
    uint64_t word;
    std::memcpy(&word, field + at, 8);
    return word == 0 || word == 0x2020202020202020ULL;
  };
  while (end >= begin + 8 && padWord(end - 8)) end -= 8;
  while (end > begin && isPad(field[end - 1])) --end;
  while (begin < end && isPad(field[begin])) ++begin;
  uint8_t kinds = 0;
  for (size_t at = begin; at < end; ++at) kinds |= kByteKinds[static_cast<uint8_t>(field[at])];
  // Stored into the caller's fields as they are known, not assembled and
  // copied: a copy loads in one piece what was just stored in two, which
  // the processor cannot forward and waits for.
  if (kinds & kHigh) {
    buffer = platform::cp437ToUtf8(std::string_view(field + begin, end - begin));
    out.text = buffer;
  } else {
    out.text = std::string_view(field + begin, end - begin);
  }
  out.bytes = kinds & static_cast<uint8_t>(~kHigh);
}

std::string_view ExportFieldReader::isoDate(int16_t day) {
  // Ten bytes a day number: 640 KB, of which an export touches the days its
  // records hold.
  static const std::vector<std::array<char, 10>> kDays = [] {
    std::vector<std::array<char, 10>> days(65536);
    auto two = [](char* at, int n) {
      at[0] = static_cast<char>('0' + n / 10);
      at[1] = static_cast<char>('0' + n % 10);
    };
    for (int32_t d = INT16_MIN; d <= INT16_MAX; ++d) {
      const CalendarDate date = calendarDate(d);
      char* text = days[static_cast<uint16_t>(d)].data();
      two(text, date.year / 100);
      two(text + 2, date.year % 100);
      text[4] = text[7] = '-';
      two(text + 5, date.month);
      two(text + 8, date.day);
    }
    return days;
  }();
  return std::string_view(kDays[static_cast<uint16_t>(day)].data(), 10);
}

ExportFields ExportFieldReader::read(const char* record) {
  ExportFields f;
  text(record, 12, name_, f.name);
  text(record + 12, 25, uploader_, f.uploader);
  f.uploaded = readInt16(record + 37);
  f.downloads = readInt32(record + 39);
  f.lastDownload = readInt16(record + 43);
  return f;
}

}  // namespace korva::manager
