#include "manager/update_fold.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/file_name_case.h"
#include "common/little_endian.h"
#include "manager/name_set.h"
#include "manager/update_log_reader.h"

namespace korva::manager {
namespace {

// A stretch of a megabyte holds some twenty thousand lines; the table
// starts with room for a few thousand names and doubles.
constexpr size_t kFirstIndexSize = 8192;

// The name's 12 bytes, cut and blank-padded, into key[0..15]. The 16 bytes
// at the name are readable: the text it lies in is padded.
void nameKey(std::string_view name, char* key) {
  const size_t n = std::min<size_t>(name.size(), 12);
#ifdef __SSE2__
  alignas(16) static const unsigned char kKeep[13][16] = {
      {},
      {255},
      {255, 255},
      {255, 255, 255},
      {255, 255, 255, 255},
      {255, 255, 255, 255, 255},
      {255, 255, 255, 255, 255, 255},
      {255, 255, 255, 255, 255, 255, 255},
      {255, 255, 255, 255, 255, 255, 255, 255},
      {255, 255, 255, 255, 255, 255, 255, 255, 255},
      {255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
      {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
      {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}};
  const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(kKeep[n]));
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data()));
  const __m128i key16 =
      _mm_or_si128(_mm_and_si128(bytes, keep), _mm_andnot_si128(keep, _mm_set1_epi8(' ')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(key), key16);
#else
  std::memcpy(key, name.data(), n);
  std::memset(key + n, ' ', 16 - n);
#endif
}

// Cut to `width` and padded with blanks.
void putPadded(char* at, std::string_view text, size_t width) {
  const size_t n = std::min(text.size(), width);
  std::memcpy(at, text.data(), n);
  std::memset(at + n, ' ', width - n);
}

// The user name of a line, joined again with "," when it spans two fields,
// cut to `width` and padded with blanks.
void putUser(char* at, const TransferLine& line, size_t width) {
  if (!line.spansTwoFields) return putPadded(at, line.user, width);
  size_t n = std::min(line.user.size(), width);
  std::memcpy(at, line.user.data(), n);
  if (n < width) at[n++] = ',';
  putPadded(at + n, line.userRest, width - n);
}

}  // namespace

BlockFold::BlockFold(int16_t latestDay, int64_t storedNewest, int partitions)
    : parser_(latestDay),
      storedNewest_(storedNewest),
      partitions_(partitions),
      index_(kFirstIndexSize, 0),
      byPartition_(static_cast<size_t>(partitions)) {}

void BlockFold::reset(bool gateOpen) {
  gateOpen_ = gateOpen;
  tally_ = BlockTally{};
  if (!entries_.empty()) std::fill(index_.begin(), index_.end(), 0);
  entries_.clear();
  longNames_.clear();
  for (auto& list : byPartition_) list.clear();
}

size_t BlockFold::fold(std::string_view text, int64_t at) {
  const char* const end = text.data() + text.size();
  // The last transfer line, whose date the tally keeps: read again at the
  // end rather than taken from each line (a load of the parsed fields just
  // written would wait for them on every line).
  std::string_view lastTransfer;
  const size_t next = parser_.readLines(
      text, [&](LineVerdict verdict, const TransferLine& line, std::string_view lineText) {
        // A line that a chunk of the serial walk could cut, or a CR that does
        // not end the line as CR LF would: the chunks' rules decide then.
        const char* lineEnd = lineText.data() + lineText.size();
        if (lineText.size() + 2 > static_cast<size_t>(kLogChunk) ||
            (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] != '\n'))
          tally_.needsChunks = true;
        if (verdict == LineVerdict::kDatedAhead) {
          if (tally_.datedAhead.size() < kNamedAhead) tally_.datedAhead.emplace_back(lineText);
          ++tally_.datedAheadCount;
          return;
        }
        if (verdict != LineVerdict::kTransfer) return;
        lastTransfer = lineText;
        note(line, at + (lineText.data() - text.data()));
      });
  while (pendingCount_ != 0) apply(pending_[(pendingNext_ - pendingCount_--) % kPending]);
  if (!lastTransfer.empty()) {
    TransferLine line;
    parser_.read(lastTransfer, line);
    tally_.lastDateText.assign(line.dateText);
  }
  return next;
}

void BlockFold::note(const TransferLine& line, int64_t position) {
  const int64_t stamp = stampOf(line.day, line.seconds);
  if (tally_.firstDay == 0) tally_.firstDay = line.day;
  if (!gateOpen_) {
    if (stamp <= storedNewest_) return;
    gateOpen_ = tally_.gateOpened = true;
  }
  if (stamp > tally_.newest) tally_.newest = stamp;
  ++tally_.linesProcessed;

  const bool upload = line.direction == 'U';
  if (!upload && line.direction != 'D') return;
  // The line waits a few lines while the slot of its name is fetched, so
  // that the fetches of neighbouring lines overlap.
  Pending& p = pending_[pendingNext_ % kPending];
  if (line.fileName.size() <= kShortNameWidth) {
    nameKey(line.fileName, p.key);
    p.longName = {};
    p.hash = hashName12(p.key);
  } else {
    // The parser gives no name with a control byte, a blank at its ends or
    // past 255 bytes: a name past 12 bytes is a long record's.
    p.key[0] = line.fileName[0];
    p.longName = line.fileName;
    p.hash = foldedNameHash(line.fileName);
  }
  // A name that belongs to no letter class is never stored.
  if (static_cast<unsigned char>(p.key[0]) <= 32) return;
  p.position = position;
  p.day = line.day;
  p.upload = upload;
  if (upload) putUser(p.uploader, line, 25);
  __builtin_prefetch(&index_[p.hash & (index_.size() - 1)]);
  ++pendingNext_;
  if (++pendingCount_ > kPending - 1) apply(pending_[(pendingNext_ - pendingCount_--) % kPending]);
}

void BlockFold::apply(const Pending& p) {
  char* r = findOrAdd(p).record;
  if (p.upload) {
    std::memcpy(r + 12, p.uploader, 25);
    writeInt16(r + 37, p.day);
    writeInt32(r + 39, 0);
    writeInt16(r + 43, 0);
    r[45] = 1;
  } else {
    writeInt32(r + 39, addDownloads(readInt32(r + 39), 1));
    writeInt16(r + 43, p.day);
  }
}

RunEntry& BlockFold::findOrAdd(const Pending& p) {
  const size_t mask = index_.size() - 1;
  for (size_t i = p.hash & mask;; i = (i + 1) & mask) {
    const uint32_t slot = index_[i];
    if (slot == 0) {
      index_[i] = static_cast<uint32_t>(entries_.size() + 1);
      byPartition_[partitionOf(p.hash, partitions_)].push_back(
          static_cast<uint32_t>(entries_.size()));
      RunEntry& e = entries_.emplace_back();
      std::memset(e.record + 12, 0, kRecordSize - 12);
      if (p.longName.empty()) {
        std::memcpy(e.record, p.key, 12);
      } else {
        e.placeLongName(p.longName, longNames_.size());
        longNames_.append(p.longName);
      }
      e.firstSeen = static_cast<uint64_t>(p.position);
      e.hash = p.hash;
      if (entries_.size() * 2 > index_.size()) {
        grow();
        return entries_.back();
      }
      return e;
    }
    RunEntry& e = entries_[slot - 1];
    if (e.hash != p.hash) continue;
    if (p.longName.empty() ? !e.longName() && sameName12(e.record, p.key)
                           : e.longName() && sameFileName(e.nameIn(longNames_), p.longName))
      return e;
  }
}

void BlockFold::grow() {
  index_.assign(index_.size() * 2, 0);
  const size_t mask = index_.size() - 1;
  for (size_t n = 0; n < entries_.size(); ++n) {
    size_t i = entries_[n].hash & mask;
    while (index_[i] != 0) i = (i + 1) & mask;
    index_[i] = static_cast<uint32_t>(n + 1);
  }
}

}  // namespace korva::manager
