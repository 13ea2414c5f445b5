// A function run for every line of a log is built twice: for the x86-64
// processors of the last decade (AVX2, BMI2, POPCNT: a line's masks in two
// compares instead of four, its commas counted in one instruction) and for
// every other, the system picking one when the program starts. What such a
// function calls for each line must be inlined into it (KORVA_INLINE) to
// be built both ways too.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define KORVA_LINE_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define KORVA_LINE_CLONES
#endif
#define KORVA_INLINE inline __attribute__((always_inline))
#define KORVA_LAMBDA_INLINE __attribute__((always_inline))
