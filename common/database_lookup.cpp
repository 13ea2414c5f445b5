#include <algorithm>
#include <cstring>

#include "common/file_services.h"
#include "common/transfer_database.h"

namespace korva {
namespace {

constexpr size_t kNameWidth = 12;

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
  // Names are stored cut to 12, so a longer one can never match.
  if (fileName.size() > kNameWidth) return std::nullopt;
  std::string key = fileName;
  key.resize(kNameWidth, ' ');

  // Lower codes search from the '@' class, higher ones from the '[' class.
  const int c = std::clamp(static_cast<int>(static_cast<unsigned char>(key[0])), 64, 91);
  const int64_t start = c == 64 ? 0 : std::max<int32_t>(0, header.classEnd[c - 65]);
  int64_t offset = kHeaderSize + static_cast<int64_t>(kRecordSize) * start;
  files.seekFile(handle, offset);
  if (files.fileError != 0) return std::nullopt;

  std::string chunk;
  for (;;) {
    chunk.assign(kDatabaseChunk, '\0');
    files.readBytes(handle, chunk);
    const bool lastChunk = files.fileError == platform::kReadPastEnd;
    if (files.fileError != 0 && !lastChunk) return std::nullopt;
    files.fileError = 0;

    const size_t records = chunk.size() / kRecordSize;
    for (size_t i = 0; i < records; ++i) {
      const char* record = chunk.data() + i * kRecordSize;
      if (std::memcmp(record, key.data(), kNameWidth) == 0) {
        return FoundRecord{offset + static_cast<int64_t>(i) * kRecordSize,
                           TransferRecord::parse(record)};
      }
    }
    // Classes are stored in order: a chunk that ends past the name's class
    // has shown every record the class could hold.
    if (records > 0 && c < 91) {
      const int lastFirst = static_cast<unsigned char>(chunk[(records - 1) * kRecordSize]);
      if (lastFirst > c) return std::nullopt;
    }
    if (lastChunk) return std::nullopt;
    offset += kDatabaseChunk;
  }
}

}  // namespace korva
