/*
 * Holds the drop file's bytes in memory, patches them at fixed length and writes them back whole.
 */
#include "door/io/drop_file_image.h"

namespace korva::door {

void DropFileImage::take(const std::string& path, const std::string& bytes, bool writable) {
  path_ = path;
  bytes_ = bytes;
  writable_ = writable;
}

void DropFileImage::setText(size_t position, const std::string& text) {
  // In a 10-byte image, two bytes fit at position 9 (8 + 2 = 10) but are dropped at position 10.
  if (bytes_.size() >= position - 1 + text.size()) bytes_.replace(position - 1, text.size(), text);
}

void DropFileImage::write() {
  if (!writable_) return;
  const int handle = files_.openFile(path_, platform::kWrite, platform::kDenyNone);
  if (handle < 0) return;
  files_.writeBytes(handle, bytes_);
  files_.closeFile(handle);
}

}  // namespace korva::door
