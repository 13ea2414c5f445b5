/*
 * Replays a log over a database image held in memory and returns the resulting bytes.
 * updateDatabase picks the read position, walks the log in 16384-byte chunks and passes whole
 * lines to Run::handle, which counts them in the table; mergePass folds that table into the image.
 * Run carries what the passes share: the image, the stored and newest dates, and the flag that
 * counting has begun. The closing steps depend on their order: countedEnd is set, the fingerprint
 * is taken over it, and the last merge writes that offset to the header.
 */
#include "manager/update_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/dates.h"

namespace korva::update_model {
namespace {

// Little-endian, built up unsigned so that a byte above 127 does not spread its sign into the
// higher ones.
int32_t get32(const std::string& s, size_t at) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<uint8_t>(s[at + i]);
  return static_cast<int32_t>(u);
}
int16_t get16(const std::string& s, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
void put32(std::string& s, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i)
    s[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
void put16(std::string& s, size_t at, int16_t v) {
  s[at] = static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
  s[at + 1] = static_cast<char>(static_cast<uint16_t>(v) >> 8);
}
std::string padded(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}
// A blank or control byte gives -1, so an entry for an empty file name takes a table slot but is
// written to no class.
int classIndex(char first) {
  auto c = static_cast<uint8_t>(first);
  if (c <= 32) return -1;
  if (c <= 64) return 0;
  if (c <= 90) return c - 64;
  return 27;
}

struct Line {
  char direction;
  std::string user, date, name;
  int day;
  int seconds;
};

// Fields split at commas, blanks and tabs before each skipped.
bool parseLine(const std::string& text, Line& out, int latestDay = 32767) {
  std::vector<std::string> fields(1);
  for (char ch : text) {
    if (ch == ',')
      fields.emplace_back();
    else
      fields.back() += ch;
  }
  for (auto& f : fields)
    f.erase(
        0, f.find_first_not_of(" \t") == std::string::npos ? f.size() : f.find_first_not_of(" \t"));
  if (fields.size() != 8 && fields.size() != 9) return false;
  size_t k = 1;
  out.user = fields[k++];
  // Nine fields mean the user name held a comma. Leading blanks are already gone, so "SMITH, JOHN"
  // comes back as "SMITH,JOHN".
  if (fields.size() == 9) out.user += "," + fields[k++];
  // The second character is the D of "(D)"; a shorter field gives 0, which counts as neither
  // direction.
  out.direction = fields[0].size() >= 2 ? fields[0][1] : 0;
  out.date = fields[k++];
  std::string time = fields[k++];
  out.name = fields[k];
  out.day = textToDay(out.date);
  // The limit of 32767 keeps the day within the 16-bit fields it is stored in.
  if (out.day < 1 || out.day > 32767 || out.day > latestDay) return false;
  out.seconds = timeToSeconds(time + ":00");
  return true;
}

// The fingerprint of the log up to `offset`: FNV-1a over the offset's
// eight bytes, the first 4096 bytes and the 4096 before the offset.
uint64_t fingerprint(const std::string& log, int64_t offset) {
  std::string bytes(8, '\0');
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<char>((static_cast<uint64_t>(offset) >> (8 * i)) & 0xFF);
  bytes += log.substr(0, std::min<int64_t>(offset, 4096));
  // For an offset up to 4096 the head and the tail are the same bytes, hashed twice.
  int64_t tail = std::max<int64_t>(0, offset - 4096);
  bytes += log.substr(tail, offset - tail);
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
  return h;
}
bool hasFingerprint(const std::string& db) { return db.compare(130, 2, "KF") == 0; }
uint64_t storedFingerprint(const std::string& db) {
  uint64_t h = 0;
  for (int i = 7; i >= 0; --i) h = (h << 8) | static_cast<uint8_t>(db[132 + i]);
  return h;
}
void putFingerprint(std::string& db, uint64_t h) {
  // Clears bytes 130 to 143 first, so the four after the hash end up zero whatever they held.
  db.replace(130, 14, std::string(14, '\0'));
  db.replace(130, 2, "KF");
  for (int i = 0; i < 8; ++i) db[132 + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
}

// Table entries and stored records share one 48-byte layout: name at 0, uploader at 12, upload
// date at 37, download count at 39, last download date at 43, and three spare bytes at 45.
struct Run {
  std::string db;
  int storedFirst = 0, storedLast = 0, storedTime = 0;
  int64_t countedEnd = 0;
  bool processing = false;
  int latestDay = 32767;
  int newestDate = 0, newestTime = 0;
  std::vector<std::string> table;  // 48-byte entries

  // Returns the record's byte position, or -1. The scan starts at the name's class: for C, byte
  // 67, the total at offset 10 is where the B records end. Records within a class are not sorted,
  // so each one in a block of up to 200 is compared.
  int64_t find(const std::string& name12) {
    int c = static_cast<uint8_t>(name12[0]);
    if (c < 64) c = 64;
    if (c > 91) c = 91;
    int64_t start = c == 64 ? 0 : get32(db, 2 + 4 * (c - 65));
    int64_t pos = 144 + 48 * start;
    while (true) {
      int64_t count = 0;
      while (count < 200 && pos + 48 * (count + 1) <= static_cast<int64_t>(db.size())) ++count;
      for (int64_t i = 0; i < count; ++i)
        if (db.compare(pos + 48 * i, 12, name12) == 0) return pos + 48 * i;
      if (count == 0) return -1;
      // A block ending in a later letter ends the search. At 91 the class mixes many first bytes,
      // so there only the end of the data does.
      if (c < 91 && static_cast<uint8_t>(db[pos + 48 * (count - 1)]) > c) return -1;
      if (count < 200) return -1;
      pos += 48 * count;
    }
  }

  // The header fields are written even when the table is empty. In a pass during the run
  // countedEnd is still 0; the final pass replaces that offset.
  void mergePass() {
    put16(db, 118, static_cast<int16_t>(storedFirst));
    put16(db, 120, static_cast<int16_t>(newestDate));
    put32(db, 126, newestTime);
    put32(db, 122, static_cast<int32_t>(countedEnd));
    if (table.empty()) return;
    if (db.size() > 144 + 47) {
      for (auto& e : table) {
        if (static_cast<uint8_t>(e[0]) <= 32) continue;
        int64_t at = find(e.substr(0, 12));
        if (at < 0) continue;
        // Zero bytes here mean the entry saw downloads only, so the stored upload is kept and the
        // counts add up: 7 stored and 3 new give 10. After an upload the entry's own count stands
        // alone. An upload with an empty user holds spaces, so it is not mistaken for none.
        if (e.compare(12, 25, std::string(25, '\0')) == 0) {
          e.replace(12, 25, db.substr(at + 12, 25));
          e.replace(37, 2, db.substr(at + 37, 2));
          put32(e, 39,
                static_cast<int32_t>(
                    std::min<int64_t>(int64_t{get32(e, 39)} + get32(db, at + 39), INT32_MAX)));
        }
        db.replace(at, 48, e);
        // Blanking the name marks the entry as stored; otherwise the loop below would append it a
        // second time.
        e.replace(0, 12, std::string(12, ' '));
      }
    }
    std::string out = db.substr(0, 144);
    int32_t written = 0;
    for (int k = 0; k < 28; ++k) {
      int32_t from = k == 0 ? 0 : get32(db, 2 + 4 * (k - 1));
      int32_t to = get32(db, 2 + 4 * k);
      for (int32_t r = from; r < to; ++r) out += db.substr(144 + 48 * r, 48), ++written;
      for (auto& e : table)
        if (classIndex(e[0]) == k && e.compare(0, 12, std::string(12, ' ')) != 0)
          out += e, ++written;
      // Goes to out and not db, because the next class still needs the old totals to find its
      // records.
      put32(out, 2 + 4 * k, written);
    }
    db = out;
  }

  // Counting, once begun, stays on. With day 100, 10:00 stored, a 10:00 line is passed over, a
  // 10:01 line starts the counting, and a line of day 97 after it counts too.
  void handle(const std::string& text) {
    Line line;
    if (!parseLine(text, line, latestDay)) return;
    int d = line.day;
    if (storedFirst < 1) storedFirst = d;
    if (d > storedLast || (d == storedLast && line.seconds > storedTime)) processing = true;
    // Done before the direction is tested, so a line that is neither upload nor download still
    // moves the newest date.
    if (d > newestDate || (d == newestDate && line.seconds > newestTime)) {
      newestDate = d;
      newestTime = line.seconds;
    }
    if (!processing) return;
    std::string name = padded(line.name, 12);
    std::string* entry = nullptr;
    for (auto& e : table)
      if (e.compare(0, 12, name) == 0) entry = &e;
    bool upload = line.direction == 'U', download = line.direction == 'D';
    if (!upload && !download) return;
    if (entry == nullptr) {
      table.push_back(name + std::string(36, '\0'));
      entry = &table.back();
    }
    if (upload) {
      entry->replace(12, 25, padded(line.user, 25));
      put16(*entry, 37, static_cast<int16_t>(d));
      // An upload starts the file afresh: downloads counted earlier in this table are dropped as
      // well.
      put32(*entry, 39, 0);
      put16(*entry, 43, 0);
    } else {
      if (get32(*entry, 39) < INT32_MAX) put32(*entry, 39, get32(*entry, 39) + 1);
      put16(*entry, 43, static_cast<int16_t>(d));
    }
    // Reached only when a new name was just added. Clearing the table leaves entry dangling, so
    // nothing may use it after this.
    if (table.size() == 1000) {
      mergePass();
      table.clear();
    }
  }
};

}  // namespace

std::string updateDatabase(std::string database, const std::string& log, int databaseType,
                           const std::string& today) {
  Run run;
  bool existed = !database.empty();
  if (!existed) {
    database = std::string(144, '\0');
    put16(database, 0, 210);
  }
  run.db = database;
  // Lines dated up to one day ahead of today are still accepted.
  run.latestDay = textToDay(today) + 1;
  const int64_t logLength = static_cast<int64_t>(log.size());
  int64_t readPosition = 0;
  if (existed) {
    run.storedFirst = get16(database, 118);
    run.storedLast = run.newestDate = get16(database, 120);
    int32_t storedOffset = get32(database, 122);
    run.storedTime = run.newestTime = get32(database, 126);
    if (hasFingerprint(database)) {
      // Resumed where the counted log ends: every line after it is new.
      if (storedOffset >= 0 && storedOffset <= logLength &&
          fingerprint(log, storedOffset) == storedFingerprint(database)) {
        readPosition = storedOffset;
        // Without this, new lines from the same minute as the stored time would be passed over.
        run.processing = true;
      }
    } else {
      // Only the first 65 bytes are examined. An unreadable first line gives date 0, which is
      // below any positive storedLast and so still allows resuming at the offset. processing stays
      // off on this path, so dates go on deciding what counts.
      std::string first = log.substr(0, 65);
      first = first.substr(0, first.find('\r'));
      first = first.substr(0, first.find('\n'));
      if (!first.empty() && first.back() == '\x1a') first.pop_back();
      Line line;
      int firstDate = parseLine(first, line) ? line.day : 0;
      if (databaseType == 3 && firstDate < run.storedLast && storedOffset >= 0 &&
          logLength >= storedOffset)
        readPosition = storedOffset;
    }
  }
  if (run.storedLast < 1) run.processing = true;  // nothing counted yet
  // Lines end at LF, or at CR with the next line two bytes on; a line is
  // read only whole.
  auto handleLines = [&run](const std::string& text) {
    // For "AB", CR, LF, "CD" this handles AB and returns 4, the start of the unfinished line. A CR
    // as the last byte puts start one past the end, hence the return of text.size() below.
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) return start;
      run.handle(text.substr(start, end - start));
      start = end + (text[end] == '\r' ? 2 : 1);
    }
    return text.size();
  };
  bool skipping = false;  // inside a line longer than a chunk
  int64_t lineStart = readPosition;
  while (readPosition < logLength) {
    int64_t rest = logLength - readPosition;
    std::string chunk = log.substr(readPosition, 16384);
    if (skipping) {
      size_t lf = chunk.find('\n');
      if (lf == std::string::npos) {
        readPosition += chunk.size();
      } else {
        readPosition += lf + 1;
        lineStart = readPosition;
        skipping = false;
      }
      continue;
    }
    if (rest < 16384) {
      // A tail without a line end is left out, so the stored offset points at its first byte.
      lineStart = readPosition + handleLines(chunk);
      readPosition = logLength;
      continue;
    }
    readPosition += 16384;
    if (chunk.back() == '\r') {
      // The LF paired with this CR lies in the next chunk and is stepped over; a CR that ends the
      // log has none.
      if (readPosition + 1 <= logLength) readPosition += 1;
    } else if (chunk.rfind('\n') != std::string::npos) {
      // Moves back to just after the last LF, so the cut line begins the next chunk whole.
      readPosition = readPosition - 16384 + chunk.rfind('\n') + 1;
      chunk.resize(chunk.rfind('\n') + 1);
    } else {
      // lineStart stays at the start of the long line, so if the log ends before its LF the line
      // is not taken as read.
      skipping = true;
      continue;
    }
    lineStart = readPosition;
    handleLines(chunk);
  }
  run.countedEnd = lineStart;
  putFingerprint(run.db, fingerprint(log, run.countedEnd));
  run.mergePass();
  return run.db;
}

}  // namespace korva::update_model
