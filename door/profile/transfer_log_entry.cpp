#include "door/profile/transfer_log_entry.h"

#include <array>

#include "common/file_name_case.h"

namespace korva::door {

namespace {

std::string_view skipBlanks(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  return field.substr(i);
}

}  // namespace

bool readLogEntry(TransferLineParser& parser, std::string_view line, LogEntry& out) {
  // A name with a control byte is no file's, but the line is a transfer
  // the listings show (with the control bytes shown as "?").
  const LineVerdict verdict = parser.read(line, out.transfer);
  if (verdict != LineVerdict::kTransfer && verdict != LineVerdict::kNoFileName) return false;
  const char direction = out.transfer.direction;
  if (direction != 'U' && direction != 'D') return false;
  out.download = direction == 'D';

  // The parser read a well-formed line: 7 commas, or 8 when the user name
  // spans two fields. The fields it does not keep are cut here alike.
  std::array<std::string_view, 9> fields;
  size_t count = 0, start = 0;
  for (size_t i = 0; i <= line.size() && count < fields.size(); ++i) {
    if (i == line.size() || line[i] == ',') {
      fields[count++] = skipBlanks(line.substr(start, i - start));
      start = i + 1;
    }
  }
  const size_t shift = out.transfer.spansTwoFields ? 1 : 0;
  const std::string_view user = fields[1];
  const std::string_view last = fields[1 + shift];
  out.caller = std::string_view(user.data(), last.data() + last.size() - user.data());
  out.date = out.transfer.dateText;
  out.time = fields[3 + shift];
  out.fileName = out.transfer.fileName;
  out.protocol = fields[5 + shift];
  out.errors = fields[6 + shift];
  out.speed = fields[7 + shift];
  return true;
}

bool namesFile(const TransferLine& line, std::string_view name) {
  return !name.empty() && sameFileName(line.fileName, name);
}

bool selectsLogEntry(RequestKind kind, std::string_view searchText, const LogEntry& entry) {
  switch (kind) {
    case RequestKind::kProfile:
      return namesFile(entry.transfer, searchText);
    case RequestKind::kZippy:
      // The search text is not tested here; every entry passes.
      return true;
    case RequestKind::kAllTransfers:
      return entry.caller == searchText;
    case RequestKind::kDownloads:
      return entry.caller == searchText && entry.download;
    case RequestKind::kUploads:
      return entry.caller == searchText && !entry.download;
  }
  return false;
}

}  // namespace korva::door
