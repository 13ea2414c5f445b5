// KORVA.DAT as another program or a damaged disk may leave it: any length,
// class ends out of range or out of order, records in any order, broken
// runs of long records. The input is a name to look up, then the file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/file_name_case.h"
#include "common/file_services.h"
#include "common/record_slots.h"
#include "common/transfer_database.h"
#include "fuzz_input.h"
#include "support/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const std::string name = in.text();
  const std::string database = in.rest();
  korva::test::MemoryFiles disk;
  disk.addFile("C:\\KORVA\\KORVA.DAT", database);
  korva::FileServices files(disk);
  const int handle =
      files.openFile("C:\\KORVA\\KORVA.DAT", korva::platform::kRead, korva::platform::kDenyNone);
  if (handle < 0) __builtin_trap();

  korva::DatabaseHeader header;
  const bool read = korva::readDatabaseHeader(files, handle, header);
  if (read != (database.size() >= korva::kHeaderSize)) __builtin_trap();
  if (read) {
    // The manager writes back what it read: every byte must survive.
    if (header.serialize() != database.substr(0, korva::kHeaderSize)) __builtin_trap();
    const auto found = korva::findTransferRecord(files, handle, header, name);
    if (found) {
      const int64_t at = found->offset;
      if (at < korva::kHeaderSize || (at - korva::kHeaderSize) % korva::kRecordSize != 0 ||
          at + korva::kRecordSize > static_cast<int64_t>(database.size()))
        __builtin_trap();
      // The record found is the name's, read from the slots where it stands.
      if (!korva::sameFileName(found->record.fileName, name)) __builtin_trap();
      const bool markers = header.slotMarkers();
      const size_t slots =
          std::min(korva::recordSlots(database.data() + at, markers),
                   (database.size() - static_cast<size_t>(at)) / korva::kRecordSize);
      const korva::TransferRecord stored =
          korva::TransferRecord::parse(database.data() + at, slots, markers);
      if (stored.fileName != found->record.fileName ||
          stored.downloadCount != found->record.downloadCount ||
          stored.uploaderName != found->record.uploaderName)
        __builtin_trap();
    }
  }
  files.closeFile(handle);
  return 0;
}
