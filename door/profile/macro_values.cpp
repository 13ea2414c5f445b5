/*
 * Copies a profile's texts, field by field, into the value set a display file is shown with. The
 * name and the record's texts are taken in both modes. After them utility mode fills the remaining
 * fields with one substitute and returns early, while a caller's run copies the finished texts and
 * turns the request's flags into yes or no.
 */
#include "door/profile/macro_values.h"

#include "common/text_ops.h"
#include "door/profile/profile_texts.h"

namespace korva::door {

MacroValues macroValues(const ProfileValues& p, const std::string& conferenceNumberText,
                        bool utilityMode) {
  const std::string fileName = p.fileNameText.empty() ? "file" : p.fileNameText;
  MacroValues values;
  values.fileNameField = fileName;
  values.databaseFirstDate = p.firstDateText;
  values.uploader = p.uploaderText;
  values.uploadDate = p.uploadDateText;
  values.downloadCount = p.downloadsText;
  values.lastDownloadDate = p.lastDownloadText;
  values.sessionFirstDate = p.sessionFirstDateText;
  values.lastDate = p.lastDateText;
  // The same name without its padding: "ABC.ZIP     " stays as it is in fileNameField and becomes
  // "ABC.ZIP" here.
  values.fileName = trim(fileName);
  // The download facts are the caller's own: a sysop's utility run has none.
  if (utilityMode) {
    for (std::string* fact :
         {&values.downloadTime, &values.fileSize, &values.timeCharged, &values.bytesCharged,
          &values.conferenceNumber, &values.timeOk, &values.password, &values.bytesOk,
          &values.flagged, &values.oldestMemberDate, &values.newestMemberDate,
          &values.memberCount}) {
      *fact = kNotApplicable;
    }
    return values;
  }
  values.downloadTime = p.downloadTimeText;
  values.fileSize = p.fileSizeText;
  // The disk checks found the file: its charges, its password and whether
  // it is flagged are known.
  const bool checked = !p.foundName.empty();
  // Without a found name these four keep their initial values, as neither answer would be true.
  if (checked) {
    // The fact says free and the macro says charged, hence the negation: timeFree set shows "No".
    values.timeCharged = yesNo(!p.timeFree);
    values.bytesCharged = yesNo(!p.bytesFree);
    values.password = yesNo(p.passwordGuarded);
    values.flagged = yesNo(p.alreadyFlagged || p.flaggedByCaller);
  }
  values.conferenceNumber = conferenceNumberText;
  values.timeOk = p.timeOkText;
  values.bytesOk = p.bytesOkText;
  values.oldestMemberDate = p.oldestMemberText;
  values.newestMemberDate = p.newestMemberText;
  values.memberCount = p.memberCountText;
  return values;
}

}  // namespace korva::door
