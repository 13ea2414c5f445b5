#include "common/standard_output.h"

#include <iostream>

namespace korva {

bool printToStandardOutput(const std::string& text) {
  // The stream buffers: only the flush tells whether the bytes went out.
  std::cout << text << std::flush;
  const bool written = static_cast<bool>(std::cout);
  std::cout.clear();
  return written;
}

}  // namespace korva
