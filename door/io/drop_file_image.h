// The drop file PCBOARD.SYS as the door read it. The sysop's flag keys
// change its bytes, and the image is written back over the file, so the
// host finds the sysop's choices when the door ends.
#pragma once

#include <string>

#include "common/file_services.h"

namespace korva::door {

class DropFileImage {
 public:
  explicit DropFileImage(platform::Files& files) : files_(files) {}

  void take(const std::string& path, const std::string& bytes, bool writable);
  const std::string& bytes() const { return bytes_; }
  // Puts `text` at 1-based `position`; an image too short for it is left
  // alone, so that the file never grows.
  void setText(size_t position, const std::string& text);
  // Writes the image over the file, which must exist: nothing is created.
  // Silent when the file cannot be opened; nothing in utility mode.
  void write();

 private:
  FileServices files_;
  std::string path_;
  std::string bytes_;
  bool writable_ = false;
};

}  // namespace korva::door
