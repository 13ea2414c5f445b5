// A failure that no part of a program expected: an exception other than the
// ends' own ProgramExit (memory that could not be had, a library's error,
// a fault nobody foresaw), from the program's thread or one of its workers.
// Both programs end such a run through their own exit, never through
// std::terminate, and name it with this text.
#pragma once

#include <exception>
#include <string>

namespace korva {

// "Internal error: " and what the exception says ("not enough memory" for
// memory that could not be had).
std::string unexpectedFailureText(const std::exception_ptr& failure);

}  // namespace korva
