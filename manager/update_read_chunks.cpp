// The log chunk by chunk on one thread: the walk of TransferLogReader, for
// logs whose lines only that walk reads right.
#include <algorithm>
#include <string>

#include "common/file_services.h"
#include "manager/update_engine.h"
#include "manager/update_log_reader.h"
#include "manager/update_progress.h"
#include "manager/update_read.h"
#include "platform/stop_signals.h"

namespace korva::manager {
namespace {

// The log is read a few megabytes at a time and the chunks are cut from
// that block: which lines a chunk holds stays the walk's rule. The block
// stays while its lines are folded.
constexpr int64_t kChunksABlock = 256;

}  // namespace

StretchRead foldChunkByChunk(const LogReading& r, UpdateEngine& engine, UpdateProgress& progress,
                             int64_t& countedEnd) {
  FileServices& files = r.files;
  TransferLogReader reader(r.start, r.logLength);
  std::string block;
  StretchSort sort = engine.makeSort();
  RunNames& names = engine.names();
  ReadProgress shown;
  size_t lastLinesEnd = 0;
  while (!reader.done()) {
    if (r.stops != nullptr && r.stops->pending() != 0) return StretchRead::kStopped;
    const int64_t blockStart = reader.position();
    const auto size =
        static_cast<size_t>(std::min(kChunksABlock * kLogChunk, r.logLength - blockStart));
    block.resize(size);
    files.seekFile(r.logHandle, blockStart);
    files.readBytes(r.logHandle, block);
    if (files.fileError != 0) return StretchRead::kFailed;
    block.resize(size + kLineMaskPadding);  // the sort reads a little past a text
    const int64_t blockEnd = blockStart + static_cast<int64_t>(size);
    sort.reset(engine.gateOpen());
    while (!reader.done() && reader.position() + reader.nextReadSize() <= blockEnd) {
      const int64_t at = reader.position();
      const std::string_view chunk(block.data() + (at - blockStart),
                                   static_cast<size_t>(reader.nextReadSize()));
      lastLinesEnd = sort.sort(reader.accept(chunk), at);
    }
    for (int k = 0; k < names.partitions(); ++k) names.fold(k, sort.partition(k));
    engine.addTally(sort.tally());
    engine.progressAt(reader.position(), shown);
    progress.chunkDone(shown);
  }
  countedEnd = reader.wholeLinesEnd(lastLinesEnd);
  return StretchRead::kDone;
}

}  // namespace korva::manager
