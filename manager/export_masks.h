// Which bytes of a record's texts are padding and which a format treats
// apart, as bit masks found with vector compares, for a batch of records at
// a time: a record's text bytes take a few compares where a byte at a time
// would take dozens of steps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korva::manager {

// Bit i stands for byte i of a record; bytes 0 to 36 (its name and uploader)
// count, the others' bits are anything.
// (No initial values: the masks of a batch go to an array on the stack,
// which would be cleared for nothing.)
struct TextMasks {
  uint64_t pad;    // a blank or a NUL
  uint64_t apart;  // a control or high byte, '"', '\\' or ','
};

// How wide the instructions are that the exports use: the widest the
// processor has, or (for tests) at most 32 bytes, 16 or 1 (no vectors).
enum class MaskWidth { kWidest, k32, k16, k1 };

// What the processor has of the instructions beyond those every processor
// of its kind has that the exports use; asked once (asking the processor
// takes a while in a virtual machine).
struct VectorSupport {
  bool avx2 = false, bmi2 = false, avx512bw = false;
};
const VectorSupport& vectorSupport();

// Writes the masks of the `count` records (48 bytes each) at `records` to
// `out`.
using MaskFunction = void (*)(const char* records, size_t count, TextMasks* out);
MaskFunction maskFunction(MaskWidth width = MaskWidth::kWidest);

}  // namespace korva::manager
