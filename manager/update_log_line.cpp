/*
 * Splits one log line at its commas into a TransferLine, whose text fields are views into the line
 * itself. The parser keeps the last date and time it converted, so runs of lines sharing them skip
 * the conversion.
 */
#include "manager/update_log_line.h"

#include <array>
#include <cstring>

#include "common/dates.h"

namespace korva {
namespace {

std::string_view skipBlanks(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  return field.substr(i);
}

}  // namespace

bool TransferLineParser::parse(std::string_view line, TransferLine& out) {
  // Up to 9 fields are needed to tell 7 and 8 commas from more.
  std::array<std::string_view, 10> fields;
  size_t count = 0;
  size_t start = 0;
  while (true) {
    const void* hit = std::memchr(line.data() + start, ',', line.size() - start);
    if (hit == nullptr) break;
    if (count == 9) return false;
    size_t comma = static_cast<const char*>(hit) - line.data();
    fields[count++] = skipBlanks(line.substr(start, comma - start));
    start = comma + 1;
  }
  if (count != 7 && count != 8) return false;
  fields[count] = skipBlanks(line.substr(start));

  size_t next = 2;
  // The direction is the field's second character, or 0 when the field is shorter.
  out.direction = fields[0].size() >= 2 ? fields[0][1] : 0;
  // With 8 commas the name held one itself: date, time and file move from fields 2-4 to 3-5. The
  // joined name lives in the parser, so the next such line overwrites it.
  if (count == 8) {
    joinedUser_.assign(fields[1]);
    joinedUser_ += ',';
    joinedUser_ += fields[2];
    out.user = joinedUser_;
    next = 3;
  } else {
    out.user = fields[1];
  }
  out.dateText = fields[next];
  std::string_view timeText = fields[next + 1];
  out.fileName = fields[next + 2];

  if (out.dateText != lastDateText_ || lastDay_ < 0) {
    lastDateText_.assign(out.dateText);
    int32_t day = textToDay(lastDateText_);
    // 0 remembers a date without a usable day, so its repeats are rejected unconverted.
    lastDay_ = (day >= 1 && day <= INT16_MAX) ? day : 0;
  }
  if (lastDay_ == 0) return false;
  out.day = static_cast<int16_t>(lastDay_);

  if (timeText != lastTimeText_ || lastTimeText_.empty()) {
    lastTimeText_.assign(timeText);
    lastSeconds_ = timeToSeconds(lastTimeText_ + ":00");
  }
  out.seconds = lastSeconds_;
  return true;
}

}  // namespace korva
