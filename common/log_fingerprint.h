// The fingerprint of the transfer log as far as KORVA.DAT has counted it
// (its logOffset), kept in the header's reserved bytes so that a run that
// resumes at logOffset can tell whether the log before it is still the log
// that was counted. A sysop who trims the head of DOWNLOAD.TXT, or a log
// started afresh that has grown past the old offset, changes it.
//
// Layout of the reserved bytes (header offsets 130..139): "KF", then the
// 64-bit little-endian hash of the offset (all 64 bits), of the log's first
// 4096 bytes and of the 4096 bytes before the offset (fewer when the offset
// is smaller). The high half of the offset follows at 140. A header whose
// reserved bytes do not start with "KF" (a database of an older version)
// holds no fingerprint.
#pragma once

#include <cstdint>

#include "common/transfer_database.h"

namespace korva {

class FileServices;

enum class CountedLog {
  kSame,     // the log before logOffset is the log that was counted
  kChanged,  // it is not (or the log is shorter than logOffset): read it from its start
  kUnknown,  // the header holds no fingerprint: the log cannot be checked
};

// Compares the open log (`logLength` bytes) with the header's fingerprint.
// Reads at most 8192 bytes; the log's position is left anywhere. A read
// that fails counts as kChanged.
CountedLog checkCountedLog(FileServices& files, int logHandle, int64_t logLength,
                           const DatabaseHeader& header);

// Puts the fingerprint of the open log up to header.logOffset into the
// header. False (fileError set) when the log cannot be read that far.
bool stampCountedLog(FileServices& files, int logHandle, DatabaseHeader& header);

}  // namespace korva
