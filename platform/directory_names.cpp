/*
 * Finds a directory entry by name whatever its case, from a sorted listing kept between calls.
 * Each lookup stats the directory first, and that stamp decides whether the kept listing serves or
 * read() fills it anew. Sorting and searching fold letters through the same upper(), which the
 * binary search depends on. bytesKept_ must follow every listing filled, refilled or dropped,
 * since forgetOldest() goes by it.
 */
#include "platform/directory_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace korva::platform {
namespace {

// A file system's timestamps may step by as much as this (FAT's two
// seconds); an entry made within it of the last change may not show.
constexpr int64_t kClockStepNs = 2'000'000'000;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Capitals first, then bytes: names equal without regard to case stand
// together, the first in byte order first.
int compareNames(const char* a, const char* b) {
  for (const char *x = a, *y = b;; ++x, ++y) {
    const char cx = upper(*x), cy = upper(*y);
    if (cx != cy || cx == '\0') {
      if (cx != cy) return static_cast<unsigned char>(cx) < static_cast<unsigned char>(cy) ? -1 : 1;
      break;
    }
  }
  return std::strcmp(a, b);
}

int64_t nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

}  // namespace

bool DirectoryNames::Stamp::operator==(const Stamp& other) const {
  return device == other.device && inode == other.inode &&
         nanoseconds(modified) == nanoseconds(other.modified) &&
         nanoseconds(changed) == nanoseconds(other.changed);
}

bool DirectoryNames::read(const std::string& dir, const Stamp& stamp, Listing& listing) {
  // Taken before the names are read, so that a change made during the walk cannot pass as older
  // than the reading.
  timespec started{};
  ::clock_gettime(CLOCK_REALTIME, &started);
  DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
  if (d == nullptr) return false;
  listing.names.clear();
  listing.at.clear();
  while (dirent* e = ::readdir(d)) {
    // An offset stays right when names grows and moves its bytes; a pointer would not.
    listing.at.push_back(static_cast<uint32_t>(listing.names.size()));
    listing.names.append(e->d_name);
    listing.names.push_back('\0');
  }
  ::closedir(d);
  const char* names = listing.names.data();
  std::sort(listing.at.begin(), listing.at.end(),
            [names](uint32_t a, uint32_t b) { return compareNames(names + a, names + b) < 0; });
  listing.stamp = stamp;
  // An entry made, removed or renamed sets the directory's modification
  // time to the moment it happened.
  listing.trusted = nanoseconds(stamp.modified) + kClockStepNs < nanoseconds(started);
  return true;
}

std::string DirectoryNames::findIgnoringCase(const std::string& dir, const std::string& name) {
  struct stat st {};
  if (::stat(dir.empty() ? "/" : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  const Stamp stamp{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
  auto it = listings_.find(dir);
  if (it == listings_.end() || !it->second.trusted || !(it->second.stamp == stamp)) {
    if (it == listings_.end()) it = listings_.emplace(dir, Listing{}).first;
    // The old size comes off before read() replaces the contents; a new listing takes off 0. After
    // a failed read nothing of it is still counted, so it is simply erased.
    bytesKept_ -= it->second.names.size() + it->second.at.size() * sizeof(uint32_t);
    if (!read(dir, stamp, it->second)) {
      listings_.erase(it);
      return "";
    }
    bytesKept_ += it->second.names.size() + it->second.at.size() * sizeof(uint32_t);
  }
  Listing& listing = it->second;
  listing.lastUse = ++uses_;
  const char* names = listing.names.data();
  const auto found = std::lower_bound(
      listing.at.begin(), listing.at.end(), name, [names](uint32_t at, const std::string& key) {
        const char* entry = names + at;
        for (size_t i = 0;; ++i) {
          // The key's end counts as a NUL, as in the entries, so AB sorts before ABC.
          const char a = upper(entry[i]), b = i < key.size() ? upper(key[i]) : '\0';
          if (a != b || a == '\0')
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
        }
      });
  std::string best;
  if (found != listing.at.end()) {
    const char* entry = names + *found;
    // The search gives the first name not below the key, which may be a different one. Equal
    // lengths also keep the comparison inside the entry.
    if (std::strlen(entry) == name.size() &&
        std::equal(name.begin(), name.end(), entry,
                   [](char a, char b) { return upper(a) == upper(b); })) {
      best = entry;
    }
  }
  if (bytesKept_ > kNameBytesKept) forgetOldest();
  return best;
}

void DirectoryNames::forgetOldest() {
  // The listing just used has the highest lastUse and one always stays, so it survives even when
  // it alone exceeds the limit.
  while (bytesKept_ > kNameBytesKept && listings_.size() > 1) {
    auto oldest = std::min_element(listings_.begin(), listings_.end(), [](auto& a, auto& b) {
      return a.second.lastUse < b.second.lastUse;
    });
    bytesKept_ -= oldest->second.names.size() + oldest->second.at.size() * sizeof(uint32_t);
    listings_.erase(oldest);
  }
}

}  // namespace korva::platform
