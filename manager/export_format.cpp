#include "manager/export_format.h"

#include <algorithm>
#include <cstring>

#include "common/record_slots.h"
#include "common/transfer_database.h"

namespace korva::manager {

void appendRecords(const ExportFormat& format, ExportFieldReader& reader, std::string_view records,
                   bool slotMarkers, bool first, BlockText& out) {
  const size_t count = records.size() / kRecordSize;
  const size_t most = slotMarkers ? kMostRecordText : kMostSlotText;
  for (size_t done = 0; done < count;) {
    size_t n = std::min(kRecordsAtOnce, count - done);
    // Batches end with a record, but for the last one, which may be cut
    // short by the end of the file.
    if (slotMarkers && done + n < count)
      n = wholeRecordSlots(records.substr(done * kRecordSize, n * kRecordSize), true);
    const size_t room = out.length + n * most;
    // Grown seldom, a block's buffer is filled again for the next block: to
    // what the records so far say the whole block takes, and room to spare.
    if (out.bytes.size() < room) {
      const size_t estimate = done == 0 ? 0 : out.length / done * count / 8 * 9;
      out.bytes.resize(std::max(room, estimate + kRecordsAtOnce * most));
    }
    char* const start = out.bytes.data() + out.length;
    char* end =
        format.writeRecords(reader, records.data() + done * kRecordSize, n, slotMarkers, start);
    // The list's first record has no separator before it.
    if (first && done == 0) {
      std::memmove(start, start + format.separator,
                   static_cast<size_t>(end - start) - format.separator);
      end -= format.separator;
    }
    out.length = static_cast<size_t>(end - out.bytes.data());
    done += n;
  }
}

}  // namespace korva::manager
