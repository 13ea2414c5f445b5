#include "manager/export_format.h"

#include "common/record_slots.h"
#include "common/transfer_database.h"

namespace korva::manager {
namespace {

// Records written to a buffer on the stack before they join `out`: one
// append per batch instead of many small ones per record.
constexpr size_t kBatchRecords = 32;

}  // namespace

void appendRecords(const ExportFormat& format, ExportFieldReader& reader, std::string_view records,
                   bool slotMarkers, bool first, std::string& out) {
  char batch[kBatchRecords * kMostRecordText];
  char* at = batch;
  auto put = [&](const char* slots, size_t n) {
    at = format.writeRecord(reader.read(slots, n, slotMarkers), first, at);
    first = false;
    if (at > batch + (kBatchRecords - 1) * kMostRecordText) {
      out.append(batch, static_cast<size_t>(at - batch));
      at = batch;
    }
  };
  if (!slotMarkers) {
    for (size_t r = 0; r + kRecordSize <= records.size(); r += kRecordSize)
      put(records.data() + r, 1);
  } else {
    forEachRecord(records, true, [&](const char* slots, size_t n, size_t) { put(slots, n); });
  }
  out.append(batch, static_cast<size_t>(at - batch));
}

}  // namespace korva::manager
