// The list of /DEAD:N: the files in the board's download locations whose
// last activity lies more than N days before today.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace korva::manager {

struct BoardFile {
  std::string name;       // as on disk
  std::string directory;  // the location's directory as this machine names it, ending "/"
  int64_t size = 0;
  int32_t lastActivity = 0;  // day number; 0 when the transfer log never named the file
  int32_t modifiedDay = 0;   // day number of the file's modification time
};

// A record's last activity: its last download, else its upload; 0 for none.
int32_t lastActivity(int16_t uploadDate, int16_t lastDownloadDate);

// The day number of a file's modification time, in local time.
int32_t modifiedDayOf(std::time_t modified);

// The files of `files` whose last activity is more than `days` days before
// `today`; a file the log never named is judged by its modification day (a
// file uploaded a minute ago is no dead file). Those never named come first,
// then the oldest; the same day in directory and name order.
std::vector<BoardFile> deadFiles(std::vector<BoardFile> files, int32_t today, int32_t days);

// One line a file, tab-separated: name, size in bytes, last activity
// ("YYYY-MM-DD" or "never"), directory; then "F files, B bytes". Control
// bytes of a name or directory are shown as "?".
std::string deadFilesText(const std::vector<BoardFile>& files);

}  // namespace korva::manager
