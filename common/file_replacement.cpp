#include "common/file_replacement.h"

#include "common/file_services.h"

namespace korva {
namespace {

// Lines of a list come a few dozen bytes at a time; the disk sees blocks.
constexpr size_t kGatherBytes = 64 * 1024;

}  // namespace

FileReplacement::FileReplacement(FileServices& files, std::string target, std::string temporary)
    : files_(files), target_(std::move(target)), temporary_(std::move(temporary)) {}

FileReplacement::~FileReplacement() { abandon(); }

FileFailure FileReplacement::fail(int code) {
  done_ = true;
  if (handle_ >= 0) files_.closeFile(handle_);
  handle_ = -1;
  files_.deleteFile(temporary_);
  // Set last, because closing and deleting can change fileError and the caller needs the first
  // failure.
  files_.fileError = code;
  return {code, target_};
}

FileFailure FileReplacement::begin() {
  files_.createFile(temporary_);
  if (files_.fileError != 0) return fail(files_.fileError);
  // Readable too: the rewrite reads back blocks it wrote (case twins).
  handle_ = files_.openFile(temporary_, platform::kReadWrite, platform::kCompatibility);
  if (handle_ < 0) return fail(files_.fileError);
  return {};
}

FileFailure FileReplacement::writeOut() {
  if (pending_.empty()) return {};  // a write of nothing is refused with 83
  files_.writeBytes(handle_, pending_);
  pending_.clear();
  if (files_.fileError != 0) return fail(files_.fileError);
  return {};
}

FileFailure FileReplacement::write(const std::string& bytes) {
  if (done_ || handle_ < 0) return {platform::kBadHandle, target_};
  pending_ += bytes;
  if (pending_.size() >= kGatherBytes) return writeOut();
  return {};
}

FileFailure FileReplacement::commit() {
  if (FileFailure f = finish(); f.failed()) return f;
  return replace();
}

FileFailure FileReplacement::finish() {
  if (done_ || handle_ < 0) return {platform::kBadHandle, target_};
  if (FileFailure f = writeOut(); f.failed()) return f;
  files_.flushFile(handle_);
  if (files_.fileError != 0) return fail(files_.fileError);
  if (modified_) {
    files_.fileError = files_.files().setModifiedTime(temporary_, *modified_);
    if (files_.fileError != 0) return fail(files_.fileError);
  }
  finished_ = true;
  return {};
}

FileFailure FileReplacement::replace() {
  if (done_ || !finished_) return {platform::kBadHandle, target_};
  files_.renameFile(temporary_, target_);
  if (files_.fileError != 0) return fail(files_.fileError);
  // The new file has the name; a close that fails now is its failure, with
  // nothing left to remove.
  done_ = true;
  files_.closeFile(handle_);
  handle_ = -1;
  if (files_.fileError != 0) return {files_.fileError, target_};
  return {};
}

void FileReplacement::abandon() {
  if (!done_) fail(files_.fileError);
}

}  // namespace korva
