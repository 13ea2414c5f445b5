/*
 * Builds the macro texts in a fixed order, so a text inserted or moved here can also shift
 * kFirstDownloadFact.
 */
#include "door/profile/macro_values.h"

#include "common/text_ops.h"
#include "door/profile/profile_texts.h"

namespace korva::door {

namespace {
// "@DLTIME@", the first of the download facts that run to "@NUMBER@".
constexpr size_t kFirstDownloadFact = 9;
}  // namespace

MacroValues macroValues(const ProfileValues& p, const std::string& conferenceNumberText,
                        bool utilityMode) {
  const std::string fileName = p.fileNameText.empty() ? "file" : p.fileNameText;
  // Index 0 keeps the name's padding and index 8 is the same name trimmed; index 9 is
  // downloadTimeText, where kFirstDownloadFact points.
  MacroValues values = {
      fileName,           p.firstDateText,      p.uploaderText,         p.uploadDateText,
      p.downloadsText,    p.lastDownloadText,   p.sessionFirstDateText, p.lastDateText,
      trim(fileName),     p.downloadTimeText,   p.fileSizeText,         p.timeChargedText,
      p.bytesChargedText, conferenceNumberText, p.timeOkText,           p.passwordText,
      p.bytesOkText,      p.flaggedText,        p.oldestMemberText,     p.newestMemberText,
      p.memberCountText};
  if (utilityMode) {
    // Runs to the end of the array, so the conference number at index 13 becomes "n/a" too.
    for (size_t i = kFirstDownloadFact; i < values.size(); ++i) values[i] = kNotApplicable;
  }
  return values;
}

}  // namespace korva::door
