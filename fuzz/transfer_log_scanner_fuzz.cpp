// The door's scan of the host's transfer log for each kind of request. The
// input is the request kind, where a profile resumes, the search text, what
// the caller types at the "More?" prompts, then the log.
#include <algorithm>
#include <cstdint>
#include <string>

#include "door/profile/transfer_log_lines.h"
#include "door/profile/transfer_log_scanner.h"
#include "fuzz_input.h"
#include "support/door_builder.h"
#include "support/test_platform.h"

namespace {

// The walk over a log repeated past a few chunks, so that chunk ends fall
// anywhere: no line is handed over twice (each CR or LF ends one line at
// most) or out of order.
void walkLines(const std::string& piece, const std::string& search) {
  if (piece.empty() || search.empty()) return;
  std::string log = piece;
  while (log.size() < 3 * korva::door::kLogChunkSize) log += piece;
  const korva::SubstringSearch text(search);
  std::string block;
  int64_t next = 0, lastLine = -1;
  auto read = [&](int64_t offset, std::string& bytes) {
    bytes = log.substr(static_cast<size_t>(offset), bytes.size());
    return true;
  };
  auto handle = [&](const korva::door::LogChunk& chunk) {
    if (chunk.offset < next)
      __builtin_trap();  // a chunk never starts before the last one's lines end
    if (chunk.bytes != std::string_view(log).substr(chunk.offset, chunk.bytes.size()))
      __builtin_trap();  // a chunk cut from a block holds the bytes read alone
    next = chunk.offset + static_cast<int64_t>(chunk.completeEnd);
    korva::door::forEachLineHolding(chunk, text, 0, [&](const korva::door::LineSpan& span) {
      const std::string_view line = span.text(chunk);
      const int64_t at = chunk.offset + static_cast<int64_t>(span.end);
      if (at <= lastLine || line.find(search) == std::string_view::npos) __builtin_trap();
      lastLine = at;
      return true;
    });
    return true;
  };
  korva::door::walkLogChunks(static_cast<int64_t>(log.size()), 0, block, read, handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::FuzzInput in(data, size);
  const auto kind = static_cast<korva::door::RequestKind>(in.byte() % 5);
  const int resumeByte = in.byte();
  // What the caller types: no control bytes get into a line of input.
  std::string search = in.text(60);
  std::erase_if(search, [](char c) { return static_cast<uint8_t>(c) < 32; });
  const std::string answers = in.text(32);
  const std::string log = in.rest();
  walkLines(log, search);

  korva::test::TestPlatform fakes;
  korva::platform::Platform platform = fakes.platform();
  fakes.link.isOpen = true;
  korva::door::CommandDoor door(platform, korva::door::plainCaller(), korva::door::boardSettings());
  fakes.files.addFile(door.caller.log.path, "");
  fakes.files.addFile(door.settings.config.transferLogPath, log);
  door.openLog();
  fakes.link.receive(answers);

  // A profile counts from the resumeByte-th well-formed line on: every line
  // it is given is a transfer of the file, each once.
  int lines = 0, asked = 0;
  korva::door::ProfileLogConsumer consumer;
  consumer.firstUncounted = [&](const korva::TransferLine&) { return ++asked > resumeByte % 16; };
  consumer.fileTransfer = [&](const korva::TransferLine& line) {
    if (!korva::door::namesFile(line, search)) __builtin_trap();
    if (line.direction != 'U' && line.direction != 'D') __builtin_trap();
    ++lines;
  };
  consumer.firstLine = [](const korva::TransferLine&) {};
  consumer.lastLine = [](const korva::TransferLine&) {};
  const int64_t start = resumeByte >= 128 ? 0 : static_cast<int64_t>(log.size()) * resumeByte / 128;
  int rows = 0;
  try {
    korva::door::scanTransferLog(
        door.context, korva::door::LogQuery{kind, search, start},
        [&](const korva::door::LogEntry& entry) {
          if (!korva::door::selectsLogEntry(kind, search, entry)) __builtin_trap();
          return ++rows, true;
        },
        &consumer);
  } catch (const korva::door::RunEnded&) {
  }
  // Each line is handed over once at most.
  if (lines > static_cast<int>(log.size() / 2) + 1) __builtin_trap();
  return 0;
}
