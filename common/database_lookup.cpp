#include <algorithm>
#include <cstring>

#include "common/file_name_case.h"
#include "common/file_services.h"
#include "common/record_slots.h"
#include "common/transfer_database.h"

namespace korva {
namespace {

// Twelve stored bytes against a folded 12-byte key, each folded as well.
bool sameShortName(const char* slot, const char* folded12) {
  uint64_t a8, b8;
  uint32_t a4, b4;
  std::memcpy(&a8, slot, 8);
  std::memcpy(&b8, folded12, 8);
  std::memcpy(&a4, slot + 8, 4);
  std::memcpy(&b4, folded12 + 8, 4);
  return foldNameWord(a8) == b8 && static_cast<uint32_t>(foldNameWord(a4)) == b4;
}

}  // namespace

bool readDatabaseHeader(FileServices& files, int handle, DatabaseHeader& header) {
  files.seekFile(handle, 0);
  if (files.fileError != 0) return false;
  std::string bytes(kHeaderSize, '\0');
  files.readBytes(handle, bytes);
  if (files.fileError != 0) return false;
  header = DatabaseHeader::parse(bytes);
  return true;
}

bool writeDatabaseHeader(FileServices& files, int handle, const DatabaseHeader& header) {
  files.seekFile(handle, 0);
  if (files.fileError != 0) return false;
  files.writeBytes(handle, header.serialize());
  return files.fileError == 0;
}

std::optional<FoundRecord> findTransferRecord(FileServices& files, int handle,
                                              const DatabaseHeader& header,
                                              const std::string& fileName) {
  const bool markers = header.slotMarkers();
  // A name fits one slot or is a long record's; a file without markers holds
  // no long record, and a name longer than any record holds none.
  const bool shortKey = fitsShortRecord(fileName);
  if (classOf(fileName) < 0 || fileName.size() > kLongestName || (!shortKey && !markers))
    return std::nullopt;
  const std::string folded = foldedName(fileName);
  std::string key12 = folded;
  key12.resize(kShortNameWidth, ' ');

  // Lower codes search from the '@' class, higher ones from the '[' class.
  const int c = std::clamp(static_cast<int>(static_cast<unsigned char>(folded[0])), 64, 91);
  const int64_t start = c == 64 ? 0 : std::max<int32_t>(0, header.classEnd[c - 65]);
  int64_t offset = kHeaderSize + static_cast<int64_t>(kRecordSize) * start;
  files.seekFile(handle, offset);
  if (files.fileError != 0) return std::nullopt;

  // `window` holds the chunk in hand after the slots of a record that began
  // in the chunk before (a long record may run on past a chunk's end).
  std::string window, chunk, name;
  size_t at = 0;  // the first slot of the next record, in window
  for (;;) {
    chunk.assign(kDatabaseChunk, '\0');
    files.readBytes(handle, chunk);
    const bool lastChunk = files.fileError == platform::kReadPastEnd;
    if (files.fileError != 0 && !lastChunk) return std::nullopt;
    files.fileError = 0;
    window.erase(0, at * kRecordSize);
    offset += static_cast<int64_t>(at) * kRecordSize;
    at = 0;
    window.append(chunk, 0, chunk.size() / kRecordSize * kRecordSize);

    const size_t slots = window.size() / kRecordSize;
    while (at < slots) {
      const char* slot = window.data() + at * kRecordSize;
      const size_t n = recordSlots(slot, markers);
      if (n > slots - at && !lastChunk) break;  // read on
      const size_t have = std::min(n, slots - at);
      const bool match = n == 1
                             ? shortKey && !(markers && isContinuationSlot(slot)) &&
                                   sameShortName(slot, key12.data())
                             : !shortKey && static_cast<unsigned char>(slot[2]) == folded.size() &&
                                   sameFileName(recordName(slot, have, true, name), folded);
      if (match) {
        return FoundRecord{offset + static_cast<int64_t>(at) * kRecordSize,
                           TransferRecord::parse(slot, have, markers)};
      }
      at += have;
    }
    // Classes are stored in order: a chunk that ends past the name's class
    // has shown every record the class could hold.
    if (!chunk.empty() && c < 91) {
      const size_t chunkSlots = chunk.size() / kRecordSize;
      if (chunkSlots > 0) {
        const int lastFirst =
            static_cast<unsigned char>(foldNameByte(chunk[(chunkSlots - 1) * kRecordSize]));
        if (lastFirst > c) return std::nullopt;
      }
    }
    if (lastChunk) return std::nullopt;
  }
}

}  // namespace korva
