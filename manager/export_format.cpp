#include "manager/export_format.h"

#include <algorithm>
#include <cstring>

#include "common/transfer_database.h"

namespace korva::manager {

void appendRecords(const ExportFormat& format, ExportFieldReader& reader, std::string_view records,
                   bool first, BlockText& out) {
  const size_t count = records.size() / kRecordSize;
  for (size_t done = 0; done < count; done += kRecordsAtOnce) {
    const size_t n = std::min(kRecordsAtOnce, count - done);
    const size_t room = out.length + n * kMostRecordText;
    // Grown seldom, a block's buffer is filled again for the next block: to
    // what the records so far say the whole block takes, and room to spare.
    if (out.bytes.size() < room) {
      const size_t estimate = done == 0 ? 0 : out.length / done * count / 8 * 9;
      out.bytes.resize(std::max(room, estimate + kRecordsAtOnce * kMostRecordText));
    }
    char* const start = out.bytes.data() + out.length;
    char* end = format.writeRecords(reader, records.data() + done * kRecordSize, n, start);
    // The list's first record has no separator before it.
    if (first && done == 0) {
      std::memmove(start, start + format.separator,
                   static_cast<size_t>(end - start) - format.separator);
      end -= format.separator;
    }
    out.length = static_cast<size_t>(end - out.bytes.data());
  }
}

}  // namespace korva::manager
