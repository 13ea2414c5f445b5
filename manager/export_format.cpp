#include "manager/export_format.h"

#include "common/transfer_database.h"

namespace korva::manager {

void appendRecords(const ExportFormat& format, ExportFieldReader& reader, std::string_view records,
                   bool first, std::string& out) {
  for (size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
    format.appendRecord(reader, reader.read(records.data() + at), first, out);
    first = false;
  }
}

}  // namespace korva::manager
