// One line of the host's transfer log (DOWNLOAD.TXT), read by the rules both
// programs count transfers by:
//   direction,user name,MM-DD-YY,HH:MM,file name,protocol,errors,cps
// Blanks and tabs before a field are skipped; there is no quoting. The user
// name may hold one comma, so a line has exactly 7 or 8 commas.
//
// A line dated more than a day after the machine's date is no transfer
// either: a host clock set wrong once must not become the newest transfer
// and stop every later count.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace korva {

// The last day a transfer line may carry on a machine whose date is `now`:
// the day after it (a node a few time zones ahead is not wrong).
int16_t latestTransferDay(const platform::DateTime& now);

enum class LineVerdict : uint8_t {
  kTransfer,
  kNotWellFormed,  // not 7 or 8 commas, or a date that reads as no day
  kDatedAhead,     // dated after the parser's latest day
};

struct TransferLine {
  char direction = 0;       // second character of the first field, 0 if none
  // The user name: `user`, or `user` + "," + `userRest` when it spans two
  // fields (`spansTwoFields`).
  std::string_view user;
  std::string_view userRest;
  bool spansTwoFields = false;
  std::string_view dateText;
  int16_t day = 0;          // 1 and above
  int32_t seconds = 0;      // after midnight
  std::string_view fileName;
};

// Memoises the date and time conversions: a log holds long runs of lines of
// one day, and of one minute, so most lines convert nothing.
class TransferLineParser {
 public:
  // Lines dated after `latestDay` are kDatedAhead; by default no date is.
  explicit TransferLineParser(int16_t latestDay = INT16_MAX) : latestDay_(latestDay) {}

  // False when the line is no transfer: not well formed (not 7 or 8 commas,
  // or a date that does not read as a day from 01-01-1980 to the last day
  // an int16 can count), or dated after the latest day. `line` is the text
  // before its line end; the views point into it.
  bool parse(std::string_view line, TransferLine& out) {
    return read(line, out) == LineVerdict::kTransfer;
  }
  // The same, telling why a line is no transfer. A line dated ahead has
  // every field of `out` filled.
  LineVerdict read(std::string_view line, TransferLine& out);

 private:
  // The last texts converted, cut to the room here: a longer text is
  // converted every time.
  struct Memo {
    char text[16];
    size_t size = SIZE_MAX;  // nothing yet
    bool holds(std::string_view t) const {
      if (t.size() != size) return false;
      // A few bytes: a loop costs less than a call.
      for (size_t i = 0; i < size; ++i)
        if (text[i] != t[i]) return false;
      return true;
    }
    void keep(std::string_view t) {
      size = t.size() <= sizeof text ? t.size() : SIZE_MAX;
      if (size != SIZE_MAX) std::memcpy(text, t.data(), size);
    }
  };
  int16_t latestDay_;
  Memo date_, time_;
  int32_t lastDay_ = 0;
  int32_t lastSeconds_ = 0;
};

}  // namespace korva
