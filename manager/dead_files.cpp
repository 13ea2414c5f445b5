/*
 * Selects, orders and prints the files without recent activity. deadFiles filters and sorts its
 * own copy of the list, and deadFilesText turns the result into lines and a total. In both, day 0
 * means no known activity.
 */
#include "manager/dead_files.h"

#include <algorithm>
#include <tuple>

#include "common/dates.h"
#include "common/safe_text.h"
#include "common/text_ops.h"

namespace korva::manager {

int32_t lastActivity(int16_t uploadDate, int16_t lastDownloadDate) {
  return lastDownloadDate != 0 ? lastDownloadDate : uploadDate;
}

std::vector<BoardFile> deadFiles(std::vector<BoardFile> files, int32_t today, int32_t days) {
  std::erase_if(files, [&](const BoardFile& f) {
    // With today 1000 and days 30, a file last active on day 970 is dropped and one from day 969
    // stays.
    return f.lastActivity != 0 && today - f.lastActivity <= days;
  });
  std::sort(files.begin(), files.end(), [](const BoardFile& a, const BoardFile& b) {
    const bool aNamed = a.lastActivity != 0, bNamed = b.lastActivity != 0;
    // False sorts before true, so files never named lead even if a day number is negative.
    return std::tie(aNamed, a.lastActivity, a.directory, a.name) <
           std::tie(bNamed, b.lastActivity, b.directory, b.name);
  });
  return files;
}

std::string deadFilesText(const std::vector<BoardFile>& files) {
  std::string out;
  int64_t bytes = 0;
  for (const BoardFile& f : files) {
    out += printableText(f.name) + '\t' + intToText(f.size) + '\t' +
           (f.lastActivity == 0 ? "never" : dayToIsoText(f.lastActivity)) + '\t' +
           printableText(f.directory) + '\n';
    bytes += f.size;
  }
  return out + intToText(static_cast<int64_t>(files.size())) + " files, " + intToText(bytes) +
         " bytes\n";
}

}  // namespace korva::manager
