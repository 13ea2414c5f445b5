#include "manager/export_format.h"

#include "common/transfer_database.h"

namespace korva::manager {
namespace {

// Records written to a buffer on the stack before they join `out`: one
// append per batch instead of many small ones per record.
constexpr size_t kBatchRecords = 32;

}  // namespace

void appendRecords(const ExportFormat& format, ExportFieldReader& reader, std::string_view records,
                   bool first, std::string& out) {
  char batch[kBatchRecords * kMostRecordText];
  char* at = batch;
  for (size_t r = 0; r + kRecordSize <= records.size(); r += kRecordSize) {
    at = format.writeRecord(reader.read(records.data() + r), first, at);
    first = false;
    if (at > batch + (kBatchRecords - 1) * kMostRecordText) {
      out.append(batch, static_cast<size_t>(at - batch));
      at = batch;
    }
  }
  out.append(batch, static_cast<size_t>(at - batch));
}

}  // namespace korva::manager
