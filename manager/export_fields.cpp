#include "manager/export_fields.h"

#include <array>
#include <vector>

#include "common/dates.h"
#include "common/record_slots.h"
#include "platform/link_utf8.h"

namespace korva::manager {
namespace {

constexpr uint8_t kHigh = 4;  // a CP437 byte from 128 up, which UTF-8 spells otherwise

// The TextBytes (and kHigh) of every byte value.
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

// Day numbers from 1980 on: every one an int16_t holds.
constexpr size_t kTableDays = 32768;

DayText dayText(const CalendarDate& date) {
  auto two = [](char* at, int n) {
    at[0] = static_cast<char>('0' + n / 10);
    at[1] = static_cast<char>('0' + n % 10);
  };
  DayText day{};
  char* text = day.text;
  text[0] = text[11] = '"';
  two(text + 1, date.year / 100);
  two(text + 3, date.year % 100);
  text[5] = text[8] = '-';
  two(text + 6, date.month);
  two(text + 9, date.day);
  return day;
}

// The dates of the day numbers from 1980 on, "null" for day 0, then one
// more that the last may be read into.
const DayText* dayTable() {
  static const std::vector<DayText> kDays = [] {
    std::vector<DayText> days(kTableDays + 1, DayText{});
    days[0] = DayText{"null"};
    CalendarDate date = calendarDate(1);
    DayText text = dayText(date);
    for (size_t d = 1; d < kTableDays; ++d) {
      // Every month has 28 days: the day after one of the first 27 is the
      // next in the same month, and the calendar is asked only for the rest.
      if (d > 1 && date.day >= 28) {
        date = calendarDate(static_cast<int32_t>(d));
        text = dayText(date);
      } else if (d > 1) {
        ++date.day;
        text.text[9] = static_cast<char>('0' + date.day / 10);
        text.text[10] = static_cast<char>('0' + date.day % 10);
      }
      days[d] = text;
    }
    return days;
  }();
  return kDays.data();
}

}  // namespace

ExportFieldReader::ExportFieldReader(MaskWidth width)
    : masks_(maskFunction(width)),
      wideLoop_((width == MaskWidth::kWidest || width == MaskWidth::k32) && vectorSupport().avx2 &&
                vectorSupport().bmi2),
      days_(dayTable()) {}

void ExportFieldReader::apart(std::string& buffer, ExportText& t) {
  uint8_t kinds = 0;
  for (char c : t.text) kinds |= kByteKinds[static_cast<uint8_t>(c)];
  t.bytes = kinds & static_cast<uint8_t>(~kHigh);
  if (!(kinds & kHigh)) return;
  buffer = platform::cp437ToUtf8(t.text);
  const size_t size = buffer.size();
  buffer.append(kTextSlack, '\0');  // what a writer may read past it
  t.text = std::string_view(buffer.data(), size);
}

void ExportFieldReader::read(const char* slots, size_t slotCount, bool slotMarkers,
                             ExportFields& f) {
  TextMasks m;
  masks_(slots, 1, &m);
  const bool plain = readPlain(slots, m, f);
  if (slotMarkers && isLeadSlot(slots)) {
    // A long record: its whole name, from the slots after the first, which
    // holds the rest as a record of one slot does.
    const size_t size = recordName(slots, slotCount, true, longName_).size();
    longName_.append(kTextSlack, '\0');  // what a writer may read past it
    std::string_view name(longName_.data(), size);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\0')) name.remove_prefix(1);
    f.name.text = name;
  } else if (plain) {
    return;
  }
  apart(name_, f.name);
  apart(uploader_, f.uploader);
}

std::string ExportFieldReader::isoDate(int16_t day) {
  // The table holds JSON's null in the place of day 0.
  if (day <= 0) return dayToIsoText(day);
  return std::string(dayTable()[day].text + 1, 10);
}

}  // namespace korva::manager
