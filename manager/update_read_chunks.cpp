// The log chunk by chunk on one thread: the walk of TransferLogReader, for
// logs whose lines only that walk reads right.
#include <algorithm>
#include <string>

#include "common/file_services.h"
#include "manager/update_engine.h"
#include "manager/update_log_reader.h"
#include "manager/update_progress.h"
#include "manager/update_read.h"

namespace korva::manager {
namespace {

// The log is read a few megabytes at a time and the chunks are cut from
// that block: which lines a chunk holds stays the walk's rule.
constexpr int64_t kChunksABlock = 256;

}  // namespace

bool foldChunkByChunk(FileServices& files, int logHandle, int64_t start, int64_t logLength,
                      UpdateEngine& engine, UpdateProgress& progress, int64_t& countedEnd) {
  TransferLogReader reader(start, logLength);
  std::string block;
  BlockFold fold = engine.makeFold();
  RunNames& names = engine.names();
  size_t lastLinesEnd = 0;
  while (!reader.done()) {
    const int64_t blockStart = reader.position();
    const auto size =
        static_cast<size_t>(std::min(kChunksABlock * kLogChunk, logLength - blockStart));
    block.resize(size);
    files.seekFile(logHandle, blockStart);
    files.readBytes(logHandle, block);
    if (files.fileError != 0) return false;
    block.resize(size + kLineMaskPadding);  // the fold reads a little past a text
    const int64_t blockEnd = blockStart + static_cast<int64_t>(size);
    fold.reset(engine.gateOpen());
    while (!reader.done() && reader.position() + reader.nextReadSize() <= blockEnd) {
      const int64_t at = reader.position();
      const std::string_view chunk(block.data() + (at - blockStart),
                                   static_cast<size_t>(reader.nextReadSize()));
      lastLinesEnd = fold.fold(reader.accept(chunk), at);
    }
    for (int k = 0; k < names.partitions(); ++k) names.merge(k, fold);
    engine.addTally(fold.tally());
    progress.chunkDone(reader.position(), engine);
    if (progress.stopped()) break;  // the run ends: what was read is not used
  }
  countedEnd = reader.wholeLinesEnd(lastLinesEnd);
  return true;
}

}  // namespace korva::manager
