// The sysop's keys as the manager reads them: the BIOS model of readKey
// (ASCII code, or the negated scan code of a special key).
#pragma once

#include <cstdint>

#include "manager/run_end.h"

namespace korva::manager {

struct ManagerRun;

inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyHome = -71;
inline constexpr int kKeyLeft = -75;
inline constexpr int kKeyRight = -77;
inline constexpr int kKeyEnd = -79;
inline constexpr int kKeyInsert = -82;
inline constexpr int kKeyDelete = -83;

// The next key; does not wait: 0 when no key is there.
int nextKey(ManagerRun& m);
// Throws away every key typed so far.
void drainKeys(ManagerRun& m);
// Shows the screen and waits up to `timeoutMs` for a key, which it takes;
// 0 when the time ran out; the run's end when a stop signal came while it
// waited (stopIfAsked). Blocks in the platform's waiter, never spins.
OrEnd<int> waitKey(ManagerRun& m, int64_t timeoutMs);

}  // namespace korva::manager
