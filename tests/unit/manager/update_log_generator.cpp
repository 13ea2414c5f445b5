/*
 * Builds transfer logs and databases as strings in memory. Both start from a random generator
 * seeded by the caller and draw names from the same pool builder, so the same arguments repeat the
 * same output, and adding a draw shifts what follows it. The log writer tracks where a reader of
 * 16384-byte chunks would start its next chunk and pads lines to end on that border. The database
 * writer sorts records into 28 classes by first byte, then puts a 144-byte header with running
 * slot totals before the slots in class order.
 */
#include "manager/update_log_generator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <set>
#include <vector>

#include "common/dates.h"
#include "common/transfer_database.h"

namespace korva::update_test {
namespace {

// Names with a comma add a ninth field to their line, and the 31-byte one overruns the 25-byte
// uploader field. The log writer picks with `% 7`, so that number must follow the length of this
// list.
const char* kUsers[] = {
    "JOHN SMITH", "SMITH, JOHN", "SYSOP", "A VERY LONG USER NAME BEYOND 25", "MARY, ANN LEE",
    "",           "BOB"};

std::string dateText(int day, bool fourDigits) {
  std::string t = dayToText(dayNumber(2024, 1, 1) + day);      // MM-DD-YYYY
  // Keeps "MM-DD-" and the last two year digits, so 01-05-2024 becomes 01-05-1924 here and
  // 01-05-24 below.
  if (fourDigits) return t.substr(0, 6) + "19" + t.substr(8);  // as hosts write
  return t.substr(0, 6) + t.substr(8);
}

std::string folded(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A name Linux hosts log: lower or mixed case, long with blanks and dots.
std::string linuxName(std::mt19937& rng) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string name(1, letters[rng() % letters.size()]);
  switch (rng() % 6) {
    case 0:  // a long one of 255 bytes
      while (name.size() < 251) name += letters[rng() % letters.size()];
      // 251 bytes and the extension make 255, the longest name the model still accepts.
      return name + ".bin";
    case 1:
    case 2:  // blanks and several dots, often past 100 bytes
      for (int words = 1 + rng() % 12; words > 0; --words) {
        name += rng() % 2 ? " " : ".";
        for (int i = 1 + rng() % 9; i > 0; --i) name += letters[rng() % letters.size()];
      }
      return name + ".tar.gz";
    default:  // short, lower or mixed case
      for (int i = rng() % 7; i > 0; --i) name += letters[rng() % letters.size()];
      return name + (rng() % 2 ? ".zip" : ".Txt");
  }
}

// The pool's names are distinct file names: no two alike but for case.
std::vector<std::string> namePool(std::mt19937& rng, int files, bool linuxNames) {
  const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!_[abz~";
  std::vector<std::string> pool;
  std::set<std::string> seen;
  while (static_cast<int>(pool.size()) < files) {
    std::string name;
    if (linuxNames && rng() % 2 == 0) {
      name = linuxName(rng);
    } else {
      int kind = rng() % 20;
      name = std::string(1, first[rng() % first.size()]);
      // At most 1 + 7 letters and a 4-byte extension, so these names fill no more than the 12
      // bytes of a short record.
      int len = 1 + rng() % 7;
      for (int i = 0; i < len; ++i) name += static_cast<char>('A' + rng() % 26);
      if (kind == 0)
        name = "VERYLONGNAME" + std::to_string(rng() % 50);  // alike in their first 12
      else
        name += std::string(".") + (rng() % 2 ? "ZIP" : "TXT");
    }
    // A name already seen in any case is dropped and the loop draws again; the 50 possible
    // VERYLONGNAME ones therefore run out without harm.
    if (seen.insert(folded(name)).second) pool.push_back(name);
  }
  pool.push_back("");  // an empty file name field
  return pool;
}

// The same file name in another case.
std::string otherCase(std::string name, std::mt19937& rng) {
  for (char& c : name) {
    if (rng() % 2 == 0) continue;
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  }
  return name;
}

}  // namespace

std::string generateLog(const LogShape& shape) {
  std::mt19937 rng(shape.seed);
  std::vector<std::string> pool = namePool(rng, shape.files, shape.linuxNames);
  std::string log;
  int day = shape.firstDay;
  int minute = 0;
  // Offset in the log where the reader's current chunk is taken to begin.
  int64_t chunkStart = 0;
  int border = 0;
  for (int n = 0; n < shape.lines; ++n) {
    if (rng() % 40 == 0) ++day, minute = 0;
    if (rng() % 3 == 0 && minute < 1439) ++minute;
    // Seven lines in ten use the first twentieth of the pool, 150 names of 3000, so counts build
    // up; max keeps the modulus above zero for small pools.
    int pick = rng() % 10 < 7 ? rng() % std::max(1, shape.files / 20)  // popular
                              : rng() % pool.size();
    std::string name = pool[pick];
    if (shape.linuxNames) {
      const int variant = rng() % 16;
      if (variant == 0) name = otherCase(name, rng);
      if (variant == 1) name.insert(name.size() / 2, 1, '\x01');  // no file's name
    }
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
    // Seven commas in all, so the field count passes but "COMMAS" stands where the date is read.
    if (bad == 1) head = "(D),SIX,COMMAS," + date + "," + time + "," + name + ",,";
    if (bad == 2) head += "9,";  // 9 commas
    if (bad == 3) head = "(D),X,13-45-24," + std::string(time) + "," + name + ",Z,0,";

    // Bytes left in the current chunk, against what the line needs with its CR and LF.
    int64_t room = chunkStart + 16384 - static_cast<int64_t>(log.size());
    auto natural = static_cast<int64_t>(head.size() + speed.size() + 2);
    if (shape.chunkBorders && room >= natural && room < natural + 100) {
      // Pad the speed field so the line ends on the border: its CR the
      // chunk's last byte, or its LF.
      bool crLast = border++ % 2 == 0;
      // With room 130 and natural 100, 31 zeros put the CR on byte 130 and the LF just past the
      // border, while 30 zeros put the LF on byte 130. A reader steps over that stray LF, hence
      // 16385 for the next chunk start.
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
      // The reader skips to the LF of a line longer than a chunk and starts afresh after it.
      chunkStart = static_cast<int64_t>(log.size());
    }
  }
  if (shape.oldLastLine)
    log += "(D),LATE," + dateText(shape.firstDay - 10, false) + ",00:00,LATE.ZIP,Z,0,1\r\n";
  // Without a line end this text is not counted, so the counted end stays at its start.
  if (shape.partialLast) log += "(D),JOHN SMITH," + dateText(day, false) + ",23:59,CUT.ZIP";
  return log;
}

std::string generateDatabase(uint32_t seed, int records, bool linuxNames, bool olderKvdbm) {
  std::mt19937 rng(seed);
  std::vector<std::string> names = namePool(rng, records, linuxNames);
  // Drops the empty name, since a record is filed by its first byte.
  names.pop_back();
  if (olderKvdbm && linuxNames) {
    // An older kvdbm kept one name in two cases apart: a lower-case one in
    // class '[' beside its upper-case twin, or two in one letter class.
    for (size_t i = 0; i < names.size(); i += 7) {
      std::string twin = names[i].substr(0, 12);
      const size_t at = i % 2 == 1 && twin.size() > 1 ? 1 : 0;
      const char lower = static_cast<char>(twin[at] | 0x20);
      if (lower < 'a' || lower > 'z') continue;
      // Flips the case of one letter: "abc.zip" at index 0 gains "Abc.zip" in class A, while
      // "Bob.zip" at index 7 gains "BOb.zip" in its own class.
      twin[at] = static_cast<char>(twin[at] ^ 0x20);
      names.push_back(twin);
    }
  }
  std::array<std::vector<std::string>, 28> byClass;
  std::set<std::string> stored;
  auto put16 = [](std::string& s, int16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
  };
  bool anyLong = false;
  for (const std::string& n : names) {
    bool uploaded = rng() % 3 != 0;
    // The values come to 36 bytes: uploader 25, upload date 2, count 4, last download date 2,
    // spare 3. A date stays zero where there was no upload or no download.
    std::string values =
        uploaded ? std::string("OLD UPLOADER") + std::string(13, ' ') : std::string(25, '\0');
    put16(values, static_cast<int16_t>(uploaded ? 15000 + rng() % 300 : 0));
    uint32_t count = rng() % 500;
    for (int i = 0; i < 4; ++i) values += static_cast<char>((count >> (8 * i)) & 0xFF);
    put16(values, static_cast<int16_t>(count ? 15300 + rng() % 100 : 0));
    values += std::string("\x01\x02\x03", 3);  // spare bytes another writer left
    // An older kvdbm cut names to 12 and filed lower-case ones under '['.
    std::string name = olderKvdbm ? n.substr(0, 12) : n;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const auto first = static_cast<uint8_t>(olderKvdbm ? name[0] : folded(name)[0]);
    // Class 0 takes bytes up to '@', 1 to 26 the letters and 27 the rest: 'C' is 67 and gives 3,
    // an unfolded 'a' is 97 and gives 27.
    int k = first <= 64 ? 0 : first <= 90 ? first - 64 : 27;
    // Cutting to 12 bytes makes some names equal, such as all the VERYLONGNAME ones; only the
    // first is kept, so the database may hold fewer records than asked. The comparison is exact,
    // so case twins stay.
    if (!stored.insert(name).second) continue;
    TransferRecord r;
    r.fileName = name;
    std::string slots = r.serialize();
    // Overwrites all after the name field in the first slot; the further slots of a long name stay
    // as serialized.
    slots.replace(12, 36, values);
    anyLong = anyLong || slots.size() > 48;
    byClass[k].push_back(slots);
  }
  std::string db(144, '\0');
  db[0] = static_cast<char>(anyLong ? 220 : 210);
  int32_t total = 0;
  std::string body;
  for (int k = 0; k < 28; ++k) {
    for (auto& r : byClass[k]) body += r, total += static_cast<int32_t>(r.size() / 48);
    // Each entry is the slot total up to the end of its class, and so the start of the next: 3
    // slots in class 0 and 2 in class 1 give 3 and 5. Slots are counted, not records, as a long
    // name takes several.
    for (int i = 0; i < 4; ++i) db[2 + 4 * k + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
  }
  // Later than any record date above, which ends at 15399. The log offset, time and fingerprint
  // bytes stay zero, so the model finds no "KF" mark and compares dates instead.
  int16_t last = 15400;
  db[120] = static_cast<char>(last & 0xFF);
  db[121] = static_cast<char>(last >> 8);
  db[118] = static_cast<char>(15000 & 0xFF);
  db[119] = static_cast<char>(15000 >> 8);
  return db + body;
}

}  // namespace korva::update_test
