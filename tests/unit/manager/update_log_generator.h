// Transfer logs for the update tests: many files with uploads and downloads
// in any order, names that differ only after 12 characters, users with a
// comma, other directions, malformed lines, lines placed on 16384-byte chunk
// borders, lines longer than a chunk, and dates that sometimes go back.
#pragma once

#include <cstdint>
#include <string>

namespace korva::update_test {

struct LogShape {
  uint32_t seed = 1;
  int files = 3000;  // distinct names in the pool
  int lines = 20000;
  int firstDay = 0;          // offset in days from 01-01-2024
  bool chunkBorders = true;  // place lines exactly on chunk borders
  bool overlong = false;     // add lines longer than a chunk
  bool oldLines = true;      // now and then a line dated in the past
  bool partialLast = false;  // end with text that has no CR
  bool oldLastLine = false;  // end with a line older than the first
  // Names as Linux hosts log them: lower and mixed case, the same name in
  // two cases, long ones with blanks and several dots, some of 255 bytes,
  // and now and then a name with a control byte.
  bool linuxNames = false;
};

std::string generateLog(const LogShape& shape);

// A valid database of `records` random records (no two names alike),
// dated before the days the logs use. With `olderKvdbm` as an older kvdbm
// wrote it (names cut to 12, lower-case ones in class '['), else as this
// one writes it (long records, lower-case names in their letter class).
std::string generateDatabase(uint32_t seed, int records, bool linuxNames = false,
                             bool olderKvdbm = true);

}  // namespace korva::update_test
