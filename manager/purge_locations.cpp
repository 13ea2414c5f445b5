/*
 * Gathers file names into two sets and answers whether a given name is in either. Directory
 * listings fill names_ with whole upper-cased names, and index files fill indexKeys_ with the keys
 * of their entries. Lookups go through keysOf, which yields both forms of a name. Both contains
 * and prefetch write the name into upper_ although they are const, so calls on one object must not
 * overlap across threads.
 */
#include "manager/purge_locations.h"

#include <algorithm>
#include <cstring>

#include "common/file_name_case.h"
#include "common/text_ops.h"

namespace korva::manager {
namespace {

constexpr uint32_t kIndexChunkEntries = 600;

}  // namespace

void FoundNames::addDirectoryName(const std::string& name) { names_.add(upperCase(trim(name))); }

int FoundNames::addIndexFile(PathIndexFile& index) {
  std::string chunk;
  // The last block is cut to what is left: 1300 entries are asked for as 600, 600 and 100.
  for (uint32_t done = 0; done < index.entryCount();) {
    const int error =
        index.readEntries(done, std::min(index.entryCount() - done, kIndexChunkEntries), chunk);
    // A short read keeps the whole entries it got.
    for (size_t at = 0; at + kPathIndexEntrySize <= chunk.size(); at += kPathIndexEntrySize)
      indexKeys_.add(upperCase(std::string(pathIndexEntryKey(std::string_view(chunk).substr(at)))));
    // A count beyond the file's end is the host's; a failing read is not.
    if (error != 0) return error == platform::kReadPastEnd ? 0 : error;
    done += static_cast<uint32_t>(chunk.size() / kPathIndexEntrySize);
  }
  return 0;
}

bool FoundNames::keysOf(std::string_view name, std::string& upper, char* key, bool& hasKey) {
  size_t start = 0, end = name.size();
  auto pad = [](char c) { return c == ' ' || c == '\0'; };
  while (start < end && pad(name[start])) ++start;
  while (end > start && pad(name[end - 1])) --end;
  name = name.substr(start, end - start);
  upper = foldedName(name);
  const std::string_view text(upper);
  const size_t dot = text.find('.');
  const std::string_view base = text.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  // The first dot splits the name. README.TXT becomes README, two blanks and TXT; a base of nine
  // characters gets no key, so such a name can be found only in names_.
  hasKey = base.size() <= 8 && ext.size() <= 3;
  if (hasKey) {
    std::memset(key, ' ', 11);
    // An empty view may hold no pointer at all, which memcpy must not get.
    if (!base.empty()) std::memcpy(key, base.data(), base.size());
    if (!ext.empty()) std::memcpy(key + 8, ext.data(), ext.size());
  }
  return !upper.empty();
}

bool FoundNames::contains(std::string_view name) const {
  char key[11];
  std::string& upper = upper_;
  bool hasKey = false;
  if (!keysOf(name, upper, key, hasKey)) return false;
  if (names_.contains(upper)) return true;
  return hasKey && indexKeys_.contains(std::string_view(key, 11));
}

void FoundNames::prefetch(std::string_view name) const {
  char key[11];
  std::string& upper = upper_;
  bool hasKey = false;
  if (!keysOf(name, upper, key, hasKey)) return;
  names_.prefetch(upper);
  if (hasKey) indexKeys_.prefetch(std::string_view(key, 11));
}

}  // namespace korva::manager
