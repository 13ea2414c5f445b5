// KORVA.DAT, the transfer database: a 144-byte header, then 48-byte records
// grouped by the letter class of their first character.
//
// Header: int16 formatVersion (210 when created; accepted when >= 200 and
// not 9889), 28 x int32 classEnd (records in classes 0..k), 4 spare, int16
// firstTransferDate, int16 lastTransferDate, the low 32 bits of logOffset,
// int32 lastTransferTime, 10 reserved bytes (the fingerprint of the log
// counted, see log_fingerprint.h; zero in older files), and at 140 the high
// 32 bits of logOffset (zero in older files). Record: 12 fileName, 25
// uploaderName, int16 uploadDate, int32 downloadCount, int16
// lastDownloadDate, 3 spare. Texts are blank-padded; integers little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korva {

class FileServices;

constexpr int kHeaderSize = 144;
constexpr int kRecordSize = 48;
constexpr int kClassCount = 28;
constexpr int kDatabaseChunk = 9600;  // 200 records
constexpr int16_t kNewFormatVersion = 210;

// The files of the database directory.
inline constexpr const char* kDatabaseFile = "KORVA.DAT";
inline constexpr const char* kWorkFile = "KORVA.TMP";      // a rewrite in progress
inline constexpr const char* kBackupFile = "KORVA.BAK";    // the manager's copy
inline constexpr const char* kUpdateMarker = "KORVA.DBM";  // exists while the manager runs

struct DatabaseHeader {
  int16_t formatVersion = 210;
  std::array<int32_t, kClassCount> classEnd{};
  int16_t firstTransferDate = 0;
  int16_t lastTransferDate = 0;
  // Bytes of the transfer log counted. A log grows past 4 GiB in a busy
  // board's second decade, so the position takes 64 bits: the 32 the
  // format has always had, and the high 32 in reserved bytes that older
  // versions leave zero. An older version's header reads as it always did
  // (an offset below 2 GiB; one it wrote past 2 GiB, negative as an int32,
  // is the position below 4 GiB it stood for). A negative value is damage.
  int64_t logOffset = 0;
  int32_t lastTransferTime = 0;
  std::string spareBytes = std::string(4, '\0');      // kept as read
  std::string reservedBytes = std::string(10, '\0');  // kept as read: the fingerprint

  static DatabaseHeader parse(const std::string& bytes144);
  std::string serialize() const;
  // formatVersion 200 or more and not 9889.
  bool valid() const { return formatVersion >= 200 && formatVersion != 9889; }
};

struct TransferRecord {
  std::string fileName;      // 12, padded
  std::string uploaderName;  // 25; all NUL when no upload is known
  int16_t uploadDate = 0;
  int32_t downloadCount = 0;
  int16_t lastDownloadDate = 0;
  std::string spareBytes = std::string(3, '\0');

  static TransferRecord parse(const char* bytes48);
  std::string serialize() const;
};

// A download count plus `more`: counts stop at the largest value the field
// holds instead of wrapping.
inline int32_t addDownloads(int32_t count, int64_t more) {
  const int64_t sum = static_cast<int64_t>(count) + more;
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

// Class index 0..27 of a file name, or -1 when its first byte is 32 or below.
int classOf(std::string_view fileName);

// Reads the 144 header bytes from offset 0 into `header`. False (fileError
// set, 62 for a file shorter than a header) when they cannot be read.
bool readDatabaseHeader(FileServices& files, int handle, DatabaseHeader& header);
// Writes the header over the first 144 bytes.
bool writeDatabaseHeader(FileServices& files, int handle, const DatabaseHeader& header);

struct FoundRecord {
  int64_t offset = 0;  // byte offset of the record in the file
  TransferRecord record;
};

// Looks a name up the way both programs do: from the start of its letter
// class, chunk by chunk, stopping at the first chunk that ends past the class.
// A read error leaves files.fileError set and returns nothing.
std::optional<FoundRecord> findTransferRecord(FileServices& files, int handle,
                                              const DatabaseHeader& header,
                                              const std::string& fileName);

}  // namespace korva
