#include "common/database_check.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/case_twins.h"
#include "common/dates.h"
#include "common/file_name_case.h"
#include "common/file_services.h"
#include "common/little_endian.h"
#include "common/record_blocks.h"
#include "common/record_slots.h"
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
  const bool slotMarkers = header.slotMarkers();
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
      add(k, "not the " + std::string(slotMarkers ? "slot" : "record") + " count " +
                 intToText(records));
    } else if (value > records) {
      add(k, "past the " + intToText(records) + (slotMarkers ? " slots" : " records"));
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

// Whether a short record stands where an older kvdbm put names that begin
// with a lower-case letter: in class '[' (class_upgrade.h).
bool standsForUpgrade(const ClassRanges& ranges, int64_t index, const char* record) {
  const unsigned char c = static_cast<unsigned char>(record[0]);
  return c >= 'a' && c <= 'z' && ranges.holds(kClassCount - 1, index);
}

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// What breaks the run of a long record: its `count` slots at `run` (fewer
// than it needs when the file ends first). Empty when the run is sound.
std::string runFault(const char* run, size_t count) {
  const size_t length = static_cast<unsigned char>(run[2]);
  const size_t needs = 1 + continuationSlots(length);
  if (length == 0) return "a long record's first slot gives a name of 0 bytes";
  for (size_t s = 1; s < std::min(count, needs); ++s) {
    const char* slot = run + s * kRecordSize;
    if (!isContinuationSlot(slot))
      return "a long record of " + intToText(static_cast<int64_t>(length)) + " bytes has " +
             intToText(static_cast<int64_t>(s - 1)) + " of its " +
             intToText(static_cast<int64_t>(needs - 1)) + " continuation slots";
    if (slot[0] != run[0])
      return "a continuation slot of a long record is marked class '" + std::string(1, slot[0]) +
             "', its record '" + std::string(1, run[0]) + "'";
  }
  if (count < needs)
    return "a long record of " + intToText(static_cast<int64_t>(length)) +
           " bytes is cut short by the end of the file";
  std::string buffer;
  const std::string_view name = recordName(run, count, true, buffer);
  const int k = classOf(name);
  if (k < 0) return "long name " + quoted(name) + " starts with a blank or control character";
  if (run[0] != classCharacter(k))
    return "long name " + quoted(name) + " is marked class '" + std::string(1, run[0]) +
           "' but belongs to class '" + std::string(1, classCharacter(k)) + "'";
  if (fitsShortRecord(name)) return "long record holds " + quoted(name) + ", a name of one slot";
  return {};
}

// The rules that concern one record alone: its values (the first slot's)
// and its name (`name`, trimmed; `shortRecord` when it is the 12-byte field).
void recordProblems(const char* record, std::string_view name, bool shortRecord, int64_t index,
                    const DatabaseHeader& header,
                    const std::function<void(const DatabaseProblem&)>& add) {
  const std::string shown(name);
  const int32_t count = readInt32(record + 39);
  const int16_t uploaded = readInt16(record + 37);
  const int16_t lastDownload = readInt16(record + 43);
  const int16_t lastTransfer = header.lastTransferDate;
  if (name.empty()) {
    add({index, "the name is empty"});
  } else if (shortRecord && recordClass(record) < 0) {
    add({index, "name \"" + trimRight(std::string(record, kNameWidth)) +
                    "\" starts with a blank or control character and so belongs to no class"});
  }
  if (count < 0) add({index, shown + " has a negative download count (" + intToText(count) + ")"});
  if (count > 0 && lastDownload == 0) {
    add({index,
         shown + " counts " + intToText(count) + " downloads but has no last download date"});
  }
  if (uploaded > lastTransfer) {
    add({index, shown + " was uploaded on " + dayToIsoText(uploaded) +
                    ", after the last transfer date " + dayToIsoText(lastTransfer)});
  }
  if (lastDownload > lastTransfer) {
    add({index, shown + " was last downloaded on " + dayToIsoText(lastDownload) +
                    ", after the last transfer date " + dayToIsoText(lastTransfer)});
  }
}

// What a sound long record may still break: its first slot's zero bytes
// 3..11 and the NUL padding after its name.
void longRecordProblems(const char* run, size_t count, std::string_view name, int64_t index,
                        const std::function<void(const DatabaseProblem&)>& add) {
  for (int i = 3; i < 12; ++i) {
    if (run[i] == '\0') continue;
    add({index, quoted(name) + ": bytes 3 to 11 of its first slot are not zero"});
    break;
  }
  const size_t used = name.size() - (count - 2) * kNameBytesPerSlot;
  const char* last = run + (count - 1) * kRecordSize + 2;
  for (size_t i = used; i < kNameBytesPerSlot; ++i) {
    if (last[i] == '\0') continue;
    add({index, quoted(name) + ": its last slot is not NUL-padded after the name"});
    break;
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
  void add(int k, int64_t record, int64_t lastSlot) {
    if (k < highest) ordered = false;
    highest = std::max(highest, k);
    if (first[k] < 0) first[k] = record;
    last[k] = lastSlot;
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

GroupingCheck::GroupingCheck(const DatabaseHeader& header, int64_t records)
    : slotMarkers_(header.slotMarkers()) {
  end_ = ClassRanges(header, records).end;
}

namespace {

// For each class, 1 for every first byte that does not belong in its run of
// slots: all but those of that class (a letter in either case) and those of
// no class (32 and below).
using StrayBytes = std::array<std::array<uint8_t, 256>, kClassCount>;
constexpr StrayBytes kStrayBytes = [] {
  StrayBytes stray{};
  for (int k = 0; k < kClassCount; ++k) {
    const unsigned low = k == 0 ? 33 : k == kClassCount - 1 ? 91 : static_cast<unsigned>(64 + k);
    const unsigned high = k == 0 ? 64 : k == kClassCount - 1 ? 255 : low;
    const unsigned lower = k >= 1 && k <= 26 ? low + 32 : 0;
    for (unsigned c = 0; c < 256; ++c)
      stray[k][c] = !(c <= 32 || (c >= low && c <= high) || c == lower);
  }
  return stray;
}();

// Slots tested at once, without a jump between them: a block's records are
// nearly always where they belong, and the loop is as fast as its reads of
// the slots' first bytes.
constexpr int64_t kTestedAtOnce = 16;

}  // namespace

std::optional<DatabaseProblem> GroupingCheck::check(std::string_view block,
                                                    int64_t firstRecord) const {
  // The ranges cut the slots into runs of one class each.
  const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
  const auto count = static_cast<int64_t>(block.size() / kRecordSize);
  std::optional<DatabaseProblem> fault;
  int k = 0;
  for (int64_t i = 0; i < count && !fault;) {
    while (k < kClassCount - 1 && end_[k] <= firstRecord + i) ++k;
    const int64_t runEnd = k == kClassCount - 1 ? count : std::min(count, end_[k] - firstRecord);
    const uint8_t* const stray = kStrayBytes[static_cast<size_t>(k)].data();
    // Past the slots that pass in groups, the group with the stray one in
    // it (or the run's last few) slot by slot.
    for (; i + kTestedAtOnce <= runEnd; i += kTestedAtOnce) {
      unsigned any = 0;
      for (int64_t j = 0; j < kTestedAtOnce; ++j) any |= stray[bytes[(i + j) * kRecordSize]];
      if (any != 0) break;
    }
    for (; i < runEnd; ++i) {
      if (stray[bytes[i * kRecordSize]] == 0) continue;
      const char* record = block.data() + i * kRecordSize;
      const int c = recordClass(record);
      const int64_t start = c == 0 ? 0 : end_[c - 1];
      fault = outsideRange(c, firstRecord + i, trimmedField(record, kNameWidth), start, end_[c]);
      break;
    }
  }
  if (!slotMarkers_) return fault;
  // The runs of long records: the first fault in file order is the answer.
  std::optional<DatabaseProblem> broken;
  forEachRecord(block, true, [&](const char* slot, size_t n, size_t at) {
    if (broken || (fault && firstRecord + static_cast<int64_t>(at) >= fault->record)) return;
    std::string text;
    if (isContinuationSlot(slot)) {
      text = "a continuation slot of a long record follows no first slot";
    } else if (isLeadSlot(slot)) {
      // A run the block cuts short ends the file: blocks hold whole runs.
      text = runFault(slot, n);
    }
    if (!text.empty()) broken = DatabaseProblem{firstRecord + static_cast<int64_t>(at), text, true};
  });
  return broken ? broken : fault;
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
      files, handle, records, header.slotMarkers(), workers,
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
  const int64_t records = wholeRecords(length);  // slots
  const bool markers = header.slotMarkers();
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

  // Each record of a block once: the stray slots and broken runs of long
  // records, or the record's name and class.
  const ClassRanges ranges(header, records);
  struct Seen {
    int64_t index;
    size_t slots;
    std::string_view name;
    int k;            // its class, -1 for none
    bool forUpgrade;  // stands where an older kvdbm put it
    bool mayBeTwin;   // a short record CaseTwins::mayBeTwin takes
  };
  std::string buffer;
  auto eachRecord = [&](std::string_view block, int64_t first, auto&& use) {
    forEachRecord(block, markers, [&](const char* slot, size_t n, size_t at) {
      const int64_t index = first + static_cast<int64_t>(at);
      if (markers && isContinuationSlot(slot)) {
        use(slot, Seen{index, n, {}, -1, false, false},
            std::string("a continuation slot of a long record follows no first slot"));
        return;
      }
      const bool lead = markers && isLeadSlot(slot);
      if (lead) {
        if (std::string fault = runFault(slot, n); !fault.empty()) {
          use(slot, Seen{index, n, {}, -1, false, false}, fault);
          return;
        }
      }
      const std::string_view name =
          lead ? recordName(slot, n, true, buffer) : trimmedField(slot, kNameWidth);
      const int k = lead ? classOf(name) : recordClass(slot);
      const bool forUpgrade = !lead && standsForUpgrade(ranges, index, slot);
      const bool mayBeTwin = !lead && CaseTwins::mayBeTwin(slot);
      use(slot, Seen{index, n, name, k, forUpgrade, mayBeTwin}, std::string());
    });
  };

  // First pass: the rules of single records, where each class stands, and a
  // hash of every name.
  ClassPlaces places;
  bool outside = false;
  std::vector<uint64_t> hashes;
  hashes.reserve(static_cast<size_t>(records));
  // The names of records that may be an older kvdbm's twins in two cases.
  std::unordered_set<uint64_t> twinNames;
  {
    RecordBlocks blocks(files, handle, records, markers);
    for (std::string_view block = blocks.next(); !block.empty(); block = blocks.next()) {
      eachRecord(block, blocks.firstRecord(),
                 [&](const char* slot, const Seen& r, const std::string& broken) {
                   if (!broken.empty()) {
                     add({r.index, broken, true});
                     return;
                   }
                   ++summary.records;
                   recordProblems(slot, r.name, r.slots == 1, r.index, header, add);
                   if (r.slots > 1) longRecordProblems(slot, r.slots, r.name, r.index, add);
                   hashes.push_back(foldedNameHash(r.name));
                   if (r.mayBeTwin) twinNames.insert(hashes.back());
                   if (r.forUpgrade) ++summary.toUpgrade;
                   if (r.k < 0) return;
                   const int k = r.forUpgrade ? kClassCount - 1 : r.k;
                   const int64_t last = r.index + static_cast<int64_t>(r.slots) - 1;
                   places.add(k, r.index, last);
                   outside = outside || !ranges.holds(k, r.index) || !ranges.holds(k, last);
                 });
    }
    if (blocks.failed()) {
      summary.readFailed = true;
      return summary;
    }
  }
  if (mayBeCut && !outside) {
    const int64_t counted = header.classEnd[kClassCount - 1];
    const std::string what = markers ? " slots" : " whole records";
    add({-1, "the file is cut short: its " + intToText(length) + " bytes hold " +
                 intToText(records) + what + ", the header counts " + intToText(counted) + " (" +
                 intToText(kHeaderSize + counted * kRecordSize) + " bytes)"});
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

  // Second pass, when needed: names whose hash was seen twice (a record that
  // the next rewrite moves or merges into another of its name is no problem:
  // class_upgrade.h, case_twins.h), and records out of class order that
  // stand outside their class.
  std::sort(hashes.begin(), hashes.end());
  std::unordered_set<uint64_t> twice;
  for (size_t i = 1; i < hashes.size(); ++i)
    if (hashes[i] == hashes[i - 1]) twice.insert(hashes[i]);
  hashes = {};
  const bool misplaced = !places.ordered && outside;
  if (twice.empty() && !misplaced) return summary;
  struct FirstOfName {
    int64_t index;
    std::string name;
    bool forUpgrade;
    int k;
    bool shortRecord;
  };
  std::unordered_map<std::string, FirstOfName> firstOf;
  RecordBlocks blocks(files, handle, records, markers);
  for (std::string_view block = blocks.next(); !block.empty(); block = blocks.next()) {
    eachRecord(block, blocks.firstRecord(),
               [&](const char*, const Seen& r, const std::string& broken) {
                 if (!broken.empty()) return;
                 if (misplaced && r.k >= 0) {
                   const int k = r.forUpgrade ? kClassCount - 1 : r.k;
                   if (auto fault = outsideItsClass(ranges, k, r.index, r.name)) add(*fault);
                 }
                 if (r.name.empty()) return;
                 const uint64_t hash = foldedNameHash(r.name);
                 if (!twice.count(hash)) return;
                 auto [it, fresh] = firstOf.emplace(
                     foldedName(r.name),
                     FirstOfName{r.index, std::string(r.name), r.forUpgrade, r.k, r.slots == 1});
                 if (fresh || it->second.forUpgrade || r.forUpgrade) return;
                 // Merged by the next rewrite: a name stored in two cases in
                 // one class, one of its records an older kvdbm's twin.
                 if (r.slots == 1 && it->second.shortRecord && it->second.k == r.k &&
                     twinNames.count(hash)) {
                   ++summary.caseTwins;
                   return;
                 }
                 std::string text = std::string(r.name) + " is stored twice (first at record " +
                                    intToText(it->second.index);
                 if (it->second.name != r.name) text += ", as " + it->second.name;
                 add({r.index, text + ")"});
               });
  }
  summary.readFailed = blocks.failed();
  return summary;
}

}  // namespace korva
