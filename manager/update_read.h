// The two ways an /UPDATE run reads the transfer log into its engine.
//
// In stretches: the log from `start` is cut into stretches of half a
// megabyte at line starts. In each round several workers each read a
// stretch and sort its counted lines by the partition of their names
// (StretchSort); in the next round, beside its next stretch, each folds
// the lines of its own partitions, of every stretch of the round before in
// log order, into the run's names. The lines of a
// stretch are the lines the chunked walk reads as long as every CR is
// followed by LF and no line comes close to a chunk's length; a stretch
// that breaks this is reported and the run reads the log again chunk by
// chunk. While counting has not begun (the date test of a run that cannot
// resume at its offset), stretches are read one at a time, since where
// counting begins depends on every line before. The thread that started
// the run only shows the progress meanwhile.
//
// Chunk by chunk: the walk of TransferLogReader, one thread.
#pragma once

#include <cstdint>

namespace korva {
class FileServices;
}  // namespace korva
namespace korva::platform {
class StopSignals;
}  // namespace korva::platform

namespace korva::manager {

// A stretch: half a megabyte, some ten thousand lines. Small enough that a
// worker's two stretches and their sorted lines stay in its cache and the
// run's memory stays with its names; large enough that a round's meeting
// of the workers costs little beside its work.
constexpr int64_t kStretch = int64_t{1} << 19;

class UpdateEngine;
class UpdateProgress;

// What to read and how.
struct LogReading {
  FileServices& files;
  int logHandle;
  int64_t start;      // where the lines to read begin
  int64_t logLength;  // where the log ends
  int workers = 1;    // threads that read at most
  int64_t stretch = kStretch;
  // Looked at between rounds (and blocks): once one came, the reading
  // ends. None: nothing but its end ends it.
  const platform::StopSignals* stops = nullptr;
};

// kNeedsChunks: the log holds what only the walk chunk by chunk reads
// right, or no worker thread could be had; the engine then holds a
// part-read log and must be restarted.
enum class StretchRead { kDone, kFailed, kStopped, kNeedsChunks };

// Reads the log as `reading` says with up to `reading.workers` threads
// (names.partitions() / workers partitions each). On kDone `countedEnd` is
// where the log's last complete line ends; on kFailed files.fileError
// tells why. A failure nothing expected in a worker (memory that ran out)
// ends the reading, and is thrown again on this thread once every worker
// is joined; so is the screen's end.
StretchRead foldInStretches(const LogReading& reading, UpdateEngine& engine,
                            UpdateProgress& progress, int64_t& countedEnd);

// The same, chunk by chunk on this thread (kDone, kFailed or kStopped).
StretchRead foldChunkByChunk(const LogReading& reading, UpdateEngine& engine,
                             UpdateProgress& progress, int64_t& countedEnd);

}  // namespace korva::manager
