/*
 * Builds test inputs from a seeded random engine: a log text and a database image, both taking
 * their file names from namePool, so the two follow the same name patterns. generateLog tracks
 * where a reader of 16384-byte chunks would begin its next chunk and sizes lines against that
 * border as it appends them. generateDatabase sorts its records into 28 classes by first byte,
 * then lays them out behind a 144-byte header of running class totals.
 */
#include "manager/update_log_generator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <set>
#include <vector>

#include "common/dates.h"

namespace korva::update_test {
namespace {

// A comma in a name turns the line's eight fields into nine, so a reader has to join the two
// halves again.
const char* kUsers[] = {
    "JOHN SMITH", "SMITH, JOHN", "SYSOP", "A VERY LONG USER NAME BEYOND 25", "MARY, ANN LEE",
    "",           "BOB"};

// 01-01-2024 becomes 01-01-1924 with fourDigits and 01-01-24 without.
std::string dateText(int day, bool fourDigits) {
  std::string t = dayToText(dayNumber(2024, 1, 1) + day);      // MM-DD-YYYY
  if (fourDigits) return t.substr(0, 6) + "19" + t.substr(8);  // as hosts write
  return t.substr(0, 6) + t.substr(8);
}

// Returns files + 1 names, distinct in full but not in their first 12 characters: VERYLONGNAME3
// and VERYLONGNAME17 both cut to VERYLONGNAME. The other names fit in 12, extension included.
std::vector<std::string> namePool(std::mt19937& rng, int files) {
  const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!_[abz~";
  std::vector<std::string> pool;
  std::set<std::string> seen;
  while (static_cast<int>(pool.size()) < files) {
    int kind = rng() % 20;
    std::string name(1, first[rng() % first.size()]);
    int len = 1 + rng() % 7;
    for (int i = 0; i < len; ++i) name += static_cast<char>('A' + rng() % 26);
    if (kind == 0)
      name = "VERYLONGNAME" + std::to_string(rng() % 50);  // same 12
    else
      name += std::string(".") + (rng() % 2 ? "ZIP" : "TXT");
    if (seen.insert(name).second) pool.push_back(name);
  }
  pool.push_back("");  // an empty file name field
  return pool;
}

}  // namespace

std::string generateLog(const LogShape& shape) {
  std::mt19937 rng(shape.seed);
  std::vector<std::string> pool = namePool(rng, shape.files);
  std::string log;
  int day = shape.firstDay;
  int minute = 0;
  int64_t chunkStart = 0;
  int border = 0;
  for (int n = 0; n < shape.lines; ++n) {
    if (rng() % 40 == 0) ++day, minute = 0;
    if (rng() % 3 == 0 && minute < 1439) ++minute;
    // With 3000 files, about seven lines in ten use the first 150 names, so those gather many
    // downloads. The max keeps the modulus above zero when there are fewer than 20 files.
    int pick = rng() % 10 < 7 ? rng() % std::max(1, shape.files / 20)  // popular
                              : rng() % pool.size();
    std::string name = pool[pick];
    int kind = rng() % 100;
    char dir = kind < 12 ? 'U' : kind < 97 ? 'D' : 'X';
    std::string user = kUsers[rng() % 7];
    int lineDay = shape.oldLines && rng() % 200 == 0 ? day - 3 : day;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d", minute / 60, minute % 60);
    std::string date = dateText(lineDay, rng() % 2);
    std::string head = std::string(rng() % 10 == 0 ? " (" : "(") + dir + ")," + user + "," + date +
                       "," + time + "," + (rng() % 15 == 0 ? "\t" : "") + name + ",Z,0,";
    std::string speed = std::to_string(300 + rng() % 30000);
    int bad = rng() % 60;
    if (bad == 0) head = "(D),NO DATE,,," + name + ",Z,0,";  // 7 commas
    // Seven commas here too, so the field count passes and COMMAS lands where the date belongs.
    if (bad == 1) head = "(D),SIX,COMMAS," + date + "," + time + "," + name + ",,";
    if (bad == 2) head += "9,";  // 9 commas
    if (bad == 3) head = "(D),X,13-45-24," + std::string(time) + "," + name + ",Z,0,";

    // Bytes left in the chunk being filled; natural is this line's length with its CR and LF.
    int64_t room = chunkStart + 16384 - static_cast<int64_t>(log.size());
    auto natural = static_cast<int64_t>(head.size() + speed.size() + 2);
    // Unpadded lines stay below 100 bytes, so after a line that leaves 100 or more the next one
    // still fits and can be padded to the border.
    if (shape.chunkBorders && room >= natural && room < natural + 100) {
      // Pad the speed field so the line ends on the border: its CR the
      // chunk's last byte, or its LF.
      bool crLast = border++ % 2 == 0;
      // With room 150 and natural 60, the CR case adds 91 zeros for a line of 151 bytes, its LF
      // being the first byte past the border; the LF case adds 90.
      int64_t want = crLast ? room + 1 : room;
      speed.insert(0, std::string(want - natural, '0'));
      chunkStart += crLast ? 16385 : 16384;
    } else if (room < natural) {
      chunkStart = static_cast<int64_t>(log.size());  // the chunk is cut back here
    }
    log += head + speed + "\r\n";
    if (shape.overlong && n % 5000 == 2500) {
      log +=
          "(D),LONG," + date + "," + time + ",LONGLINE.ZIP," + std::string(20000, 'x') + ",0,1\r\n";
      // The x's alone exceed a chunk, so a reader skips ahead to the LF and starts its next chunk
      // right after it.
      chunkStart = static_cast<int64_t>(log.size());
    }
  }
  if (shape.oldLastLine)
    log += "(D),LATE," + dateText(shape.firstDay - 10, false) + ",00:00,LATE.ZIP,Z,0,1\r\n";
  if (shape.partialLast) log += "(D),JOHN SMITH," + dateText(day, false) + ",23:59,CUT.ZIP";
  return log;
}

std::string generateDatabase(uint32_t seed, int records) {
  std::mt19937 rng(seed);
  std::vector<std::string> names = namePool(rng, records);
  // Drops the empty name at the end of the pool, which would make a blank record.
  names.pop_back();
  std::array<std::vector<std::string>, 28> byClass;
  auto put16 = [](std::string& s, int16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
  };
  for (const std::string& n : names) {
    std::string r = (n + std::string(12, ' ')).substr(0, 12);
    int k = static_cast<uint8_t>(r[0]) <= 64   ? 0
            : static_cast<uint8_t>(r[0]) <= 90 ? r[0] - 64
                                               : 27;
    bool uploaded = rng() % 3 != 0;
    // A record without an upload has 25 zero bytes and date 0, which differs from a blank uploader
    // of 25 spaces.
    r += uploaded ? std::string("OLD UPLOADER") + std::string(13, ' ') : std::string(25, '\0');
    put16(r, static_cast<int16_t>(uploaded ? 15000 + rng() % 300 : 0));
    uint32_t count = rng() % 500;
    for (int i = 0; i < 4; ++i) r += static_cast<char>((count >> (8 * i)) & 0xFF);
    put16(r, static_cast<int16_t>(count ? 15300 + rng() % 100 : 0));
    r += std::string("\x01\x02\x03", 3);  // spare bytes another writer left
    bool dup = false;
    // Names alike in 12 characters would store one key twice, so the first is kept and the result
    // may hold fewer than `records`.
    for (auto& other : byClass[k]) dup |= other.compare(0, 12, r, 0, 12) == 0;
    if (!dup) byClass[k].push_back(r);
  }
  std::string db(144, '\0');
  db[0] = static_cast<char>(210);
  int32_t total = 0;
  std::string body;
  for (int k = 0; k < 28; ++k) {
    for (auto& r : byClass[k]) body += r, ++total;
    // Totals run on across classes: 30 records in class 0 and 5 in class 1 are stored as 30 and
    // 35, so a class starts where the one before it ends.
    for (int i = 0; i < 4; ++i) db[2 + 4 * k + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
  }
  // Later than the record dates, which stop at 15399; the 15000 stored below is the earliest
  // upload date a record can have.
  int16_t last = 15400;
  db[120] = static_cast<char>(last & 0xFF);
  db[121] = static_cast<char>(last >> 8);
  db[118] = static_cast<char>(15000 & 0xFF);
  db[119] = static_cast<char>(15000 >> 8);
  return db + body;
}

}  // namespace korva::update_test
