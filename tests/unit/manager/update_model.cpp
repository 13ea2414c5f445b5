#include "manager/update_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/dates.h"

namespace korva::update_model {
namespace {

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
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
std::string folded(std::string s) {
  for (char& c : s) c = upper(c);
  return s;
}
int classIndex(char first) {
  auto c = static_cast<uint8_t>(upper(first));
  if (c <= 32) return -1;
  if (c <= 64) return 0;
  if (c <= 90) return c - 64;
  return 27;
}
bool isControl(char c) { return static_cast<uint8_t>(c) < 32 || static_cast<uint8_t>(c) == 127; }
// A name of one slot: 1 to 12 bytes, no blank at its ends, no control byte.
bool fits(const std::string& name) {
  if (name.empty() || name.size() > 12 || name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name)
    if (isControl(c)) return false;
  return true;
}

// A record: its name and the 36 bytes after a slot's name field (uploader,
// dates, count, spare); a stored one also its slots as they were read.
struct Record {
  std::string name;
  std::string values;
  std::string stored;
};

// The slots of a record: a stored one's with its values, a new one's as a
// writer lays them out.
std::string slotsOf(const Record& r) {
  if (!r.stored.empty()) return r.stored.substr(0, 12) + r.values + r.stored.substr(48);
  if (fits(r.name) || classIndex(r.name[0]) < 0) return padded(r.name, 12) + r.values;
  const char mark = static_cast<char>('@' + classIndex(r.name[0]));
  std::string out = std::string(1, mark) + '\x01' + static_cast<char>(r.name.size()) +
                    std::string(9, '\0') + r.values;
  for (size_t at = 0; at < r.name.size(); at += 46) {
    std::string piece = r.name.substr(at, 46);
    piece.resize(46, '\0');
    out += std::string(1, mark) + '\x02' + piece;
  }
  return out;
}

// The records of a database in file order, each with the slot it starts at.
struct Stored {
  Record record;
  int64_t slot;
  size_t slots;
};
std::vector<Stored> storedRecords(const std::string& db) {
  const bool markers = get16(db, 0) == 220;
  std::vector<Stored> out;
  const int64_t total = static_cast<int64_t>((db.size() - 144) / 48);
  for (int64_t s = 0; s < total;) {
    const std::string slot = db.substr(144 + 48 * s, 48);
    Stored r{{"", slot.substr(12), slot}, s, 1};
    if (markers && slot[1] == '\x01') {
      const size_t length = static_cast<uint8_t>(slot[2]);
      r.slots = 1 + (length + 45) / 46;
      for (size_t c = 1; c < r.slots; ++c) r.record.name += db.substr(144 + 48 * (s + c) + 2, 46);
      r.record.name.resize(length);
      r.record.stored = db.substr(144 + 48 * s, 48 * r.slots);
    } else {
      r.record.name = slot.substr(0, 12);
      while (!r.record.name.empty() &&
             (r.record.name.back() == ' ' || r.record.name.back() == '\0'))
        r.record.name.pop_back();
    }
    out.push_back(r);
    s += static_cast<int64_t>(r.slots);
  }
  return out;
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
  if (fields.size() == 9) out.user += "," + fields[k++];
  out.direction = fields[0].size() >= 2 ? fields[0][1] : 0;
  out.date = fields[k++];
  std::string time = fields[k++];
  out.name = fields[k];
  while (!out.name.empty() && (out.name.back() == ' ' || out.name.back() == '\t'))
    out.name.pop_back();
  out.day = textToDay(out.date);
  if (out.day < 1 || out.day > 32767) return false;
  // A name no file can have: the line counts as no transfer.
  if (out.name.size() > 255) return false;
  for (char c : out.name)
    if (isControl(c)) return false;
  if (out.day > latestDay) return false;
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

struct Entry {
  Record record;  // the name as the log first wrote it
  bool taken = false;
};

struct Run {
  std::string db;
  int storedFirst = 0, storedLast = 0, storedTime = 0;
  int64_t countedEnd = 0;
  bool processing = false;
  int latestDay = 32767;
  int newestDate = 0, newestTime = 0;
  std::vector<Entry> table;

  // The lookup both programs make: from the class start, 200 slots a chunk,
  // a record that runs on past a chunk read on into the next, stopping at
  // the first chunk whose last slot's first byte lies past the class.
  // Returns the byte offset of the record's first slot, or -1.
  int64_t find(const std::string& name) {
    const bool markers = get16(db, 0) == 220;
    if (!fits(name) && !markers) return -1;
    int c = static_cast<uint8_t>(upper(name[0]));
    if (c < 64) c = 64;
    if (c > 91) c = 91;
    int64_t start = c == 64 ? 0 : get32(db, 2 + 4 * (c - 65));
    const int64_t total = static_cast<int64_t>((db.size() - 144) / 48);
    int64_t slot = start;  // the next record's first slot
    for (int64_t chunkStart = start;; chunkStart += 200) {
      const int64_t chunkEnd = std::min(total, chunkStart + 200);
      if (chunkEnd <= chunkStart) return -1;
      while (slot < chunkEnd) {
        const int64_t at = 144 + 48 * slot;
        size_t n = 1;
        std::string stored;
        if (markers && db[at + 1] == '\x01') {
          const size_t length = static_cast<uint8_t>(db[at + 2]);
          n = 1 + (length + 45) / 46;
          for (size_t k = 1; k < n; ++k) stored += db.substr(at + 48 * k + 2, 46);
          stored.resize(length);
          if (!fits(name) && folded(stored) == folded(name)) return at;
        } else if (!(markers && db[at + 1] == '\x02') && fits(name) &&
                   folded(db.substr(at, 12)) == folded(padded(name, 12))) {
          return at;
        }
        slot += static_cast<int64_t>(n);
      }
      const int last = static_cast<uint8_t>(upper(db[144 + 48 * (chunkEnd - 1)]));
      if (c < 91 && last > c) return -1;
      if (chunkEnd == total) return -1;
    }
  }

  // The records of a database an older kvdbm grouped: a short record of
  // class '[' whose name begins with a lower-case letter moves into its
  // letter's class, merged with the first record there of its name (or the
  // first moved one), after that class's own records. What reads as a slot
  // marker in a file without them is left out.
  std::vector<std::vector<Record>> upgradedClasses() {
    const bool markers = get16(db, 0) == 220;
    std::vector<std::vector<Record>> classes(28);
    std::vector<std::vector<Record>> moved(28);
    std::vector<Stored> records = storedRecords(db);
    const int64_t bracket = get32(db, 2 + 4 * 26);
    auto mergeInto = [](Record& into, const Record& from) {
      if (get16(from.values, 25) > get16(into.values, 25))
        into.values.replace(0, 27, from.values, 0, 27);
      put32(into.values, 27,
            static_cast<int32_t>(std::min<int64_t>(
                int64_t{get32(into.values, 27)} + get32(from.values, 27), INT32_MAX)));
      put16(into.values, 31, std::max(get16(into.values, 31), get16(from.values, 31)));
      into.values.replace(33, 3, std::string(3, '\0'));
    };
    int k = 0;
    for (const Stored& r : records) {
      while (k < 27 && r.slot >= get32(db, 2 + 4 * k)) ++k;
      const std::string slot = db.substr(144 + 48 * r.slot, 48);
      if (!markers && (slot[1] == '\x01' || slot[1] == '\x02')) continue;
      const bool shortRecord = r.slots == 1 && !(markers && slot[1] == '\x02');
      const auto first = static_cast<uint8_t>(slot[0]);
      if (shortRecord && r.slot >= bracket && first >= 'a' && first <= 'z') {
        std::vector<Record>& to = moved[first - 'a' + 1];
        bool merged = false;
        for (Record& m : to) {
          if (folded(m.name) != folded(r.record.name)) continue;
          mergeInto(m, r.record);
          merged = true;
          break;
        }
        if (!merged) to.push_back(r.record);
        continue;
      }
      classes[k].push_back(r.record);
    }
    for (int c = 0; c < 28; ++c) {
      for (const Record& m : moved[c]) {
        bool merged = false;
        for (Record& r : classes[c]) {
          // A short record takes them: the first of their name.
          if (r.stored.size() != 48 || (markers && r.stored[1] == '\x02') ||
              folded(padded(r.stored.substr(0, 12), 12)) != folded(padded(m.name, 12)))
            continue;
          mergeInto(r, m);
          merged = true;
          break;
        }
        if (!merged) classes[c].push_back(m);
      }
    }
    // Short records of one name in two cases within a class, one of them
    // beginning with no lower-case letter but holding one after it: merged
    // into the first.
    auto mayBeTwin = [](const std::string& name) {
      auto lower = [](char ch) { return ch >= 'a' && ch <= 'z'; };
      return !lower(name[0]) && std::any_of(name.begin() + 1, name.end(), lower);
    };
    for (std::vector<Record>& records : classes) {
      std::vector<Record> kept;
      for (const Record& r : records) {
        const bool shortRecord = r.stored.size() == 48 && !(markers && r.stored[1] == '\x02');
        const std::string name = shortRecord ? padded(r.stored.substr(0, 12), 12) : "";
        bool merged = false;
        for (Record& into : kept) {
          if (!shortRecord || into.stored.size() != 48 ||
              folded(padded(into.stored.substr(0, 12), 12)) != folded(name))
            continue;
          const bool twins = mayBeTwin(name) || mayBeTwin(into.stored.substr(0, 12)) ||
                             std::any_of(records.begin(), records.end(), [&](const Record& o) {
                               return o.stored.size() == 48 &&
                                      folded(padded(o.stored.substr(0, 12), 12)) == folded(name) &&
                                      mayBeTwin(o.stored.substr(0, 12));
                             });
          if (!twins) break;
          mergeInto(into, r);
          merged = true;
          break;
        }
        if (!merged) kept.push_back(r);
      }
      records = std::move(kept);
    }
    return classes;
  }

  // The database of these classes' records; formatVersion 220 when one is
  // long, else the stored one (210 for 220).
  void write(const std::vector<std::vector<Record>>& classes) {
    std::string out = db.substr(0, 144);
    int32_t written = 0;
    bool anyLong = false;
    for (int k = 0; k < 28; ++k) {
      for (const Record& r : classes[k]) {
        const std::string slots = slotsOf(r);
        anyLong = anyLong || slots.size() > 48;
        out += slots;
        written += static_cast<int32_t>(slots.size() / 48);
      }
      put32(out, 2 + 4 * k, written);
    }
    if (anyLong) {
      put16(out, 0, 220);
    } else if (get16(out, 0) == 220) {
      put16(out, 0, 210);
    }
    db = out;
  }

  void mergePass() {
    put16(db, 118, static_cast<int16_t>(storedFirst));
    put16(db, 120, static_cast<int16_t>(newestDate));
    put32(db, 126, newestTime);
    put32(db, 122, static_cast<int32_t>(countedEnd));
    if (table.empty()) return;
    write(upgradedClasses());
    if (db.size() > 144 + 47) {
      for (Entry& e : table) {
        if (static_cast<uint8_t>(e.record.name[0]) <= 32) continue;
        int64_t at = find(e.record.name);
        if (at < 0) continue;
        std::string& v = e.record.values;
        if (v.compare(0, 25, std::string(25, '\0')) == 0) {
          v.replace(0, 25, db.substr(at + 12, 25));
          v.replace(25, 2, db.substr(at + 37, 2));
          put32(v, 27,
                static_cast<int32_t>(
                    std::min<int64_t>(int64_t{get32(v, 27)} + get32(db, at + 39), INT32_MAX)));
        }
        db.replace(at + 12, 36, v);  // the stored name stays as it is
        e.taken = true;
      }
    }
    std::vector<std::vector<Record>> classes(28);
    for (const Stored& r : storedRecords(db)) classes[classOfSlot(r.slot)].push_back(r.record);
    for (const Entry& e : table)
      if (!e.taken) classes[classIndex(e.record.name[0])].push_back(e.record);
    write(classes);
  }

  // The class whose range holds a slot.
  int classOfSlot(int64_t slot) {
    for (int k = 0; k < 27; ++k)
      if (slot < get32(db, 2 + 4 * k)) return k;
    return 27;
  }

  void handle(const std::string& text) {
    Line line;
    if (!parseLine(text, line, latestDay)) return;
    int d = line.day;
    if (storedFirst < 1) storedFirst = d;
    if (d > storedLast || (d == storedLast && line.seconds > storedTime)) processing = true;
    if (d > newestDate || (d == newestDate && line.seconds > newestTime)) {
      newestDate = d;
      newestTime = line.seconds;
    }
    if (!processing) return;
    const std::string& name = line.name;
    if (name.empty() || static_cast<uint8_t>(name[0]) <= 32) return;
    Entry* entry = nullptr;
    for (auto& e : table)
      if (folded(e.record.name) == folded(name)) entry = &e;
    bool upload = line.direction == 'U', download = line.direction == 'D';
    if (!upload && !download) return;
    if (entry == nullptr) {
      table.push_back({{name, std::string(36, '\0'), ""}, false});
      entry = &table.back();
    }
    std::string& v = entry->record.values;
    if (upload) {
      v.replace(0, 25, padded(line.user, 25));
      put16(v, 25, static_cast<int16_t>(d));
      put32(v, 27, 0);
      put16(v, 31, 0);
    } else {
      if (get32(v, 27) < INT32_MAX) put32(v, 27, get32(v, 27) + 1);
      put16(v, 31, static_cast<int16_t>(d));
    }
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
