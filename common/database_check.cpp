#include "common/database_check.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/dates.h"
#include "common/file_services.h"
#include "common/little_endian.h"
#include "common/record_blocks.h"
#include "common/text_ops.h"
#include "common/thread_failure.h"

namespace korva {
namespace {

constexpr size_t kNameWidth = 12;

std::string classLetter(int k) { return std::string("'") + static_cast<char>('@' + k) + "'"; }

std::string entryName(int k) {
  return "classEnd entry " + intToText(k) + " (" + classLetter(k) + ")";
}

int64_t wholeRecords(int64_t length) {
  return length < kHeaderSize ? 0 : (length - kHeaderSize) / kRecordSize;
}

// The record range of each class as lookups and rewrites read classEnd: a
// class starts where the one before it ends, no end goes back or past the
// records, and the last class ends with the file.
struct ClassRanges {
  ClassRanges(const DatabaseHeader& header, int64_t records) {
    int64_t at = 0;
    for (int k = 0; k < kClassCount; ++k) {
      start[k] = at;
      at = k == kClassCount - 1 ? records : std::clamp<int64_t>(header.classEnd[k], at, records);
      end[k] = at;
    }
  }
  bool holds(int k, int64_t record) const { return record >= start[k] && record < end[k]; }
  std::array<int64_t, kClassCount> start{}, end{};
};

// The classEnd entries that break the format's rules: below 0, going back,
// past the records, a last entry that is not the record count. At most one
// problem an entry. None of them alone misleads a reader, which takes the
// ranges as ClassRanges makes them (a database cut short still finds every
// record it holds); what does is a record outside its range.
// A header that may belong to a file that ends before the records it counts
// (a lost tail): the entries are in order, and the last, the record count,
// is past the records the file holds. When every record the file holds also
// stands in its class, that is what happened: one fault, not one for each
// entry it leaves behind.
bool cutShort(const DatabaseHeader& header, int64_t records) {
  if (header.classEnd[0] < 0) return false;
  for (int k = 1; k < kClassCount; ++k) {
    if (header.classEnd[k] < header.classEnd[k - 1]) return false;
  }
  return header.classEnd[kClassCount - 1] > records;
}

std::vector<DatabaseProblem> entryProblems(const DatabaseHeader& header, int64_t records) {
  std::vector<DatabaseProblem> out;
  auto add = [&](int k, const std::string& text) {
    out.push_back({-1, entryName(k) + " is " + intToText(header.classEnd[k]) + ", " + text});
  };
  for (int k = 0; k < kClassCount; ++k) {
    const int64_t value = header.classEnd[k];
    if (k == 0 && value < 0) {
      add(k, "below 0");
    } else if (k > 0 && value < header.classEnd[k - 1]) {
      add(k,
          "less than entry " + intToText(k - 1) + " (" + intToText(header.classEnd[k - 1]) + ")");
    } else if (k == kClassCount - 1 && value != records) {
      add(k, "not the record count " + intToText(records));
    } else if (value > records) {
      add(k, "past the " + intToText(records) + " records");
    }
  }
  return out;
}

// A record of class k at `record`, while the class's records are [start,
// end).
DatabaseProblem outsideRange(int k, int64_t record, std::string_view name, int64_t start,
                             int64_t end) {
  std::string text = std::string(name) + " (class " + classLetter(k) + ") lies outside ";
  if (start == end) {
    text += "that class, to which classEnd gives no records";
  } else {
    text += "that class's records " + intToText(start) + " to " + intToText(end - 1);
  }
  return DatabaseProblem{record, text, true};
}

std::optional<DatabaseProblem> outsideItsClass(const ClassRanges& ranges, int k, int64_t record,
                                               std::string_view name) {
  if (ranges.holds(k, record)) return std::nullopt;
  return outsideRange(k, record, name, ranges.start[k], ranges.end[k]);
}

std::string_view trimmedField(const char* field, size_t width) {
  size_t begin = 0, end = width;
  while (begin < end && (field[begin] == ' ' || field[begin] == '\0')) ++begin;
  while (end > begin && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
  return std::string_view(field + begin, end - begin);
}

int recordClass(const char* record) { return classOf(std::string_view(record, 1)); }

// The rules that concern one record alone.
void recordProblems(const char* record, int64_t index, const DatabaseHeader& header,
                    const std::function<void(const DatabaseProblem&)>& add) {
  const std::string name(trimmedField(record, kNameWidth));
  const int32_t count = readInt32(record + 39);
  const int16_t uploaded = readInt16(record + 37);
  const int16_t lastDownload = readInt16(record + 43);
  const int16_t lastTransfer = header.lastTransferDate;
  if (name.empty()) {
    add({index, "the name is empty"});
  } else if (recordClass(record) < 0) {
    add({index, "name \"" + trimRight(std::string(record, kNameWidth)) +
                    "\" starts with a blank or control character and so belongs to no class"});
  }
  if (count < 0) add({index, name + " has a negative download count (" + intToText(count) + ")"});
  if (count > 0 && lastDownload == 0) {
    add({index, name + " counts " + intToText(count) + " downloads but has no last download date"});
  }
  if (uploaded > lastTransfer) {
    add({index, name + " was uploaded on " + dayToIsoText(uploaded) +
                    ", after the last transfer date " + dayToIsoText(lastTransfer)});
  }
  if (lastDownload > lastTransfer) {
    add({index, name + " was last downloaded on " + dayToIsoText(lastDownload) +
                    ", after the last transfer date " + dayToIsoText(lastTransfer)});
  }
}

// Where the records of each class stand, to tell which classEnd the records
// make when they are in class order.
struct ClassPlaces {
  std::array<int64_t, kClassCount> first, last;
  int highest = -1;     // the highest class seen so far
  bool ordered = true;  // no record of a class after one of a higher class
  ClassPlaces() {
    first.fill(-1);
    last.fill(-1);
  }
  void add(int k, int64_t record) {
    if (k < highest) ordered = false;
    highest = std::max(highest, k);
    if (first[k] < 0) first[k] = record;
    last[k] = record;
  }
  // Records with no class may stand between two classes; an entry may then
  // be anything from just after the last record of the classes up to k, to
  // the first record of a later class.
  void entryRange(int k, int64_t records, int64_t& low, int64_t& high) const {
    low = 0;
    high = records;
    for (int c = 0; c <= k; ++c) low = std::max(low, last[c] + 1);
    for (int c = k + 1; c < kClassCount; ++c)
      if (first[c] >= 0) high = std::min(high, first[c]);
  }
};

}  // namespace

std::string problemLine(const DatabaseProblem& problem) {
  if (problem.record < 0) return problem.text;
  return "record " + intToText(problem.record) + ": " + problem.text;
}

GroupingCheck::GroupingCheck(const DatabaseHeader& header, int64_t records) {
  end_ = ClassRanges(header, records).end;
}

std::optional<DatabaseProblem> GroupingCheck::check(std::string_view block,
                                                    int64_t firstRecord) const {
  // The ranges cut the records into runs of one class each; in a run only
  // the first bytes of that class, or of no class (32 and below), belong.
  const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
  const auto count = static_cast<int64_t>(block.size() / kRecordSize);
  int k = 0;
  for (int64_t i = 0; i < count;) {
    while (k < kClassCount - 1 && end_[k] <= firstRecord + i) ++k;
    const int64_t runEnd = k == kClassCount - 1 ? count : std::min(count, end_[k] - firstRecord);
    const unsigned low = k == 0 ? 33 : k == kClassCount - 1 ? 91 : static_cast<unsigned>(64 + k);
    const unsigned high = k == 0 ? 64 : k == kClassCount - 1 ? 255 : low;
    for (; i < runEnd; ++i) {
      const unsigned first = bytes[i * kRecordSize];
      if (first <= 32 || (first >= low && first <= high)) continue;
      const char* record = block.data() + i * kRecordSize;
      const int c = recordClass(record);
      const int64_t start = c == 0 ? 0 : end_[c - 1];
      return outsideRange(c, firstRecord + i, trimmedField(record, kNameWidth), start, end_[c]);
    }
  }
  return std::nullopt;
}

std::optional<DatabaseProblem> findGroupingFault(FileServices& files, int handle,
                                                 const DatabaseHeader& header, int workers) {
  const DatabaseProblem unreadable{-1, "KORVA.DAT cannot be read", true};
  const int64_t length = files.fileLength(handle);
  if (length < 0) return unreadable;
  const int64_t records = wholeRecords(length);
  const GroupingCheck grouping(header, records);
  std::vector<std::optional<DatabaseProblem>> faults(static_cast<size_t>(std::max(workers, 1)));
  std::vector<int> readErrors;
  const size_t runs = readRecordRuns(
      files, handle, records, workers,
      [&](size_t run, std::string_view block, int64_t first) {
        faults[run] = grouping.check(block, first);
        return !faults[run];
      },
      readErrors);
  // The runs in file order: what a single pass would have met first.
  for (size_t r = 0; r < runs; ++r) {
    if (faults[r]) return std::move(faults[r]);
    if (readErrors[r] != 0) {
      files.fileError = readErrors[r];
      return unreadable;
    }
  }
  return std::nullopt;
}

bool readTrustedHeader(FileServices& files, int handle, DatabaseHeader& header) {
  const bool trusted = readDatabaseHeader(files, handle, header) && header.valid() &&
                       !findGroupingFault(files, handle, header);
  const int error = files.fileError;
  files.seekFile(handle, 0);
  if (error != 0) files.fileError = error;
  return trusted;
}

CheckSummary checkDatabase(FileServices& files, int handle,
                           const std::function<void(const DatabaseProblem&)>& report) {
  CheckSummary summary;
  auto add = [&](const DatabaseProblem& problem) {
    ++summary.problems;
    report(problem);
  };
  const int64_t length = files.fileLength(handle);
  DatabaseHeader header;
  if (length < 0) {
    summary.readFailed = true;
    return summary;
  }
  if (length < kHeaderSize) {
    add({-1, "the file is " + intToText(length) +
                 " bytes, shorter than the 144-byte header; "
                 "nothing more is checked"});
    return summary;
  }
  if (!readDatabaseHeader(files, handle, header)) {
    summary.readFailed = true;
    return summary;
  }
  if (!header.valid()) {
    add({-1, "formatVersion " + intToText(header.formatVersion) +
                 " is refused (200 or more, not 9889); nothing more is checked"});
    return summary;
  }
  const int64_t records = wholeRecords(length);
  summary.records = records;
  std::vector<DatabaseProblem> headerProblems;
  if (const int64_t over = (length - kHeaderSize) % kRecordSize; over != 0) {
    headerProblems.push_back({-1, "the length " + intToText(length) +
                                      " is not the 144-byte header and whole 48-byte records (" +
                                      intToText(over) + " bytes after the last whole record)"});
  }
  for (const DatabaseProblem& p : entryProblems(header, records)) headerProblems.push_back(p);
  // A file that may have lost its tail is judged once its records are read.
  const bool mayBeCut = cutShort(header, records);
  if (!mayBeCut) {
    for (const DatabaseProblem& p : headerProblems) add(p);
  }

  // First pass: the rules of single records, where each class stands, and a
  // hash of every name.
  const ClassRanges ranges(header, records);
  ClassPlaces places;
  bool outside = false;
  std::vector<uint64_t> hashes;
  hashes.reserve(static_cast<size_t>(records));
  const std::hash<std::string_view> hashOf;
  {
    RecordBlocks blocks(files, handle, records);
    for (std::string_view block = blocks.next(); !block.empty(); block = blocks.next()) {
      for (size_t at = 0; at < block.size(); at += kRecordSize) {
        const char* record = block.data() + at;
        const int64_t index = blocks.firstRecord() + static_cast<int64_t>(at / kRecordSize);
        recordProblems(record, index, header, add);
        hashes.push_back(hashOf(std::string_view(record, kNameWidth)));
        const int k = recordClass(record);
        if (k < 0) continue;
        places.add(k, index);
        outside = outside || !ranges.holds(k, index);
      }
    }
    if (blocks.failed()) {
      summary.readFailed = true;
      return summary;
    }
  }
  if (mayBeCut && !outside) {
    const int64_t counted = header.classEnd[kClassCount - 1];
    add({-1, "the file is cut short: its " + intToText(length) + " bytes hold " +
                 intToText(records) + " whole records, the header counts " + intToText(counted) +
                 " (" + intToText(kHeaderSize + counted * kRecordSize) + " bytes)"});
  } else if (mayBeCut) {
    for (const DatabaseProblem& p : headerProblems) add(p);
  }

  // Records outside their class's range are what misleads a reader. When
  // the records are in class order, the entries that do not fit them are the
  // fault (each record outside follows from one of them).
  if (places.ordered && outside) {
    for (int k = 0; k < kClassCount - 1; ++k) {
      int64_t low = 0, high = 0;
      places.entryRange(k, records, low, high);
      if (ranges.end[k] >= low && ranges.end[k] <= high) continue;
      std::string shouldBe = intToText(low);
      if (high > low) shouldBe += " to " + intToText(high);
      add({-1,
           entryName(k) + " is " + intToText(header.classEnd[k]) + ", but the records make it " +
               shouldBe,
           true});
    }
  }

  // Second pass, when needed: names whose hash was seen twice, and records
  // out of class order that stand outside their class.
  std::sort(hashes.begin(), hashes.end());
  std::unordered_set<uint64_t> twice;
  for (size_t i = 1; i < hashes.size(); ++i)
    if (hashes[i] == hashes[i - 1]) twice.insert(hashes[i]);
  hashes = {};
  const bool misplaced = !places.ordered && outside;
  if (twice.empty() && !misplaced) return summary;
  std::unordered_map<std::string, int64_t> firstAt;
  RecordBlocks blocks(files, handle, records);
  for (std::string_view block = blocks.next(); !block.empty(); block = blocks.next()) {
    for (size_t at = 0; at < block.size(); at += kRecordSize) {
      const char* record = block.data() + at;
      const int64_t index = blocks.firstRecord() + static_cast<int64_t>(at / kRecordSize);
      const std::string_view name = trimmedField(record, kNameWidth);
      const int k = recordClass(record);
      if (misplaced && k >= 0) {
        if (auto fault = outsideItsClass(ranges, k, index, name)) add(*fault);
      }
      const std::string_view stored(record, kNameWidth);
      if (name.empty() || !twice.count(hashOf(stored))) continue;
      auto [it, fresh] = firstAt.emplace(std::string(stored), index);
      if (!fresh) {
        add({index, std::string(name) + " is stored twice (first at record " +
                        intToText(it->second) + ")"});
      }
    }
  }
  summary.readFailed = blocks.failed();
  return summary;
}

}  // namespace korva
