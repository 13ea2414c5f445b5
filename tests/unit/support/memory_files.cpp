/*
 * Models a file tree as one flat map from upper-cased absolute path to entry, with no nested
 * nodes. Calls that take a path first make it canonical, and those that need an existing parent
 * check it before the entry itself, which decides the error reported. Entries and open handles
 * share a file's content through shared_ptr, so links see the same bytes and a handle outlives the
 * removal or renaming of its name. Handle calls look the number up in a second map and test its
 * rights before touching the content.
 */
#include "support/memory_files.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/wildcard_match.h"
#include "support/fake_clock.h"

namespace korva::test {
namespace {

using namespace platform;

// Empty components vanish, so "//a/b/" gives a and b, and "/" gives an empty list.
std::vector<std::string> splitPath(const std::string& s) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : s) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string firstComponent(const std::string& canonicalPath) {
  auto parts = splitPath(canonicalPath);
  return parts.empty() ? "" : parts.front();
}

bool isDrive(const std::string& component) { return component.size() == 2 && component[1] == ':'; }

}  // namespace

// Works on components, so "c:\PCB\..\X.TXT" becomes C:, PCB, then C: alone, and ends as
// "/C:/X.TXT". A drive letter always starts at that drive's top, so "C:X" gives "/C:/X" whatever
// the current directory is.
std::string MemoryFiles::canonical(const std::string& path) const {
  std::string s = path;
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  std::vector<std::string> parts;
  if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
    parts.push_back(std::string(1, static_cast<char>(std::toupper(s[0]))) + ":");
    s = s.substr(2);
  } else if (s.empty() || s[0] != '/') {
    // cwd_ was made canonical when it was set, so splitting it is enough.
    parts = splitPath(cwd_);
  }
  for (std::string& part : splitPath(s)) {
    if (part == ".") continue;
    if (part == "..") {
      // Going up stops at the top or at the drive: "C:\..\X" stays "/C:/X" and cannot leave C:.
      if (!parts.empty() && !isDrive(parts.back())) parts.pop_back();
      continue;
    }
    // README. is README, as on DOS.
    if (part.size() > 1 && part.back() == '.' && part[part.size() - 2] != '.') part.pop_back();
    parts.push_back(part);
  }
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

// The map key, which makes lookups ignore case. The cast to unsigned char matters because toupper
// is undefined for negative values, which bytes above 127 can be.
std::string MemoryFiles::key(const std::string& canonicalPath) {
  std::string k = canonicalPath;
  for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

// "/C:/PCB" gives "/C:", while "/C:" and "/" both give "/".
std::string MemoryFiles::parentOf(const std::string& canonicalPath) {
  size_t slash = canonicalPath.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : canonicalPath.substr(0, slash);
}

std::string MemoryFiles::lastOf(const std::string& canonicalPath) {
  return canonicalPath.substr(canonicalPath.rfind('/') + 1);
}

// The top directory has no entry in the map, so a fixed one stands for it. Other pointers returned
// stay valid until that entry is erased, since a std::map does not move its nodes.
const MemoryFiles::Entry* MemoryFiles::find(const std::string& canonicalPath) const {
  static const Entry root{"", true, nullptr};
  if (canonicalPath == "/") return &root;
  auto it = entries_.find(key(canonicalPath));
  return it == entries_.end() ? nullptr : &it->second;
}

// With only C: present, "/D:/X" gives kInvalidDrive and "/C:/NO/X" gives kPathNotFound. A parent
// that is a file also counts as not found.
int MemoryFiles::parentError(const std::string& canonicalPath) const {
  const std::string parent = parentOf(canonicalPath);
  const Entry* dir = find(parent);
  if (dir != nullptr && dir->directory) return kOk;
  const std::string first = firstComponent(canonicalPath);
  if (isDrive(first) && find("/" + first) == nullptr) return kInvalidDrive;
  return kPathNotFound;
}

// Looks up each leading part of the path in turn to recover its created spelling. Parts that do
// not exist keep the caller's spelling, so the path need not exist.
std::string MemoryFiles::displayPath(const std::string& canonicalPath) const {
  std::string out, prefix;
  for (const auto& part : splitPath(canonicalPath)) {
    prefix += "/" + part;
    const Entry* e = find(prefix);
    out += "/" + (e != nullptr ? e->name : part);
  }
  return out.empty() ? "/" : out;
}

std::time_t MemoryFiles::now() const { return clock_ != nullptr ? clock_->timeT() : 0; }

void MemoryFiles::addDirectory(const std::string& path) {
  std::string prefix;
  for (const auto& part : splitPath(canonical(path))) {
    prefix += "/" + part;
    // An entry already there is left alone, which keeps its contents and the case of its name.
    if (find(prefix) == nullptr) entries_[key(prefix)] = Entry{part, true, nullptr};
  }
}

void MemoryFiles::addFile(const std::string& path, const std::string& content,
                          std::time_t modified) {
  const std::string cp = canonical(path);
  addDirectory(parentOf(cp));
  // A fresh Content replaces any earlier one, so handles already open on the path keep the old
  // bytes.
  auto data = std::make_shared<Content>(Content{content, modified});
  entries_[key(cp)] = Entry{lastOf(cp), false, data};
}

std::optional<std::string> MemoryFiles::contents(const std::string& path) const {
  const Entry* e = find(canonical(path));
  // Directories carry a null content pointer, so this test must come before the dereference below.
  if (e == nullptr || e->directory) return std::nullopt;
  return e->content->bytes;
}

bool MemoryFiles::exists(const std::string& path) const { return find(canonical(path)) != nullptr; }

MemoryFiles::Handle* MemoryFiles::handle(int h) {
  auto it = handles_.find(h);
  return it == handles_.end() ? nullptr : &it->second;
}

// Compares content, not paths, so two links to one file conflict with each other. Lock handles
// have a Content of their own and never match here.
bool MemoryFiles::conflicts(const std::shared_ptr<Content>& content, const ShareRights& r) const {
  for (const auto& [number, open] : handles_) {
    if (open.content == content && sharesConflict(open.rights, r)) return true;
  }
  return false;
}

// The order of the checks settles which error wins when several apply: bad modes come before a
// missing path, and the handle limit before a sharing conflict. On failure the handle stays -1.
int MemoryFiles::open(const std::string& path, int access, int share, int& handle) {
  handle = -1;
  if (!validAccessAndShare(access, share)) return kBadAccessOrShare;
  const std::string cp = canonical(path);
  if (int err = parentError(cp)) return err;
  const Entry* e = find(cp);
  if (e == nullptr) return kFileNotFound;
  if (e->directory) return kAccessDenied;
  if (openHandleCount() >= maxHandles_) return kTooManyFiles;
  const ShareRights rights = shareRights(access, share);
  if (conflicts(e->content, rights)) return kSharingViolation;
  // Numbers are not reused, so a handle used after its close gives kBadHandle and cannot reach a
  // newer file.
  handle = nextHandle_++;
  handles_[handle] = Handle{e->content, 0, rights, {}};
  return kOk;
}

// Leaves no handle open; the caller opens the file separately. An existing file needs the same
// sharing rights as a read/write compatibility open.
int MemoryFiles::create(const std::string& path) {
  const std::string cp = canonical(path);
  if (int err = parentError(cp)) return err;
  auto it = entries_.find(key(cp));
  if (it != entries_.end()) {
    if (it->second.directory) return kAccessDenied;
    if (conflicts(it->second.content, shareRights(kReadWrite, kCompatibility))) {
      return kSharingViolation;
    }
    // Emptied in place, so other links to the file see it empty too.
    it->second.content->bytes.clear();
    it->second.content->modified = now();
    return kOk;
  }
  entries_[key(cp)] = Entry{lastOf(cp), false, std::make_shared<Content>(Content{"", now()})};
  return kOk;
}

// Drops the handle's share of the content, which frees the bytes of a removed file once no name or
// handle is left. It also releases a lock, as that lives in the handle.
int MemoryFiles::close(int h) { return handles_.erase(h) == 1 ? kOk : kBadHandle; }

int MemoryFiles::read(int h, char* data, size_t size, size_t& done) {
  done = 0;
  Handle* open = handle(h);
  if (open == nullptr) return kBadHandle;
  if (!open->rights.reads) return kAccessDenied;
  const std::string& bytes = open->content->bytes;
  // Reading at or past the end succeeds with done at 0. Without this return the unsigned
  // subtraction below would wrap for a position past the end.
  if (open->position >= static_cast<int64_t>(bytes.size())) return kOk;
  // With 10 bytes, position 7 and size 5, done is 3.
  done = std::min(size, bytes.size() - static_cast<size_t>(open->position));
  bytes.copy(data, done, static_cast<size_t>(open->position));
  open->position += static_cast<int64_t>(done);
  return kOk;
}

// Takes its own offset and leaves the handle's position alone, so it can be mixed with read.
int MemoryFiles::readAt(int h, int64_t offset, char* data, size_t size, size_t& done) {
  done = 0;
  Handle* open = handle(h);
  if (open == nullptr) return kBadHandle;
  if (!open->rights.reads) return kAccessDenied;
  if (offset < 0) return kOtherError;
  const std::string& bytes = open->content->bytes;
  if (offset >= static_cast<int64_t>(bytes.size())) return kOk;
  done = std::min(size, bytes.size() - static_cast<size_t>(offset));
  bytes.copy(data, done, static_cast<size_t>(offset));
  return kOk;
}

int MemoryFiles::write(int h, const char* data, size_t size, size_t& done) {
  done = 0;
  Handle* open = handle(h);
  if (open == nullptr) return kBadHandle;
  if (!open->rights.writes) return kAccessDenied;
  std::string& bytes = open->content->bytes;
  // The disk takes what fits: the file may grow by `capacity_` bytes.
  const int64_t size64 = static_cast<int64_t>(size);
  // Overwriting existing bytes is free and only growth uses capacity. With 10 bytes, capacity 4
  // and position 8, room is 6: two bytes overwritten and four added. A request for 8 then stores
  // 6, leaves capacity 0 and returns kDiskFull with done at 6.
  const int64_t room = static_cast<int64_t>(bytes.size()) + capacity_ - open->position;
  const size_t fits = static_cast<size_t>(std::clamp<int64_t>(room, 0, size64));
  if (fits == 0 && size > 0) return kDiskFull;
  const int64_t newEnd = open->position + static_cast<int64_t>(fits);
  if (newEnd > static_cast<int64_t>(bytes.size())) {
    capacity_ -= newEnd - static_cast<int64_t>(bytes.size());
    // Must precede the replace, which throws when the position lies past the end. A gap left by
    // seek is filled with zeros and charged too: writing 3 bytes at 12 in a 10-byte file costs 5.
    bytes.resize(static_cast<size_t>(newEnd), '\0');
  }
  bytes.replace(static_cast<size_t>(open->position), fits, data, fits);
  open->position = newEnd;
  open->content->modified = now();
  done = fits;
  return fits == size ? kOk : kDiskFull;
}

// An offset past the end is accepted and does not change the file until something is written
// there.
int MemoryFiles::seek(int h, int64_t offset) {
  Handle* open = handle(h);
  if (open == nullptr) return kBadHandle;
  if (offset < 0) return kOtherError;
  open->position = offset;
  return kOk;
}

int MemoryFiles::position(int h, int64_t& offset) {
  Handle* open = handle(h);
  if (open == nullptr) return kBadHandle;
  offset = open->position;
  return kOk;
}

int MemoryFiles::length(int h, int64_t& size) {
  Handle* open = handle(h);
  if (open == nullptr) return kBadHandle;
  size = static_cast<int64_t>(open->content->bytes.size());
  return kOk;
}

int MemoryFiles::flush(int h) { return handle(h) == nullptr ? kBadHandle : kOk; }

// Only shortens: a size at or beyond the end keeps the bytes but still updates the time. The
// handle's position does not move.
int MemoryFiles::truncate(int h, int64_t size) {
  Handle* open = handle(h);
  if (open == nullptr) return kBadHandle;
  if (!open->rights.writes) return kAccessDenied;
  std::string& bytes = open->content->bytes;
  if (size < static_cast<int64_t>(bytes.size())) bytes.resize(static_cast<size_t>(size));
  open->content->modified = now();
  return kOk;
}

int MemoryFiles::remove(const std::string& path) {
  const std::string cp = canonical(path);
  if (int err = parentError(cp)) return err;
  auto it = entries_.find(key(cp));
  if (it == entries_.end()) return kFileNotFound;
  if (it->second.directory) return kAccessDenied;
  // Only the name goes. Open handles and other links still hold the content.
  entries_.erase(it);
  return kOk;
}

int MemoryFiles::link(const std::string& from, const std::string& to) {
  const std::string cf = canonical(from), ct = canonical(to);
  if (int err = parentError(cf)) return err;
  const Entry* source = find(cf);
  if (source == nullptr) return kFileNotFound;
  if (source->directory) return kAccessDenied;
  if (int err = parentError(ct)) return err;
  if (find(ct) != nullptr) return kAccessDenied;  // EEXIST
  const std::string driveFrom = firstComponent(cf), driveTo = firstComponent(ct);
  // A drive path and a native path count as different devices as well, while two native paths are
  // always on the same one.
  if ((isDrive(driveFrom) || isDrive(driveTo)) && key(driveFrom) != key(driveTo)) {
    return kNotSameDevice;
  }
  // Copying the entry copies the shared pointer, so both names lead to one Content.
  Entry entry = *source;
  entry.name = lastOf(ct);
  entries_[key(ct)] = entry;
  return kOk;
}

int MemoryFiles::linkCount(int h, int& count) {
  Handle* open = handle(h);
  if (open == nullptr) return kBadHandle;
  count = 0;
  // Counts names that share the content, so a file removed while open reports 0. Directories hold
  // null and never match.
  for (const auto& [name, entry] : entries_) count += entry.content == open->content ? 1 : 0;
  return kOk;
}

int MemoryFiles::rename(const std::string& from, const std::string& to) {
  const std::string cf = canonical(from), ct = canonical(to);
  if (int err = parentError(cf)) return err;
  const Entry* source = find(cf);
  if (source == nullptr) return kFileNotFound;
  if (int err = parentError(ct)) return err;
  const std::string driveFrom = firstComponent(cf), driveTo = firstComponent(ct);
  if ((isDrive(driveFrom) || isDrive(driveTo)) && key(driveFrom) != key(driveTo)) {
    return kNotSameDevice;
  }
  const Entry* target = find(ct);
  if (target != nullptr && target->directory) return kAccessDenied;
  // A change of case alone keeps the map key, so only the stored name is updated.
  if (key(cf) == key(ct)) {
    entries_[key(cf)].name = lastOf(ct);
    return kOk;
  }
  // Move the entry and, for a directory, everything below it.
  const std::string fromKey = key(cf), toKey = key(ct);
  // Collected aside so that the loop never meets keys it has just written.
  std::map<std::string, Entry> moved;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // The added "/" keeps "/C:/PCB2" out when "/C:/PCB" is renamed.
    if (it->first == fromKey || it->first.rfind(fromKey + "/", 0) == 0) {
      // Renaming "/C:/A" to "/C:/B" turns "/C:/A/X.TXT" into "/C:/B" plus "/X.TXT".
      moved[toKey + it->first.substr(fromKey.size())] = it->second;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  moved[toKey].name = lastOf(ct);
  // Replaces a file already at the target path; handles open on it keep its old content.
  for (auto& [k, e] : moved) entries_[k] = e;
  return kOk;
}

// The lock belongs to the path, not the content, and does not stop open or write. It lasts until
// the returned handle is closed.
int MemoryFiles::lockExclusive(const std::string& path, int& handle) {
  handle = -1;
  const std::string cp = canonical(path);
  if (cp != "/") {
    if (int err = parentError(cp)) return err;
    if (find(cp) == nullptr) return kFileNotFound;
  }
  for (const auto& [number, open] : handles_) {
    // Ordinary handles have an empty lockKey, which cannot equal a key because those start with
    // "/".
    if (open.lockKey == key(cp)) return kSharingViolation;
  }
  handle = nextHandle_++;
  handles_[handle] = Handle{std::make_shared<Content>(), 0, {}, key(cp)};
  return kOk;
}

// On an error, held is left as the caller set it.
int MemoryFiles::lockHeld(const std::string& path, bool& held) {
  const std::string cp = canonical(path);
  if (cp != "/") {
    if (int err = parentError(cp)) return err;
    if (find(cp) == nullptr) return kFileNotFound;
  }
  held = false;
  for (const auto& [number, open] : handles_) held = held || open.lockKey == key(cp);
  return kOk;
}

// Matches one directory level, with wildcards only in the last component. Results come in order of
// upper-cased path, and no match is an error, not an empty success.
int MemoryFiles::list(const std::string& spec, std::vector<DirEntry>& found) {
  found.clear();
  const std::string cp = canonical(spec);
  if (int err = parentError(cp)) return err;
  const std::string dirKey = key(parentOf(cp));
  const std::string pattern = lastOf(cp);
  for (const auto& [k, e] : entries_) {
    if (key(parentOf(k)) != dirKey || !dosNameMatches(pattern, e.name)) continue;
    DirEntry d;
    d.name = e.name;
    d.directory = e.directory;
    if (!e.directory) {
      d.size = static_cast<int64_t>(e.content->bytes.size());
      d.modified = e.content->modified;
    }
    found.push_back(d);
  }
  return found.empty() ? kFileNotFound : kOk;
}

int MemoryFiles::listNames(const std::string& spec, std::vector<DirEntry>& found) {
  const int err = list(spec, found);
  for (DirEntry& d : found) d.size = d.modified = 0;
  return err;
}

bool MemoryFiles::isDirectory(const std::string& path) {
  const Entry* e = find(canonical(path));
  return e != nullptr && e->directory;
}

int MemoryFiles::modifiedTime(const std::string& path, std::time_t& when) {
  const std::string cp = canonical(path);
  if (int err = parentError(cp)) return err;
  const Entry* e = find(cp);
  if (e == nullptr) return kFileNotFound;
  // Directories have no content to hold a time, so they report 0, and setModifiedTime accepts them
  // without storing anything.
  when = e->directory ? 0 : e->content->modified;
  return kOk;
}

int MemoryFiles::setModifiedTime(const std::string& path, std::time_t when) {
  const std::string cp = canonical(path);
  if (int err = parentError(cp)) return err;
  const Entry* e = find(cp);
  if (e == nullptr) return kFileNotFound;
  if (!e->directory) e->content->modified = when;
  return kOk;
}

int MemoryFiles::freeSpace(const std::string& path, int64_t& bytes) {
  if (!isDirectory(path)) return kPathNotFound;
  // One pool serves the whole tree, so every drive reports the same figure.
  bytes = capacity_;
  return kOk;
}

std::string MemoryFiles::nativePath(const std::string& path) {
  return displayPath(canonical(path));
}

}  // namespace korva::test
