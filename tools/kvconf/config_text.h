// KORVA.CNF as a commented text file, one "name = value" line per field of
// the configuration table, and back. Text values stand as they are after the
// "=" (blanks around them are dropped, as the programs drop them); a byte
// below 32, 127 or "%" is written "%XX". Lines starting with "#" are comments;
// the text may have LF or CR LF line ends and a UTF-8 byte order mark first.
#pragma once

#include <string>

#include "common/config_fields.h"

namespace korva::kvconf {

// The text form of the file's bytes, every field with its meaning.
std::string configToText(const std::string& bytes);

// Applies the text's fields onto `base` (the existing file's bytes, or, for a
// new file, newConfigBytes()) and returns the new file: at least 1125 bytes;
// positions no field covers, fields the text leaves out and text fields whose
// value is unchanged keep their bytes. False with `error` ("line N: ...") on
// a bad line: a number out of its field's range, a text longer than its
// field; or when the file would hold a value the programs refuse.
bool textToConfig(const std::string& text, const std::string& base, std::string& bytes,
                  std::string& error);

// A new KORVA.CNF that both programs take: the current format, database type
// 3, the security levels of a usual board, empty paths and prompts.
std::string newConfigBytes();

// Why `bytes` are not a KORVA.CNF (shorter than its 1125 bytes, a text file,
// values no setup tool writes), or empty when they may be one.
std::string configFileProblem(const std::string& bytes);

// What a text field holds, as an error names it: "transferLogPath holds at
// most 41 characters, this one has 57", and for a path the way around it.
std::string tooLongText(const ConfigField& field, size_t length);

}  // namespace korva::kvconf
