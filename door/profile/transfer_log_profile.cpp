#include "door/profile/transfer_log_profile.h"

#include <string>

#include "common/dates.h"
#include "common/log_fingerprint.h"
#include "common/safe_text.h"
#include "common/text_ops.h"

namespace korva::door {

namespace {

constexpr size_t kUploaderLength = 25;  // a record's uploaderName
// The update reads the log's first line for its resume decision through a
// buffer of this many bytes; the same reading decides here.
constexpr size_t kFirstLineBytes = 65;

// The user name of an upload as a record stores it: joined again with ","
// when it spans two fields, and cut to the record's 25 bytes.
std::string recordUploader(const TransferLine& line) {
  std::string name(line.user.substr(0, kUploaderLength));
  if (line.spansTwoFields && name.size() < kUploaderLength) {
    name += ',';
    name += line.userRest.substr(0, kUploaderLength - name.size());
  }
  return name;
}

}  // namespace

ProfileLogStart profileLogStart(FileServices& files, int logHandle, int64_t logLength,
                                DatabaseUse database, const DatabaseHeader& header) {
  if (database != DatabaseUse::kDatabaseAndLog) return {};
  switch (checkCountedLog(files, logHandle, logLength, header)) {
    case CountedLog::kSame:
      return {header.logOffset, true};
    case CountedLog::kChanged:
      return {};
    case CountedLog::kUnknown:
      break;
  }
  files.seekFile(logHandle, 0);
  std::string first = files.fileError == 0 ? files.readLine(logHandle, kFirstLineBytes) : "";
  first = first.substr(0, first.find('\n'));
  TransferLineParser parser;
  TransferLine line;
  const int16_t firstDay = parser.parse(first, line) ? line.day : 0;
  if (firstDay < header.lastTransferDate && header.logOffset >= 0 &&
      logLength >= header.logOffset) {
    return {header.logOffset, false};
  }
  return {};
}

void takeTransfer(ProfileValues& values, const TransferLine& line) {
  values.recordFound = true;
  if (values.recordedName.empty()) values.recordedName = printableText(line.fileName);
  if (line.direction == 'U') {
    values.uploaderRaw = printableText(trim(recordUploader(line)));
    values.uploadDateRaw = dayToText(line.day);
    values.uploadKnown = true;
    values.downloadTotal = 0;
    values.lastDownloadRaw.clear();
    return;
  }
  values.downloadTotal = addDownloads(values.downloadTotal, 1);
  values.lastDownloadRaw = dayToText(line.day);
}

void takeLogDates(ProfileValues& values, const DatabaseHeader& header, int16_t firstLineDay,
                  int16_t lastLineDay) {
  if (header.firstTransferDate < 1 && firstLineDay >= 1)
    values.firstDateText = dayToText(firstLineDay);
  if (lastLineDay > header.lastTransferDate && lastLineDay >= 1)
    values.lastDateText = dayToText(lastLineDay);
}

}  // namespace korva::door
