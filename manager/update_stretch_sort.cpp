#include "manager/update_stretch_sort.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/file_name_case.h"
#include "common/processor_clones.h"
#include "common/transfer_line_avx2.h"
#include "manager/name_set.h"
#include "manager/update_log_reader.h"

namespace korva::manager {
namespace {

// Cut to `width` and padded with blanks.
void putPadded(char* at, std::string_view text, size_t width) {
  const size_t n = std::min(text.size(), width);
  std::memcpy(at, text.data(), n);
  std::memset(at + n, ' ', width - n);
}

}  // namespace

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

void putUser(char* at, const TransferLine& line, size_t width) {
  if (!line.spansTwoFields) return putPadded(at, line.user, width);
  size_t n = std::min(line.user.size(), width);
  std::memcpy(at, line.user.data(), n);
  if (n < width) at[n++] = ',';
  putPadded(at + n, line.userRest, width - n);
}

StretchSort::StretchSort(int16_t latestDay, int64_t storedNewest, int partitions)
    : parser_(latestDay),
      storedNewest_(storedNewest),
      partitions_(partitions),
      byPartition_(static_cast<size_t>(partitions)) {}

void StretchSort::reset(bool gateOpen) {
  gateOpen_ = gateOpen;
  tally_ = BlockTally{};
  for (auto& list : byPartition_) list.clear();
}

size_t StretchSort::sort(std::string_view text, int64_t at) {
  InText in{text, at};
#if KORVA_AVX2_LINES
  const size_t next = hasAvx2Lines() ? sortAvx2(in) : sortBaseline(in);
#else
  const size_t next = sortBaseline(in);
#endif
  // The last transfer line's date, which the tally keeps: read again at
  // the end rather than taken from each line (a load of the parsed fields
  // just written would wait for them on every line).
  if (in.lastTransferSize != 0) {
    TransferLine line;
    parser_.read(std::string_view(in.lastTransfer, in.lastTransferSize), line);
    tally_.lastDateText.assign(line.dateText);
  }
  return next;
}

size_t StretchSort::sortBaseline(InText& in) {
  return parser_.readLines(
      in.text, [&](LineVerdict verdict, const TransferLine& line, std::string_view lineText)
                   KORVA_LAMBDA_INLINE { take(in, verdict, line, lineText); });
}

#if KORVA_AVX2_LINES
KORVA_AVX2 size_t StretchSort::sortAvx2(InText& in) {
  return parser_.readCountedLines(
      in.text, [&](LineVerdict verdict, const TransferLine& line, std::string_view lineText)
                   KORVA_LAMBDA_INLINE { take(in, verdict, line, lineText); });
}
#endif

KORVA_INLINE void StretchSort::take(InText& in, LineVerdict verdict, const TransferLine& line,
                                    std::string_view lineText) {
  // A line that a chunk of the serial walk could cut, or a CR that does
  // not end the line as CR LF would: the chunks' rules decide then.
  const char* lineEnd = lineText.data() + lineText.size();
  if (lineText.size() + 2 > static_cast<size_t>(kLogChunk) ||
      (*lineEnd == '\r' && lineEnd + 1 < in.text.data() + in.text.size() && lineEnd[1] != '\n'))
    tally_.needsChunks = true;
  if (verdict == LineVerdict::kDatedAhead) {
    if (tally_.datedAhead.size() < kNamedAhead) tally_.datedAhead.emplace_back(lineText);
    ++tally_.datedAheadCount;
    return;
  }
  if (verdict != LineVerdict::kTransfer) return;
  in.lastTransfer = lineText.data();
  in.lastTransferSize = lineText.size();
  note(line, lineText, in.at + (lineText.data() - in.text.data()));
}

KORVA_INLINE void StretchSort::note(const TransferLine& line, std::string_view lineText,
                                    int64_t position) {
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
  // A name that belongs to no letter class is never stored. (The parser
  // gives no name with a control byte, a blank at its ends or past 255
  // bytes: a name past 12 bytes is a long record's.)
  if (line.fileName.empty() || static_cast<unsigned char>(line.fileName[0]) <= 32) return;
  NameLine l;
  l.day = line.day;
  l.spare = 0;
  l.position = position;
  if (line.fileName.size() > kShortNameWidth) {
    l.hash = foldedNameHash(line.fileName);
    l.kind = NameLine::kReadAgain;
    l.keepText(lineText);
    byPartition_[static_cast<size_t>(partitionOf(l.hash, partitions_))].push_back(l);
    return;
  }
  char key[16];
  nameKey(line.fileName, key);
  std::memcpy(l.key, key, 12);
  l.hash = hashName12(key);
  l.kind = upload ? NameLine::kUpload : NameLine::kDownload;
  std::vector<NameLine>& lines =
      byPartition_[static_cast<size_t>(partitionOf(l.hash, partitions_))];
  lines.push_back(l);
  if (upload) putUser(lines.emplace_back().key, line, kUploaderWidth);
}

}  // namespace korva::manager
