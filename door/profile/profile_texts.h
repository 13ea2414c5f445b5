// The fixed answers of a profile.
#pragma once

#include <string>

namespace korva::door {

inline const std::string kYes = "Yes     ";
inline const std::string kNo = "No      ";
inline const std::string kNotApplicable = "n/a     ";
inline const std::string kUnavailable = "Unavailable";

inline const std::string& yesNo(bool yes) { return yes ? kYes : kNo; }

}  // namespace korva::door
