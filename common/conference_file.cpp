/*
 * Reads per-conference records from the host's conference file and cuts text fields out of them.
 * The constructor takes the record length from the first two bytes, readRecord uses it to find a
 * record, and the two free functions then work on that record's bytes without touching the file.
 */
#include "common/conference_file.h"

#include "common/little_endian.h"
#include "common/text_ops.h"

namespace korva {
namespace {

constexpr size_t kDirectoryPositions[2] = {186, 242};
constexpr size_t kDirectoryWidth = 25;
constexpr size_t kPathListPosition = 516;
constexpr size_t kPathListWidth = 33;

// The bytes of a field at 1-based `position`, fewer past the record's end.
std::string_view fieldOf(std::string_view record, size_t position, size_t width) {
  // substr throws for an offset past the end, so a record too short to reach the field gives an
  // empty view instead.
  return position - 1 < record.size() ? record.substr(position - 1, width) : std::string_view();
}

}  // namespace

std::string pathListFileOf(std::string_view record) {
  const std::string_view bytes = fieldOf(record, kPathListPosition, kPathListWidth);
  const size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) return trim(std::string(bytes.substr(0, nul)));
  const bool padded = bytes.size() == kPathListWidth && bytes.back() == ' ';
  return padded ? trim(std::string(bytes)) : std::string();
}

std::string downloadDirectoryOf(std::string_view record, int which) {
  const std::string_view bytes = fieldOf(record, kDirectoryPositions[which != 0], kDirectoryWidth);
  // Without a NUL, find gives npos and substr keeps the whole field.
  return trim(std::string(bytes.substr(0, bytes.find('\0'))));
}

ConferenceFile::ConferenceFile(FileServices& files, const std::string& path) : files_(files) {
  handle_ = files_.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle_ < 0) return;
  std::string length(2, '\0');
  files_.readBytes(handle_, length);
  if (files_.fileError == 0 && readInt16(length.data()) > 0)
    recordLength_ = readInt16(length.data());
}

ConferenceFile::~ConferenceFile() {
  if (handle_ < 0) return;
  // The error is put back after the close, so a caller can still read the result of an earlier
  // operation once this object is gone.
  const int error = files_.fileError;
  files_.closeFile(handle_);
  files_.fileError = error;
}

int ConferenceFile::readRecord(int64_t conference, std::string& record) {
  record.clear();
  if (handle_ < 0 || recordLength_ == 0) return platform::kReadPastEnd;
  // The 2 skips the length word: with L = 100, conference 3 starts at offset 302.
  files_.seekFile(handle_, 2 + recordLength_ * conference);
  if (files_.fileError != 0) return files_.fileError;
  record.resize(static_cast<size_t>(recordLength_));
  files_.readBytes(handle_, record);
  return files_.fileError;
}

}  // namespace korva
