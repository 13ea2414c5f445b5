// The records of an open KORVA.DAT, read in blocks of whole records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

class FileServices;

// About a megabyte of slots at a time. (The lookup's 200-slot chunks decide
// what a search sees; a pass over every record only needs few system calls.)
constexpr int64_t kRecordBlock = 21845;

// Hands out the records after the header in file order, in blocks that hold
// whole records: with slot markers, a long record that a block would cut is
// held back for the next one. The file's position belongs to the reader
// while it is used.
class RecordBlocks {
 public:
  // The first `slots` slots of the open database; `slotMarkers` as the
  // header tells (DatabaseHeader::slotMarkers).
  RecordBlocks(FileServices& files, int handle, int64_t slots, bool slotMarkers = false);
  // The next block (a multiple of 48 bytes), or empty at the end and on a
  // read error (fileError set, failed() true). The last block ends with the
  // file's slots, a long record cut short by the end of the file too.
  std::string_view next();
  // The block next() returned, for a reader that changes it in place.
  char* data() { return block_.data(); }
  // The slot number of the first slot of the block next() returned.
  int64_t firstRecord() const { return first_; }
  bool failed() const { return failed_; }

 private:
  FileServices& files_;
  int handle_;
  int64_t left_;
  bool markers_;
  int64_t done_ = 0;  // slots read
  int64_t first_ = 0;
  bool failed_ = false;
  std::string block_;     // room for a block and a record held back
  size_t heldAt_ = 0;     // where in block_ the slots held back begin
  size_t heldBytes_ = 0;  // and how many bytes they are
};

// Reads the records that begin among slots [first, end) of the open
// database's `slots` into `out`, with positioned reads (the file's position
// is left alone): continuation slots at `first` belong to a record before it
// and are left out, and the slots of the last record that lie past `end` are
// read on. Returns fileError (0 on success). `out` then starts at slot
// `*start` (first, or past the continuation slots left out).
int readRecordsBeginningIn(FileServices& files, int handle, bool slotMarkers, int64_t first,
                           int64_t end, int64_t slots, std::string& out, int64_t* start);

// A block handed to a run of readRecordRuns: whole records, the first
// beginning at slot `firstRecord`. False ends the run.
using RecordRunVisitor =
    std::function<bool(size_t run, std::string_view block, int64_t firstRecord)>;

// Reads the first `slots` slots of the open database once, cut into `runs`
// runs of consecutive slots (fewer for a small file: a run is a few blocks
// at least), each read on a thread of its own with positioned reads, the
// file's position left alone, in blocks small enough to stay in the
// processor's cache while `visit` looks at them (it runs on the run's thread;
// runs are visited at once, blocks in file order within a run). With slot
// markers a run takes the records that begin in it, the slots of its last
// one read on past its end; continuation slots that follow its last record
// belong to no record and are handed to it as a block of their own, so that
// no run leaves them out unseen. Where no thread can be had, the runs are
// read on this one. Returns how many runs there were; `readErrors` gets each
// run's read error (0 for none; a run stops at its first).
size_t readRecordRuns(FileServices& files, int handle, int64_t slots, bool slotMarkers, int runs,
                      const RecordRunVisitor& visit, std::vector<int>& readErrors);

}  // namespace korva
