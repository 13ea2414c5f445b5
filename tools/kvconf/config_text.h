// KORVA.CNF as a commented text file, one "name = value" line per field of
// the configuration table, and back. Text values stand as they are after the
// "=" (blanks around them are dropped, as the programs drop them); a byte
// below 32, 127 or "%" is written "%XX". Lines starting with "#" are comments.
#pragma once

#include <string>

namespace korva::kvconf {

// The text form of the file's bytes, every field with its meaning.
std::string configToText(const std::string& bytes);

// Applies the text's fields onto `base` (the existing file's bytes, or empty)
// and returns the new file: at least 1125 bytes; positions no field covers,
// fields the text leaves out and text fields whose value is unchanged keep
// their bytes. False with `error` ("line N: ...") on a bad line.
bool textToConfig(const std::string& text, const std::string& base, std::string& bytes,
                  std::string& error);

}  // namespace korva::kvconf
