// /EXPORT:JSON and /EXPORT:CSV: every record of KORVA.DAT in database order,
// streamed to standard output.
//
// Turning records into text costs far more than reading them, so blocks are
// turned into text on a few threads at once while this one reads the next
// and writes the finished ones in order. Each thread has a slot of its own
// (input, text, field reader), reused block after block: memory stays the
// same whatever the size of the database.
#include <algorithm>
#include <future>
#include <ostream>
#include <thread>
#include <vector>

#include "common/program_exit.h"
#include "common/record_blocks.h"
#include "common/text_ops.h"
#include "common/transfer_database.h"
#include "manager/export_format.h"
#include "manager/manager.h"
#include "manager/plain_commands.h"

namespace korva::manager {
namespace {

// Each thread turns about 10 million records a second into text, the
// reading goes several times faster: up to 8 threads, fewer on a smaller
// machine.
constexpr unsigned kMostThreads = 8;

struct Slot {
  std::string records;
  std::string text;
  ExportFieldReader reader;
  std::future<void> done;
};

}  // namespace

void runExport(Manager& m, std::ostream& out, bool json) {
  const ExportFormat& format = json ? kJsonExport : kCsvExport;
  FileServices& files = m.files;
  DatabaseHeader header;
  const int handle = openDatabaseToRead(m, header, true);
  const int64_t records = (files.fileLength(handle) - kHeaderSize) / kRecordSize;

  const std::string opening = format.opening(header);
  out.write(opening.data(), static_cast<std::streamsize>(opening.size()));
  // As many slots as processors the run may use (its affinity mask).
  std::vector<Slot> slots(static_cast<size_t>(
      std::clamp(m.platform.system.usableProcessors(), 1, static_cast<int>(kMostThreads))));
  size_t started = 0, written = 0;
  auto writeOldest = [&] {
    Slot& slot = slots[written++ % slots.size()];
    slot.done.get();
    out.write(slot.text.data(), static_cast<std::streamsize>(slot.text.size()));
  };
  RecordBlocks blocks(files, handle, records);
  for (;;) {
    if (started - written == slots.size()) writeOldest();
    Slot& slot = slots[started % slots.size()];
    if (blocks.next(slot.records).empty() || !out) break;
    const bool first = started++ == 0;
    // Where no thread can be had (a limit of processes), the block is turned
    // into text when it is written: the launch falls back to deferred.
    slot.done = std::async(std::launch::async | std::launch::deferred, [&format, &slot, first] {
      slot.text.clear();
      appendRecords(format, slot.reader, slot.records, first, slot.text);
    });
  }
  while (written < started) writeOldest();
  const int readError = blocks.failed() ? files.fileError : 0;
  files.closeFile(handle);
  if (readError != 0)
    endPlainCommand(m, kExitFailed, "Error " + intToText(readError) + " : KORVA.DAT");
  out << format.closing;
  out.flush();
  if (!out) endPlainCommand(m, kExitFailed, "the export could not be written to standard output");
  endPlainCommand(m, kExitDone, "");
}

}  // namespace korva::manager
