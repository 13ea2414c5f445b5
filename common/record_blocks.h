// The records of an open KORVA.DAT, read in blocks of whole records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace korva
