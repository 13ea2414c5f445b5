// Texts that other users wrote (transfer log lines, database records) on
// their way to a caller's terminal.
#pragma once

#include <string>
#include <string_view>

namespace korva {

// The text with every byte below 32 and the byte 127 shown as "?", so that
// no control code of another user's making acts on the caller's terminal.
// CP437 bytes from 128 up are kept.
std::string printableText(std::string_view text);

}  // namespace korva
