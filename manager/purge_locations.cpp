#include "manager/purge_locations.h"

#include <algorithm>
#include <cstring>

#include "common/text_ops.h"

namespace korva::manager {
namespace {

constexpr uint32_t kIndexChunkEntries = 600;

}  // namespace

void FoundNames::addDirectoryName(const std::string& name) { names_.add(upperCase(trim(name))); }

int FoundNames::addIndexFile(PathIndexFile& index) {
  std::string chunk;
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

bool FoundNames::keysOf(std::string_view name, char* upper, size_t& size, char* key, bool& hasKey) {
  size_t start = 0, end = name.size();
  auto pad = [](char c) { return c == ' ' || c == '\0'; };
  while (start < end && pad(name[start])) ++start;
  while (end > start && pad(name[end - 1])) --end;
  name = name.substr(start, end - start);
  // Names and keys are at most 12 bytes: a longer name is in neither set.
  if (name.size() > 12) return false;
  size = name.size();
  for (size_t i = 0; i < size; ++i) {
    char c = name[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view text(upper, size);
  const size_t dot = text.find('.');
  const std::string_view base = text.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  hasKey = base.size() <= 8 && ext.size() <= 3;
  if (hasKey) {
    std::memset(key, ' ', 11);
    // An empty view may hold no pointer at all, which memcpy must not get.
    if (!base.empty()) std::memcpy(key, base.data(), base.size());
    if (!ext.empty()) std::memcpy(key + 8, ext.data(), ext.size());
  }
  return true;
}

bool FoundNames::contains(std::string_view name) const {
  char upper[12], key[11];
  size_t size = 0;
  bool hasKey = false;
  if (!keysOf(name, upper, size, key, hasKey)) return false;
  if (names_.contains(std::string_view(upper, size))) return true;
  return hasKey && indexKeys_.contains(std::string_view(key, 11));
}

void FoundNames::prefetch(std::string_view name) const {
  char upper[12], key[11];
  size_t size = 0;
  bool hasKey = false;
  if (!keysOf(name, upper, size, key, hasKey)) return;
  names_.prefetch(std::string_view(upper, size));
  if (hasKey) indexKeys_.prefetch(std::string_view(key, 11));
}

}  // namespace korva::manager
