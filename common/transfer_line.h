// One line of the host's transfer log (DOWNLOAD.TXT), read by the rules both
// programs count transfers by:
//   direction,user name,MM-DD-YY,HH:MM,file name,protocol,errors,cps
// Blanks and tabs before a field are skipped; there is no quoting. The user
// name may hold one comma, so a line has exactly 7 or 8 commas.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace korva {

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
  // False when the line is not well formed: not 7 or 8 commas, or a date
  // that does not read as a day from 01-01-1980 to the last day an int16
  // can count. `line` is the text before the CR; the views point into it.
  bool parse(std::string_view line, TransferLine& out);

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
  Memo date_, time_;
  int32_t lastDay_ = 0;
  int32_t lastSeconds_ = 0;
};

}  // namespace korva
