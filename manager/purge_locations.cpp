#include "manager/purge_locations.h"

#include <algorithm>
#include <cstring>

#include "common/file_services.h"
#include "common/text_ops.h"

namespace korva::manager {
namespace {

std::string field(std::string_view record, size_t position, size_t width) {
  if (record.size() < position) return "";
  return trim(std::string(record.substr(position - 1, width)));
}

constexpr int64_t kIndexHeader = 128;
constexpr size_t kLayoutMarkOffset = 127;  // 1 in the host's newer layout
constexpr int64_t kIndexEntry = 13;
constexpr int64_t kIndexChunkEntries = 600;

}  // namespace

ConferencePaths conferencePaths(std::string_view record) {
  return {field(record, 516, 32), {field(record, 186, 25), field(record, 242, 25)}};
}

LocationRead readPathList(FileServices& files, const std::string& path,
                          std::vector<std::string>& locations, int& overlong) {
  const int handle = files.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) return {files.fileError};
  LocationRead result;
  for (;;) {
    std::string line = files.readLine(handle, kLocationLineLimit + 1);
    if (files.fileError == platform::kReadPastEnd) break;  // the end of the list
    if (files.fileError == platform::kZeroLengthTransfer) {
      // No line end within the limit: read past the rest of the line.
      while (files.fileError == platform::kZeroLengthTransfer) files.readLine(handle, 1 << 20);
      if (files.fileError == platform::kReadPastEnd) files.fileError = 0;
      if (files.fileError != 0) {
        result.error = files.fileError;
        break;
      }
      ++overlong;
      continue;
    }
    if (files.fileError != 0) {
      result.error = files.fileError;
      break;
    }
    locations.push_back(trim(line));
  }
  files.closeFile(handle);
  return result;
}

bool DistinctList::add(const std::string& text) {
  if (!seen_.insert(text).second) return false;
  items_.push_back(text);
  return true;
}

void FoundNames::addDirectoryName(const std::string& name) { names_.add(upperCase(trim(name))); }

LocationRead FoundNames::addIndexFile(FileServices& files, const std::string& path) {
  int handle = files.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) return {files.fileError};
  std::string header(kIndexHeader, '\0');
  files.readBytes(handle, header);
  if (files.fileError != 0) {
    const int error = files.fileError;
    files.closeFile(handle);
    return {error};
  }
  if (header[kLayoutMarkOffset] == 1) {
    files.closeFile(handle);
    return {0, true};
  }
  int64_t entries = static_cast<uint8_t>(header[0]) | (static_cast<uint8_t>(header[1]) << 8);
  LocationRead result;
  std::string chunk;
  for (int64_t done = 0; done < entries;) {
    chunk.resize(static_cast<size_t>(std::min(entries - done, kIndexChunkEntries) * kIndexEntry));
    files.readBytes(handle, chunk);  // a short read keeps the whole entries it got
    for (size_t at = 0; at + kIndexEntry <= chunk.size(); at += kIndexEntry)
      indexKeys_.add(upperCase(chunk.substr(at, 11)));
    if (files.fileError != 0) {
      // A count beyond the file's end is the host's; a failing read is not.
      if (files.fileError != platform::kReadPastEnd) result.error = files.fileError;
      break;
    }
    done += static_cast<int64_t>(chunk.size()) / kIndexEntry;
  }
  files.closeFile(handle);
  return result;
}

bool FoundNames::keysOf(std::string_view name, char* upper, size_t& size, char* key,
                        bool& hasKey) {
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
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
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
