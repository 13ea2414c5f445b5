// The fixed answers of a profile and the forms its texts are shown in.
#pragma once

#include <string>

namespace korva::door {

inline const std::string kYes = "Yes     ";
inline const std::string kNo = "No      ";
inline const std::string kNotApplicable = "n/a     ";
inline const std::string kUnavailable = "Unavailable";

inline const std::string& yesNo(bool yes) { return yes ? kYes : kNo; }

// Pads with blanks on the right to `width`; longer texts stay whole.
std::string padRight(const std::string& text, size_t width);

}  // namespace korva::door
