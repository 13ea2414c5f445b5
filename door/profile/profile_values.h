// One text per profile macro, filled by the profile and read by the display
// of text files.
#pragma once

#include <string>

namespace korva::door {

struct ProfileValues {
  std::string fileNameText;  // the file of the last profile shown
};

}  // namespace korva::door
