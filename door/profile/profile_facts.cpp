/*
 * Builds a profile's texts in two steps. takeDatabaseRecord stores what the record says as raw
 * facts, and finishProfileTexts turns the raw facts into padded texts, so it has to run after
 * every source of facts has been taken. The raw fields stay unchanged by the second step.
 */
#include "door/profile/profile_facts.h"

#include "common/dates.h"
#include "common/safe_text.h"
#include "common/text_ops.h"
#include "door/profile/profile_texts.h"

namespace korva::door {

void takeDatabaseRecord(ProfileValues& values, const TransferRecord& record) {
  values.recordFound = true;
  values.recordedName = printableText(trimRight(record.fileName));
  values.uploaderRaw = printableText(trim(record.uploaderName));
  // A day number below 1 means no date: the raw text is left alone and the uploader does not count
  // as known.
  if (record.uploadDate >= 1) {
    values.uploadDateRaw = dayToText(record.uploadDate);
    values.uploadKnown = true;
  }
  values.downloadTotal = record.downloadCount;
  if (record.lastDownloadDate >= 1) values.lastDownloadRaw = dayToText(record.lastDownloadDate);
}

void finishProfileTexts(ProfileValues& values, const ConfigRecord& config, int32_t securityLevel,
                        const std::string& name) {
  values.fileNameText = padRight(name, 12);
  std::string uploader = values.uploadKnown ? values.uploaderRaw : config.unknownUploaderText;
  // Checked after the substitute for an unknown uploader, so a caller below the level sees neither
  // of the two.
  if (securityLevel < config.uploaderSecurity) uploader = kUnavailable;
  std::string uploadDate = values.uploadDateRaw;
  if (securityLevel < config.uploadDateSecurity || uploadDate.empty()) uploadDate = kUnavailable;
  // A count has no unknown state: without downloads it shows "0", not the substitute.
  std::string downloads = intToText(values.downloadTotal);
  if (securityLevel < config.downloadCountSecurity) downloads = kUnavailable;
  std::string lastDownload = values.lastDownloadRaw;
  if (securityLevel < config.lastDownloadSecurity || lastDownload.empty()) {
    lastDownload = kUnavailable;
  }
  // Once padded to 10 the text fails this test, so later profiles of the run leave it alone.
  if (values.sessionFirstDateText.size() < 10)
    values.sessionFirstDateText = padRight(values.firstDateText, 10);
  values.firstDateText = padRight(values.firstDateText, 12);
  values.lastDateText = padRight(values.lastDateText, 10);
  values.uploaderText = padRight(uploader, 25);
  values.uploadDateText = padRight(uploadDate, 12);
  values.downloadsText = padRight(downloads, 12);
  values.lastDownloadText = padRight(lastDownload, 12);
}

}  // namespace korva::door
