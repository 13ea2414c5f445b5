// What an /UPDATE run learns from the transfer log, kept so that the whole
// run ends in one rewrite of KORVA.DAT.
//
// The database this leaves is the one that merging a table of at most 1000
// names into KORVA.DAT at every 1000th distinct name would leave: a file's
// lines fold into one entry whatever pass they fall in (an upload restarts
// the counts, a pass of downloads only adds to the stored record), and new
// names join the end of their letter class in order of first appearance.
// Only the header's last transfer depends on where the passes end, so the
// pass boundaries are still counted.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/transfer_database.h"
#include "common/transfer_line.h"

namespace korva {

constexpr int kPassEntries = 1000;

class UpdateEngine {
 public:
  // `header` is KORVA.DAT's header as read (all dates 0 for a new file).
  explicit UpdateEngine(const DatabaseHeader& header);

  // A parsed line waiting for its lookup.
  struct Pending {
    char name[12];
    char user[25];
    char direction;
    int16_t day;
    int32_t seconds;
    uint64_t hash;
  };
  // The well-formed lines of a chunk, parsed: the part of the work that
  // needs nothing of the engine, so chunks can be parsed side by side.
  struct ParsedText {
    std::vector<Pending> lines;
    std::string_view lastDateText;  // of the last line, in the chunk's text
  };
  static void parseText(std::string_view text, TransferLineParser& parser, ParsedText& out);
  // Handles the parsed lines of one chunk, chunks in log order.
  void handleParsed(const ParsedText& parsed);
  // Both for every CR-ended line of a chunk of the log.
  void handleText(std::string_view text);

  // The header the run leaves, apart from classEnd, for a log of
  // `logLength` bytes.
  DatabaseHeader finalHeader(int64_t logLength) const;

  // Whether any entry was made: only then are records rewritten.
  bool changesRecords() const { return count_ != 0; }
  // Folds the run's entry for this stored record into it (48 bytes, in
  // place). Each entry folds into the first stored record of its name only.
  void mergeStored(char* record);
  // Appends the 48-byte records of class k's names that no stored record
  // took, in order of first appearance.
  void appendNew(int classIndex, std::string& out);

  // Distinct names the run saw.
  size_t names() const { return count_; }
  int32_t linesProcessed() const { return linesProcessed_; }
  int entriesThisPass() const { return entriesThisPass_; }
  std::string_view lastDateText() const { return lastDateText_; }

 private:
  // A slot of the open-addressing table, which holds the entries themselves
  // so that a lookup costs one cache line.
  struct Entry {
    char name[12];
    int32_t downloadCount;
    uint32_t order;     // 1 + rank of first appearance; 0 marks a free slot
    int32_t pass;       // the last pass whose table held the name
    int16_t uploadDate;
    int16_t lastDownloadDate;
    uint32_t uploader;  // 1 + index into uploaders_; 0: no upload seen
  };

  void handleLine(const Pending& line);
  Entry& findOrAdd(const char* name12, uint64_t hash);
  void grow();
  void endPass();
  void serialize(const Entry& e, char* out) const;
  void orderNewNames();

  // Header state: the run's stored values and the last merged values.
  int16_t storedFirstDate_, storedLastDate_;
  int32_t storedLastTime_;
  DatabaseHeader merged_;
  bool processing_ = false;
  int16_t latestDate_ = 0;
  int32_t latestTime_ = 0;
  int32_t linesProcessed_ = 0;
  int entriesThisPass_ = 0;
  int32_t passesMerged_ = 0;
  std::string lastDateText_;

  std::vector<Entry> table_;
  size_t count_ = 0;
  std::vector<std::array<char, 25>> uploaders_;
  std::vector<uint8_t> stored_;  // by rank of first appearance
  bool ordered_ = false;
  std::array<std::vector<uint32_t>, kClassCount> newByClass_;  // table slots
  ParsedText parsed_;
  TransferLineParser parser_;
};

}  // namespace korva
