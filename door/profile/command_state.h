// State the profile commands keep between calls: the log scanner's results,
// the listings' read buffer and result flags.
#pragma once

namespace korva::door {

struct CommandState {};

}  // namespace korva::door
