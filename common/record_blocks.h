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

// About a megabyte of records at a time: whole records, so that no block
// splits one. (The lookup's 200-record chunks decide what a search sees;
// a pass over every record only needs few system calls.)
constexpr int64_t kRecordBlock = 21845;

// Hands out the records after the header in file order. The file's
// position belongs to the reader while it is used.
class RecordBlocks {
 public:
  // The first `records` records of the open database.
  RecordBlocks(FileServices& files, int handle, int64_t records);
  // The next block (a multiple of 48 bytes), or empty at the end and on a
  // read error (fileError set, failed() true).
  std::string_view next() { return next(block_); }
  // The same, read into `buffer` (for a caller that keeps blocks longer).
  std::string_view next(std::string& buffer);
  // The record number of the first record of the block next() returned.
  int64_t firstRecord() const { return first_; }
  bool failed() const { return failed_; }

 private:
  FileServices& files_;
  int handle_;
  int64_t left_;
  int64_t first_ = 0;
  int64_t done_ = 0;
  bool failed_ = false;
  std::string block_;
};

// A block of `runRecords` handed to a run of readRecordRuns: whole records,
// the first being record `firstRecord`. False ends the run.
using RecordRunVisitor =
    std::function<bool(size_t run, std::string_view block, int64_t firstRecord)>;

// Reads the first `records` records of the open database once, cut into
// `runs` runs of consecutive records (fewer for a small file: a run is a few
// blocks at least), each read on a thread of its own with positioned reads,
// the file's position left alone, in blocks small enough to stay in the
// processor's cache while `visit` looks at them (it runs on the run's thread;
// runs are visited at once, blocks in file order within a run). Where no
// thread can be had, the runs are read on this one. Returns how many runs
// there were; `readErrors` gets each run's read error (0 for none; a run
// stops at its first).
size_t readRecordRuns(FileServices& files, int handle, int64_t records, int runs,
                      const RecordRunVisitor& visit, std::vector<int>& readErrors);

}  // namespace korva
