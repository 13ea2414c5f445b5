/*
 * Decides when the page is full and what the caller's answers and keys mean, leaving a stop in a
 * flag that takeStopRequest later clears.
 */
#include "door/io/pager.h"

#include <string>

namespace korva::door {

namespace {

constexpr int kCtrlK = 11;
constexpr int kCtrlS = 19;
constexpr int kCtrlX = 24;

}  // namespace

bool Pager::lineShown(bool counted, int pageLength) {
  if (!on_) return false;
  if (counted) ++lineCount_;
  return lineCount_ >= pageLength;
}

bool Pager::dueBefore(int lines, int pageStart, int pageLength) const {
  if (!on_ || lineCount_ <= pageStart) return false;
  // On a 23-line page holding 20, three more lines fit, since 23 is not above 23; four do not.
  return lineCount_ + lines > pageLength;
}

Pager::Answer Pager::answer(const std::string& text) {
  if (!text.empty() && text[0] == 'H') {
    moreHelpShown_ = true;
    return Answer::kHelp;
  }
  lineCount_ = 0;
  // Tested before the single N below, which would otherwise take this answer as a stop.
  if (text == "NS") {
    moreAnswered_ = false;
    nonStop_ = true;
    on_ = false;
    return Answer::kNonStop;
  }
  moreAnswered_ = true;
  if (!text.empty() && text[0] == 'N') {
    stopOutput_ = true;
    return Answer::kStop;
  }
  return Answer::kGoOn;
}

Pager::NonStopKey Pager::nonStopKey(int key) {
  if (key == kCtrlK || key == kCtrlX) {
    nonStop_ = false;
    stopOutput_ = true;
    return NonStopKey::kStop;
  }
  return key == kCtrlS ? NonStopKey::kPause : NonStopKey::kNone;
}

}  // namespace korva::door
