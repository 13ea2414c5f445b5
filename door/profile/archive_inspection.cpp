#include "door/profile/archive_inspection.h"

#include <algorithm>
#include <ctime>

#include "common/text_ops.h"

namespace korva::door {

namespace {

enum class Kind { kZip, kLzh, kPak, kArc, kArj, kExe, kCom, kUnknown };

constexpr int kMemberCap = 5000;
const std::string kZipLocal("PK\x03\x04", 4);
const std::string kZipCentral("PK\x01\x02", 4);
const std::string kZipEnd("PK\x05\x06", 4);
const std::string kArjId("\x60\xEA", 2);
constexpr uint8_t kArjUnixHost = 2;
constexpr uint8_t kLzhLevel2 = 2;

uint16_t u16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}
uint32_t u32(const std::string& s, size_t at) {
  return u16(s, at) | static_cast<uint32_t>(u16(s, at + 2)) << 16;
}

// A DOS date word (bits 9-15 the year from 1980, 5-8 the month, 0-4 the day)
// as "MM-DD-YY".
std::string dosDateText(uint16_t w) {
  return shortDateText((w >> 5) & 15, w & 31, 1980 + (w >> 9));
}

// Unix time stamps are shown in local time, as the archiver on that host
// lists them; years a DOS date cannot hold are held at its ends.
uint16_t dosDateOfUnixTime(uint32_t stamp) {
  const std::time_t t = static_cast<std::time_t>(stamp);
  const std::tm* at = std::localtime(&t);
  if (!at) return 0;
  const std::tm local = *at;
  const int year = local.tm_year + 1900;
  if (year < 1980) return (1 << 5) | 1;
  if (year > 2107) return static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
  return static_cast<uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

class ArchiveFile {
 public:
  ArchiveFile(platform::Files& files, const std::string& path) : files_(files) {
    if (files_.open(path, platform::kRead, platform::kDenyNone, handle_) != 0) handle_ = -1;
  }
  ~ArchiveFile() {
    if (handle_ >= 0) files_.close(handle_);
  }
  bool isOpen() const { return handle_ >= 0; }
  // Up to `size` bytes from `offset`; fewer near the end of the file, none
  // past it or after an error.
  std::string readAt(int64_t offset, size_t size) {
    std::string out;
    if (handle_ < 0 || offset < 0 || files_.seek(handle_, offset) != 0) return out;
    out.resize(size);
    size_t got = 0;
    while (got < size) {
      size_t done = 0;
      if (files_.read(handle_, out.data() + got, size - got, done) != 0 || done == 0) break;
      got += done;
    }
    out.resize(got);
    return out;
  }

 private:
  platform::Files& files_;
  int handle_ = -1;
};

// The kind the name's extension tells: the first three characters after
// its first "." (LHA is an LZH archive).
Kind kindFromExtension(const std::string& ext, bool& found) {
  static const std::string table = "ZIPLZHPAKARCARJEXECOMLHA";
  static const Kind kinds[] = {Kind::kZip, Kind::kLzh, Kind::kPak, Kind::kArc,
                               Kind::kArj, Kind::kExe, Kind::kCom, Kind::kLzh};
  found = false;
  if (ext.size() != 3) return Kind::kUnknown;
  const size_t at = table.find(ext);
  if (at == std::string::npos) return Kind::kUnknown;
  found = true;
  return at % 3 == 0 ? kinds[at / 3] : Kind::kUnknown;
}

Kind kindFromFirstBytes(ArchiveFile& file, const std::string& ext) {
  if (!file.isOpen()) return Kind::kUnknown;
  const std::string head = file.readAt(0, 8);
  if (head.size() < 8) return Kind::kUnknown;
  const std::string up = upperCase(head);
  Kind kind = Kind::kUnknown;
  if (up.find("-LH") != std::string::npos) kind = Kind::kLzh;
  if (up.find(kArjId) != std::string::npos) kind = Kind::kArj;
  if (up.find(kZipLocal) != std::string::npos) kind = Kind::kZip;
  if (static_cast<uint8_t>(up[0]) == 26 && ext == "SDN") kind = Kind::kPak;
  return kind;
}

// A self-extracting program: where its archive starts, and of what kind.
Kind findSelfExtracting(ArchiveFile& file, int64_t fileSize, int64_t& start) {
  const std::string head = upperCase(file.readAt(0, 128));
  if (head.find("SFX") != std::string::npos && fileSize > 3072) {
    const size_t at = file.readAt(1023, 2048).find("-lh");
    if (at == std::string::npos) return Kind::kUnknown;
    start = static_cast<int64_t>(at) + 1021;  // two bytes before the "-lh"
    return Kind::kLzh;
  }
  if (fileSize <= 2048) return Kind::kUnknown;
  bool arjStub = false;
  for (int64_t block = 0; block < 20480; block += 2048) {
    const std::string bytes = file.readAt(block, 2048);
    if (bytes.empty()) break;
    if (size_t at = bytes.find(kZipLocal); at != std::string::npos) {
      start = block + static_cast<int64_t>(at);
      return Kind::kZip;
    }
    if (bytes.find("aRJsfX") != std::string::npos) arjStub = true;
    if (block > 2048 && arjStub) {
      if (size_t at = bytes.find(kArjId); at != std::string::npos) {
        start = block + static_cast<int64_t>(at);
        return Kind::kArj;
      }
    }
    if (bytes.size() < 2048) break;
  }
  return Kind::kUnknown;
}

// The central directory's offset, from the end-of-directory record in the
// last 4096 bytes, else 3072 and then 2048 bytes further toward the start.
bool findZipDirectory(ArchiveFile& file, int64_t fileSize, int64_t& directory) {
  int64_t from = std::max<int64_t>(0, fileSize - 4096);
  for (int64_t step : {0, 3072, 2048}) {
    from = std::max<int64_t>(0, from - step);
    const std::string tail = file.readAt(from, 4096);
    const size_t at = tail.rfind(kZipEnd);
    if (at == std::string::npos) continue;
    const std::string record = file.readAt(from + static_cast<int64_t>(at), 22);
    if (record.size() < 20) return false;
    directory = u32(record, 16);
    return true;
  }
  return false;
}

struct Member {
  enum What { kMember, kFailed, kEndMark } what = kFailed;
  uint16_t date = 0;
  int64_t next = 0;
  bool last = false;
};

struct WalkState {
  int count = 0;
  int64_t packedSum = 0;  // ARC's end rule
};

Member zipMember(ArchiveFile& f, int64_t pos, int64_t size) {
  Member m;
  const std::string h = f.readAt(pos, 46);
  if (h.size() < 46 || h.compare(0, 4, kZipCentral) != 0) return m;
  m.what = Member::kMember;
  m.date = u16(h, 14);
  m.next = pos + 46 + u16(h, 28) + u16(h, 30) + u16(h, 32);
  m.last = m.next >= size;
  return m;
}

// Levels 0 and 1: a length byte h and h + 1 more bytes with a DOS date.
// Level 2: a 16-bit header size and a Unix time stamp. Both carry "-lh" at
// offsets 2-4; the level is the byte at offset 20.
Member lzhMember(ArchiveFile& f, int64_t pos, int64_t size) {
  Member m;
  const std::string h = f.readAt(pos, 257);
  if (h.size() < 5 || h.compare(2, 3, "-lh") != 0) return m;
  int64_t headerSize = 0;
  if (h.size() >= 22 && static_cast<uint8_t>(h[20]) == kLzhLevel2) {
    headerSize = u16(h, 0);
    if (headerSize < 22) return m;
    m.date = dosDateOfUnixTime(u32(h, 15));
  } else {
    headerSize = static_cast<uint8_t>(h[0]) + 2;
    if (headerSize < 19 || static_cast<int64_t>(h.size()) < headerSize) return m;
    m.date = u16(h, 17);
  }
  m.what = Member::kMember;
  m.next = pos + headerSize + u32(h, 7);
  m.last = m.next + 1 >= size;
  return m;
}

Member arcMember(ArchiveFile& f, int64_t pos, int64_t size, bool pak, WalkState& w) {
  Member m;
  const std::string h = f.readAt(pos, 29);
  if (h.empty() || static_cast<uint8_t>(h[0]) != 26) return m;
  if (!pak && h.size() >= 2 && h[1] == 0) {
    m.what = Member::kEndMark;
    return m;
  }
  if (h.size() < 29) return m;
  const uint32_t packed = u32(h, 15);
  m.what = Member::kMember;
  m.date = u16(h, 19);
  m.next = pos + 29 + packed;
  if (pak) {
    m.last = m.next >= size - 30 * static_cast<int64_t>(w.count);
  } else {
    w.packedSum += packed;
    m.last = 29 * static_cast<int64_t>(w.count) + w.packedSum >= size || m.next + 29 >= size;
  }
  return m;
}

// After an ARJ header's basic part and CRC come extended headers, each a
// 16-bit size, its bytes and a CRC, ended by a size of 0. Archives made on
// a Unix host may carry some (the owner's name); DOS ones carry none.
int64_t arjExtendedLength(ArchiveFile& f, int64_t at) {
  int64_t length = 0;
  for (int guard = 0; guard < 64; ++guard) {
    const std::string s = f.readAt(at + length, 2);
    length += 2;
    if (s.size() < 2 || u16(s, 0) == 0) break;
    length += u16(s, 0) + 4;
  }
  return length;
}

Member arjMember(ArchiveFile& f, int64_t pos, int64_t size) {
  Member m;
  const std::string id = f.readAt(pos, 4);
  if (id.size() < 4 || id.compare(0, 2, kArjId) != 0) return m;
  const uint16_t n = u16(id, 2);
  if (n == 0) {
    m.what = Member::kEndMark;
    return m;
  }
  const std::string h = f.readAt(pos + 4, n + 4u);
  if (h.size() < 16 || h.size() < n + 4u) return m;
  m.what = Member::kMember;
  m.date = static_cast<uint8_t>(h[3]) == kArjUnixHost ? dosDateOfUnixTime(u32(h, 8)) : u16(h, 10);
  const int64_t after = pos + 4 + n + 4;
  m.next = after + arjExtendedLength(f, after) + u32(h, 12);
  m.last = m.next + 5 > size;
  return m;
}

}  // namespace

ArchiveMembers inspectArchive(platform::Files& files, const std::string& path, int64_t fileSize) {
  ArchiveMembers result;
  const size_t slash = path.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find('.');
  const std::string ext = dot == std::string::npos ? "" : upperCase(name.substr(dot + 1, 3));

  ArchiveFile file(files, path);
  bool extensionFound = false;
  Kind kind = kindFromExtension(ext, extensionFound);
  if (!extensionFound) kind = kindFromFirstBytes(file, ext);
  int64_t start = 0;
  if (kind == Kind::kExe || kind == Kind::kCom) {
    kind = file.isOpen() ? findSelfExtracting(file, fileSize, start) : Kind::kUnknown;
  }
  if (!file.isOpen() || kind == Kind::kUnknown) return result;

  int64_t pos = start;
  if (kind == Kind::kZip) {
    if (!findZipDirectory(file, fileSize, pos)) return result;
  } else if (kind == Kind::kArj) {
    const std::string main = file.readAt(start, 4);
    if (main.size() < 4) return result;
    const int64_t after = start + 4 + u16(main, 2) + 4;
    pos = after + arjExtendedLength(file, after);
  }

  WalkState walk;
  uint16_t oldest = 0, newest = 0;
  while (true) {
    ++walk.count;
    Member m;
    switch (kind) {
      case Kind::kZip:
        m = zipMember(file, pos, fileSize);
        break;
      case Kind::kLzh:
        m = lzhMember(file, pos, fileSize);
        break;
      case Kind::kPak:
        m = arcMember(file, pos, fileSize, true, walk);
        break;
      case Kind::kArc:
        m = arcMember(file, pos, fileSize, false, walk);
        break;
      default:
        m = arjMember(file, pos, fileSize);
        break;
    }
    if (m.what == Member::kFailed && walk.count == 1) return result;
    if (m.what != Member::kMember) {
      --walk.count;
      break;
    }
    if (oldest == 0 || m.date < oldest) {
      oldest = m.date;
      result.oldestMemberText = dosDateText(m.date);
    }
    if (newest == 0 || m.date > newest) {
      newest = m.date;
      result.newestMemberText = dosDateText(m.date);
    }
    if (m.last || walk.count >= kMemberCap) break;
    pos = m.next;
  }
  result.memberCountText = padRight(std::to_string(walk.count), 8);
  return result;
}

}  // namespace korva::door
