// KORVA.DAT of any bytes through the checker: the check never fails to end,
// the refusal every command makes agrees with the grouping problems the
// check names, and a database it does not refuse is one where the lookup
// finds every name stored (its first record of that name, in any case) -
// the promise the refusal stands for; but for the lower-case names an older
// kvdbm filed under '[', which the next rewrite moves. The input is the
// file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>

#include "common/database_check.h"
#include "common/file_name_case.h"
#include "common/file_services.h"
#include "common/record_slots.h"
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
      const bool markers = header.slotMarkers();
      // Where class '[' begins as readers take classEnd: no end goes back or
      // past the slots.
      const auto slots = static_cast<int64_t>((size - korva::kHeaderSize) / korva::kRecordSize);
      int64_t bracket = 0;
      for (int k = 0; k < korva::kClassCount - 1; ++k)
        bracket = std::clamp<int64_t>(header.classEnd[k], bracket, slots);
      std::unordered_set<std::string> looked;
      std::string buffer;
      korva::forEachRecord(
          std::string_view(database).substr(korva::kHeaderSize), markers,
          [&](const char* slots, size_t n, size_t slot) {
            const bool shortRecord = n == 1;
            // A short record's field without its blanks: NULs in it are
            // bytes of the name, which a lookup matches as they stand.
            std::string name = shortRecord ? std::string(slots, 12)
                                           : std::string(korva::recordName(slots, n, true, buffer));
            if (shortRecord) name.erase(name.find_last_not_of(' ') + 1);
            const bool olderPlace = shortRecord && slots[0] >= 'a' && slots[0] <= 'z' &&
                                    static_cast<int64_t>(slot) >= bracket;
            // A short record's name is looked up as a short one: one that
            // does not fit (a control byte) no caller or log line gives.
            // (A NUL-padded name thus is not looked up, as ever.)
            if (korva::classOf(name) < 0 || olderPlace ||
                (shortRecord && !korva::fitsShortRecord(name)) ||
                !looked.insert(korva::foldedName(name)).second)
              return;
            const auto found = korva::findTransferRecord(files, handle, header, name);
            if (!found || found->offset !=
                              korva::kHeaderSize + static_cast<int64_t>(slot) * korva::kRecordSize)
              __builtin_trap();
          });
    }
  }
  files.closeFile(handle);
  return 0;
}
