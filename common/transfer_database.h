// KORVA.DAT, the transfer database: a 144-byte header, then 48-byte slots
// grouped by the letter class of their names.
//
// Header: int16 formatVersion (210, or 220 when the file holds a long
// record; accepted when >= 200 and not 9889), 28 x int32 classEnd (slots in
// classes 0..k), 4 spare, int16 firstTransferDate, int16 lastTransferDate,
// the low 32 bits of logOffset, int32 lastTransferTime, 10 reserved bytes
// (the fingerprint of the log counted, see log_fingerprint.h; zero in older
// files), and at 140 the high 32 bits of logOffset (zero in older files).
// Integers are little-endian.
//
// A name that fits the 12-byte field (1 to 12 bytes, no blank at either end,
// no control byte) is one slot, a record as ever: 12 fileName, 25
// uploaderName, int16 uploadDate, int32 downloadCount, int16
// lastDownloadDate, 3 spare; texts blank-padded, the uploader all NUL when no
// upload is known. Any other name (13 to 255 bytes, or one that ends in a
// blank) is a long record, a run of slots in its class: the lead slot holds
// the class character in byte 0, 0x01 in byte 1, the name's length L in byte
// 2 and zero bytes up to 11, then bytes 12..47 as a record's; after it come
// ceil(L / 46) continuation slots, each the class character, 0x02, and the
// next 46 bytes of the name (the last NUL-padded). Byte 1 is read as such a
// marker only in a file of formatVersion 220; a reader of an older version
// sees stubs whose names no caller can type, and finds every other name as
// before.
//
// Letter classes: '@' (first byte 33..64), 'A'..'Z' (the letter in either
// case), '[' (91 and up but the lower-case letters). The class character is
// that letter, '@' or '['. A record keeps the name in the case the transfer
// log first wrote it; names are matched without regard to ASCII case
// (file_name_case.h), so one file has one record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korva {

class FileServices;

constexpr int kHeaderSize = 144;
constexpr int kRecordSize = 48;  // a slot
constexpr int kClassCount = 28;
constexpr int kDatabaseChunk = 9600;  // 200 slots
constexpr int16_t kNewFormatVersion = 210;
constexpr int16_t kLongRecordsVersion = 220;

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
  // Whether byte 1 of a slot marks long records' slots (formatVersion 220).
  bool slotMarkers() const { return formatVersion == kLongRecordsVersion; }
};

struct TransferRecord {
  std::string fileName;      // the whole name, without the field's padding
  std::string uploaderName;  // 25, padded; all NUL when no upload is known
  int16_t uploadDate = 0;
  int32_t downloadCount = 0;
  int16_t lastDownloadDate = 0;
  std::string spareBytes = std::string(3, '\0');

  // The record of `slotCount` slots at `slots` (record_slots.h tells how
  // many a record takes; a run cut short gives the name bytes it holds).
  static TransferRecord parse(const char* slots, size_t slotCount, bool slotMarkers);
  // Its slots: one when the name fits the 12-byte field, else a long
  // record's run (a name past 255 bytes is cut there). A name of no class
  // (record_slots.h) is one slot, cut to 12, as older files hold them.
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
  int64_t offset = 0;  // byte offset of the record's first slot in the file
  TransferRecord record;
};

// Looks a name up the way both programs do: from the start of its letter
// class, chunk by chunk, stopping at the first chunk that ends past the
// class; `fileName` is the whole name, matched without regard to ASCII case
// (a long record that runs past a chunk is read on into the next). A read
// error leaves files.fileError set and returns nothing.
std::optional<FoundRecord> findTransferRecord(FileServices& files, int handle,
                                              const DatabaseHeader& header,
                                              const std::string& fileName);

}  // namespace korva
