// KORVA.DAT of any bytes through the checker: the check never fails to end,
// the refusal every command makes agrees with the grouping problems the
// check names, and a database it does not refuse is one where the lookup
// finds every name stored (its first record of that name) - the promise the
// refusal stands for. The input is the file.
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>

#include "common/database_check.h"
#include "common/file_services.h"
#include "common/transfer_database.h"
#include "support/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string database(reinterpret_cast<const char*>(data), size);
  korva::test::MemoryFiles disk;
  disk.addFile("C:\\KORVA\\KORVA.DAT", database);
  korva::FileServices files(disk);
  const int handle =
      files.openFile("C:\\KORVA\\KORVA.DAT", korva::platform::kRead, korva::platform::kDenyNone);
  if (handle < 0) __builtin_trap();

  bool grouping = false;
  const korva::CheckSummary summary = korva::checkDatabase(
      files, handle, [&](const korva::DatabaseProblem& p) { grouping = grouping || p.grouping; });
  if (summary.readFailed) __builtin_trap();
  korva::DatabaseHeader header;
  if (korva::readDatabaseHeader(files, handle, header) && header.valid()) {
    const bool refused = korva::findGroupingFault(files, handle, header).has_value();
    if (refused != grouping) __builtin_trap();
    if (!refused) {
      std::unordered_set<std::string> looked;
      for (size_t at = korva::kHeaderSize; at + korva::kRecordSize <= size;
           at += korva::kRecordSize) {
        std::string name = database.substr(at, 12);
        if (korva::classOf(name) < 0 || !looked.insert(name).second) continue;
        name.erase(name.find_last_not_of(' ') + 1);
        const auto found = korva::findTransferRecord(files, handle, header, name);
        if (!found || found->offset != static_cast<int64_t>(at)) __builtin_trap();
      }
    }
  }
  files.closeFile(handle);
  return 0;
}
