// Little-endian integers inside byte buffers, as every file layout stores them.
#pragma once

#include <cstdint>

namespace korva {

// Assembles and splits 16-bit and 32-bit integers one byte at a time, lowest byte first, so the
// result depends on neither the machine's byte order nor the buffer's alignment.
inline int16_t readInt16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<int16_t>(u[0] | (u[1] << 8));
}

inline int32_t readInt32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // Each byte is widened to uint32_t before its shift, because a byte of 128 or more shifted by 24
  // would not fit an int.
  return static_cast<int32_t>(static_cast<uint32_t>(u[0]) | (static_cast<uint32_t>(u[1]) << 8) |
                              (static_cast<uint32_t>(u[2]) << 16) |
                              (static_cast<uint32_t>(u[3]) << 24));
}

inline void writeInt16(char* p, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<char>(u & 0xFF);
  p[1] = static_cast<char>(u >> 8);
}

inline void writeInt32(char* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

}  // namespace korva
