// What an /UPDATE run learns from the transfer log, kept so that the whole
// run ends in one rewrite of KORVA.DAT.
//
// The database this leaves is the one that merging a table of at most 1000
// names into KORVA.DAT at every 1000th distinct name would leave: a file's
// lines fold into one entry whatever pass they fall in (an upload restarts
// the counts, a pass of downloads only adds to the stored record), and new
// names join the end of their letter class in order of first appearance.
// The header's last transfer is the newest line read, whatever the order of
// the lines, so that a later run's date test never counts a line again; the
// passes only show on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/transfer_database.h"
#include "common/transfer_line.h"

namespace korva {

constexpr int kPassEntries = 1000;
// Lines dated ahead that a run keeps to name; the rest are only counted.
constexpr size_t kNamedAhead = 20;

// What a run counts.
struct CountingRule {
  // The lines read were never counted (reading resumes where the counted
  // log ends): every one counts. Otherwise counting starts at the first
  // line newer than the header's last transfer, or at the first line when
  // nothing was counted yet.
  bool everyLine = false;
  // Lines dated after this day are no transfers.
  int16_t latestDay = INT16_MAX;
};

class UpdateEngine {
 public:
  // `header` is KORVA.DAT's header as read (all dates 0 for a new file).
  UpdateEngine(const DatabaseHeader& header, const CountingRule& rule);

  // A parser for the run's lines.
  TransferLineParser lineParser() const { return TransferLineParser(latestDay_); }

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
    std::vector<std::string> datedAhead;  // the first few such lines
    int64_t datedAheadCount = 0;
  };
  static void parseText(std::string_view text, TransferLineParser& parser, ParsedText& out);
  // Handles the parsed lines of one chunk, chunks in log order.
  void handleParsed(const ParsedText& parsed);
  // Both for every line of a chunk of the log.
  void handleText(std::string_view text);

  // The header the run leaves, apart from classEnd and the log's
  // fingerprint, for a log counted up to `countedEnd`.
  DatabaseHeader finalHeader(int64_t countedEnd) const;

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
  // The lines dated after the latest day, in log order: the first
  // kNamedAhead of them, and how many there were.
  const std::vector<std::string>& datedAhead() const { return datedAhead_; }
  int64_t datedAheadCount() const { return datedAheadCount_; }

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

  // Header state: the stored values, and the newest line read.
  DatabaseHeader stored_;
  int16_t firstDate_;
  int16_t newestDate_;
  int32_t newestTime_;
  bool processing_;
  int16_t latestDay_;
  int32_t linesProcessed_ = 0;
  int entriesThisPass_ = 0;
  int32_t passesMerged_ = 0;
  std::string lastDateText_;
  std::vector<std::string> datedAhead_;
  int64_t datedAheadCount_ = 0;

  std::vector<Entry> table_;
  size_t count_ = 0;
  std::vector<std::array<char, 25>> uploaders_;
  std::vector<uint8_t> merged_;  // by rank of first appearance: a stored record took it
  bool ordered_ = false;
  std::array<std::vector<uint32_t>, kClassCount> newByClass_;  // table slots
  ParsedText parsed_;
  TransferLineParser parser_;  // handleText's
};

}  // namespace korva
