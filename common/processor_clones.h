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

// A loop written for those processors alone, with their vector and bit
// instructions, beside a baseline one; the caller picks one by
// hasAvx2Lines() when it runs.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__)
#define KORVA_AVX2_LINES 1
#define KORVA_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))
#define KORVA_AVX2_INLINE inline __attribute__((always_inline, target("avx2,bmi,bmi2,popcnt")))
inline bool hasAvx2Lines() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  return has;
}
#else
#define KORVA_AVX2_LINES 0
#endif
#define KORVA_LAMBDA_INLINE __attribute__((always_inline))
