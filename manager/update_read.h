// The two ways an /UPDATE run reads the transfer log into its engine.
//
// In stretches: the log from `start` is cut into stretches of about a
// megabyte at line starts; several workers each read and fold a stretch at
// once, then each merges its partitions of the names of those stretches,
// in log order. The lines of a stretch are the lines the chunked walk reads
// as long as every CR is followed by LF and no line comes close to a
// chunk's length; a stretch that breaks this is reported and the run reads
// the log again chunk by chunk. While counting has not begun (the date
// test of a run that cannot resume at its offset), stretches are read one
// at a time, since where counting begins depends on every line before.
//
// Chunk by chunk: the walk of TransferLogReader, one thread.
//
// Either way the read ends early, after the round or block in hand, once
// progress.stopped() says the run is to stop; what it read is then not used.
#pragma once

#include <cstdint>

namespace korva {
class FileServices;
}  // namespace korva

namespace korva::manager {

// A stretch: a megabyte, some twenty thousand lines. Small enough that a
// worker's table of the stretch's names stays in its cache and the run's
// memory stays with its names; large enough that a round's two meetings of
// the workers cost nothing beside its work.
constexpr int64_t kStretch = int64_t{1} << 20;

class UpdateEngine;
class UpdateProgress;

enum class StretchRead { kDone, kFailed, kNeedsChunks };

// Reads [start, logLength) of the open log with up to `workers` threads
// (each merging names.partitions() / workers partitions). On kDone
// `countedEnd` is where the log's last complete line ends; on kFailed
// files.fileError tells why; on kNeedsChunks the engine holds a part-read
// log and must be restarted.
StretchRead foldInStretches(FileServices& files, int logHandle, int64_t start, int64_t logLength,
                            UpdateEngine& engine, UpdateProgress& progress, int workers,
                            int64_t& countedEnd, int64_t stretch = kStretch);

// The same, chunk by chunk on this thread. False when a read fails.
bool foldChunkByChunk(FileServices& files, int logHandle, int64_t start, int64_t logLength,
                      UpdateEngine& engine, UpdateProgress& progress, int64_t& countedEnd);

}  // namespace korva::manager
