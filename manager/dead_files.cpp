/*
 * Selects, orders and prints the files that have lain untouched too long. All ages are compared as
 * day numbers, where 0 stands for no known day. The caller fills each BoardFile with the help of
 * the two day functions, then passes the list through deadFiles and its result to deadFilesText.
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

int32_t modifiedDayOf(std::time_t modified) {
  const std::tm* at = std::localtime(&modified);
  if (at == nullptr) return 0;
  return dayNumber(at->tm_year + 1900, at->tm_mon + 1, at->tm_mday);
}

std::vector<BoardFile> deadFiles(std::vector<BoardFile> files, int32_t today, int32_t days) {
  auto activity = [](const BoardFile& f) {
    return f.lastActivity != 0 ? f.lastActivity : f.modifiedDay;
  };
  // Exactly `days` days is not yet dead: with today 1000 and days 30, activity on day 970 is
  // dropped from the list and day 969 stays. A day in the future gives a negative age and is
  // dropped too.
  std::erase_if(files, [&](const BoardFile& f) { return today - activity(f) <= days; });
  std::sort(files.begin(), files.end(), [&](const BoardFile& a, const BoardFile& b) {
    // false sorts before true, which puts the files without a logged activity first.
    const bool aNamed = a.lastActivity != 0, bNamed = b.lastActivity != 0;
    const int32_t aDay = activity(a), bDay = activity(b);
    return std::tie(aNamed, aDay, a.directory, a.name) <
           std::tie(bNamed, bDay, b.directory, b.name);
  });
  return files;
}

std::string deadFilesText(const std::vector<BoardFile>& files) {
  std::string out;
  int64_t bytes = 0;
  for (const BoardFile& f : files) {
    // printableText also keeps a tab or line feed within a name from breaking the columns.
    out += printableText(f.name) + '\t' + intToText(f.size) + '\t' +
           (f.lastActivity == 0 ? "never" : dayToIsoText(f.lastActivity)) + '\t' +
           printableText(f.directory) + '\n';
    bytes += f.size;
  }
  return out + intToText(static_cast<int64_t>(files.size())) + " files, " + intToText(bytes) +
         " bytes\n";
}

}  // namespace korva::manager
