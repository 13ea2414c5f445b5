// The host's conference file (line 31 of its main configuration + ".@@@").
//
// Layout: an int16 record length L at offset 0, then one record of L bytes
// per conference from offset 2, conference 0 (the main board) first. Of a
// record (1-based positions):
//   186-210  a download directory (25 bytes)
//   242-266  a second download directory (25 bytes)
//   516-548  the download path list file (33 bytes)
// A text ends at its first NUL, or where the blanks that pad its field
// begin, and is trimmed of blanks; the directories may fill their 25 bytes,
// the path list's name is at most 32 bytes with its end after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/file_services.h"

namespace korva {

// The download path list file of a record. Its 33 bytes with no NUL and no
// blank padding at their end (a record cut short too) hold no name: "".
std::string pathListFileOf(std::string_view record);
// Download directory 0 (position 186) or 1 (position 242) of a record;
// empty beyond a short record.
std::string downloadDirectoryOf(std::string_view record, int which);

// The conference file opened read-only, denying nothing; closed when this
// ends.
class ConferenceFile {
 public:
  ConferenceFile(FileServices& files, const std::string& path);
  ~ConferenceFile();
  ConferenceFile(const ConferenceFile&) = delete;
  ConferenceFile& operator=(const ConferenceFile&) = delete;

  // False when the file could not be opened (fileError tells why).
  bool opened() const { return handle_ >= 0; }
  // L; 0 when the file is too short to give one, or gives none above 0.
  int64_t recordLength() const { return recordLength_; }
  // Reads the record of `conference` into `record`. Returns the file
  // services' error: 0 for a whole record; 62 for one past the file's end,
  // which reads short or empty and keeps the bytes it got; another error
  // for a read that failed.
  int readRecord(int64_t conference, std::string& record);

 private:
  FileServices& files_;
  int handle_ = -1;
  int64_t recordLength_ = 0;
};

}  // namespace korva
