#include "manager/update_model.h"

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
  return static_cast<int16_t>(static_cast<uint8_t>(s[at]) |
                              (static_cast<uint8_t>(s[at + 1]) << 8));
}
void put32(std::string& s, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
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
bool parseLine(const std::string& text, Line& out) {
  std::vector<std::string> fields(1);
  for (char ch : text) {
    if (ch == ',') fields.emplace_back();
    else fields.back() += ch;
  }
  for (auto& f : fields) f.erase(0, f.find_first_not_of(" \t") == std::string::npos ? f.size() : f.find_first_not_of(" \t"));
  if (fields.size() != 8 && fields.size() != 9) return false;
  size_t k = 1;
  out.user = fields[k++];
  if (fields.size() == 9) out.user += "," + fields[k++];
  out.direction = fields[0].size() >= 2 ? fields[0][1] : 0;
  out.date = fields[k++];
  std::string time = fields[k++];
  out.name = fields[k];
  out.day = textToDay(out.date);
  if (out.day < 1 || out.day > 32767) return false;
  out.seconds = timeToSeconds(time + ":00");
  return true;
}

struct Run {
  std::string db;
  int storedFirst = 0, storedLast = 0, storedTime = 0;
  int64_t logLength = 0;
  bool processing = false;
  int latestDate = 0, latestTime = 0;
  std::vector<std::string> table;  // 48-byte entries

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
      if (c < 91 && static_cast<uint8_t>(db[pos + 48 * (count - 1)]) > c) return -1;
      if (count < 200) return -1;
      pos += 48 * count;
    }
  }

  void mergePass() {
    put16(db, 118, static_cast<int16_t>(storedFirst));
    if (storedLast < latestDate ||
        (storedLast == latestDate && latestTime > storedTime)) {
      put16(db, 120, static_cast<int16_t>(latestDate));
      put32(db, 126, latestTime);
    }
    put32(db, 122, static_cast<int32_t>(logLength));
    if (table.empty()) return;
    if (db.size() > 144 + 47) {
      for (auto& e : table) {
        if (static_cast<uint8_t>(e[0]) <= 32) continue;
        int64_t at = find(e.substr(0, 12));
        if (at < 0) continue;
        if (e.compare(12, 25, std::string(25, '\0')) == 0) {
          e.replace(12, 25, db.substr(at + 12, 25));
          e.replace(37, 2, db.substr(at + 37, 2));
          put32(e, 39, get32(e, 39) + get32(db, at + 39));
        }
        db.replace(at, 48, e);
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
      put32(out, 2 + 4 * k, written);
    }
    db = out;
  }

  void handle(const std::string& text) {
    Line line;
    if (!parseLine(text, line)) return;
    int d = line.day;
    if (storedFirst < 1) storedFirst = d;
    if (storedLast < 1) storedLast = d;
    if (d > storedLast) {
      processing = true;
      latestTime = line.seconds;
    } else if (d == storedLast) {
      latestTime = line.seconds;
      if (line.seconds > storedTime) processing = true;
    }
    latestDate = d;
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
      put32(*entry, 39, 0);
      put16(*entry, 43, 0);
    } else {
      put32(*entry, 39, get32(*entry, 39) + 1);
      put16(*entry, 43, static_cast<int16_t>(d));
    }
    if (table.size() == 1000) {
      mergePass();
      table.clear();
    }
  }
};

}  // namespace

std::string updateDatabase(std::string database, const std::string& log,
                           int databaseType) {
  Run run;
  bool existed = !database.empty();
  if (!existed) {
    database = std::string(144, '\0');
    put16(database, 0, 210);
  }
  run.db = database;
  run.logLength = static_cast<int64_t>(log.size());
  int64_t readPosition = 0;
  if (existed) {
    run.storedFirst = get16(database, 118);
    run.storedLast = get16(database, 120);
    int32_t storedOffset = get32(database, 122);
    run.storedTime = get32(database, 126);
    std::string first = log.substr(0, 65);
    first = first.substr(0, first.find('\r'));
    if (!first.empty() && first.back() == '\x1a') first.pop_back();
    Line line;
    int firstDate = parseLine(first, line) ? line.day : 0;
    if (databaseType == 3 && firstDate < run.storedLast &&
        run.logLength >= storedOffset)
      readPosition = storedOffset;
  }
  bool skipping = false;  // inside a line longer than a chunk
  while (readPosition < run.logLength) {
    int64_t rest = run.logLength - readPosition;
    std::string chunk = log.substr(readPosition, 16384);
    if (skipping) {
      size_t lf = chunk.find('\n');
      if (lf == std::string::npos) {
        readPosition += chunk.size();
      } else {
        readPosition += lf + 1;
        skipping = false;
      }
      continue;
    }
    if (rest < 16384) {
      readPosition = run.logLength;
    } else {
      readPosition += 16384;
      if (chunk.back() == '\r') {
        if (readPosition + 1 <= run.logLength) readPosition += 1;
      } else if (chunk.rfind('\n') != std::string::npos) {
        readPosition = readPosition - 16384 + chunk.rfind('\n') + 1;
      } else {
        skipping = true;
        continue;
      }
    }
    size_t start = 0;
    while (true) {
      size_t cr = chunk.find('\r', start);
      if (cr == std::string::npos) break;
      run.handle(chunk.substr(start, cr - start));
      start = cr + 2;
    }
  }
  run.mergePass();
  return run.db;
}

}  // namespace korva::update_model
