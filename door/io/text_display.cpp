// The sysop's text files shown to the caller, with colour codes and macros.
#include "common/text_lines.h"
#include "door/io/caller_terminal.h"
#include "door/io/color_codes.h"
#include "platform/link_utf8.h"

namespace korva::door {

namespace {

constexpr int64_t kDisplayChunk = 2048;
constexpr size_t kLineWidth = 79;
// Ends a blinking or coloured background before the next colour.
constexpr const char* kResetSequence = "\x1b[0m";

// A line as the door shows it: CP437, as DOS editors wrote the files; a line
// that a Linux editor wrote in UTF-8 is turned into CP437, so that every
// caller, CP437 or UTF-8, sees the characters the sysop typed.
std::string asCp437(std::string_view line) {
  return platform::looksLikeUtf8(line) ? platform::utf8ToCp437(line) : std::string(line);
}

// Where the text after the chunk's last line end begins: one past its last
// LF or CR; npos when it has none.
size_t pastLastLineEnd(const std::string& chunk) {
  const size_t end = chunk.find_last_of("\r\n");
  return end == std::string::npos ? end : end + 1;
}

}  // namespace

// The colour of one code. @X00 saves the colour so far and gives grey on
// black, @XFF brings the saved colour back.
void CallerTerminal::applyColorCode(int background, int foreground) {
  Color next;
  if (background == 0 && foreground == 0) {
    saved_ = current_;
  } else if (background == 15 && foreground == 15) {
    next = saved_;
  } else {
    next.foreground = foreground & 7;
    next.bright = foreground >= 8;
    next.background = background & 7;
    next.blink = background >= 8;
  }
  current_ = next;
}

// The colour-code pass: with colour on, the local screen gets each piece in
// its colour and the caller's line gets the codes as ANSI sequences; with
// colour off the codes are dropped. Returns the line for the caller.
std::string CallerTerminal::applyColorCodes(const DisplayLine& text) {
  const ColorLine line = splitColorCodes(text);
  if (!setup_.line.color) return line.plainText();
  if (line.codes.empty()) {
    writeLocal(text.text().substr(0, kLineWidth), LineEnd::kNewLine);
    return text.text();
  }
  writeLocal(line.lead, LineEnd::kStay);
  std::string remote = line.lead;
  int background = current_.background + (current_.blink ? 8 : 0);
  int foreground = current_.foreground + (current_.bright ? 8 : 0);
  for (const ColorCode& code : line.codes) {
    if (code.background >= 0) background = code.background;
    if (code.foreground >= 0) foreground = code.foreground;
    applyColorCode(background, foreground);
    remote += kResetSequence + takeColor(current_) + code.text;
    writeLocal(code.text, LineEnd::kStay);
  }
  writeLocal("", LineEnd::kNewLine);
  return remote;
}

// Ends the run when the caller's time is over (in utility mode too) or the
// carrier has gone.
void CallerTerminal::checkCallerStillThere() {
  clock_.update();
  clock_.rollOverMidnight();
  if (clock_.timeUsedUp()) ends_.timeUsedUp();
  if (setup_.line.remote && carrierLost()) ends_.hangUp();
}

// Replaces the macros of one line, which stay plain text; clears the screen
// for "@CLS@" and notes a "@MORE@".
DisplayLine CallerTerminal::expandMacros(const MacroValues& values, DisplayLine line) {
  ExpandedLine expanded = expandMacroLine(values, std::move(line));
  for (int i = 0; i < expanded.screenClears; ++i) clear();
  if (expanded.morePending) {
    morePending_ = true;
    moreRest_ = std::move(expanded.moreRest);
  }
  return std::move(expanded.line);
}

// Shows one line of the file, or a "@MORE@" pause. Returns false when the
// caller stopped the display. `rest` receives what follows a pause.
bool CallerTerminal::showLine(const MacroValues& values, DisplayLine line, DisplayLine& rest) {
  const bool color = setup_.line.color;
  if (line.findMarkup("@") != std::string::npos) line = expandMacros(values, std::move(line));
  checkCallerStillThere();
  std::string text = line.text();
  if (color || line.findMarkup("@X") != std::string::npos) text = applyColorCodes(line);
  if (morePending_) {
    morePending_ = false;
    page_.lineCount = pageLength() - 1;
    checkPaging();
    rest = std::move(moreRest_);
    moreRest_ = DisplayLine();
  } else if (!color) {
    printPaged(current_, std::string_view(text).substr(0, kLineWidth), LineEnd::kNewLine);
  } else {
    std::string bytes = text;
    if (localAttr_ > 15) bytes += kResetSequence;
    send(bytes + "\r\n");
    checkPaging();
  }
  if (takeStopRequest()) {
    eraseAnswers_ = false;
    if (!color) page_.on = false;
    return false;
  }
  return true;
}

// A line, then the rest of it after each "@MORE@" pause.
bool CallerTerminal::showLineAndRest(const MacroValues& values, DisplayLine line) {
  while (true) {
    DisplayLine rest;
    if (!showLine(values, std::move(line), rest)) return false;
    if (rest.empty()) return true;
    line = std::move(rest);
  }
}

// Shows the lines of one chunk, from `pos` (common/text_lines.h: CR LF, LF,
// or a CR alone end a line). `wholeTail` shows what follows the last line
// end as a line too (a chunk with no line end to go back to).
bool CallerTerminal::showChunk(const MacroValues& values, std::string_view chunk, size_t pos,
                               bool wholeTail) {
  std::string_view line;
  while (nextTextLine(chunk, pos, line)) {
    if (!showLineAndRest(values, DisplayLine(asCp437(line)))) return false;
  }
  if (wholeTail && pos < chunk.size()) {
    return showLineAndRest(values, DisplayLine(asCp437(chunk.substr(pos))));
  }
  return true;
}

void CallerTerminal::showTextFile(const std::string& path, const MacroValues& values) {
  page_.on = true;
  page_.lineCount = 0;
  eraseAnswers_ = true;
  morePending_ = false;
  const int handle = files_.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) {
    page_.on = false;
    page_.lineCount = 0;
    eraseAnswers_ = false;
    log(reportFileError(path, files_.fileError));
    return;
  }
  const int64_t length = files_.fileLength(handle);
  displaying_ = true;

  int64_t readPosition = 0;
  bool lastChunk = false;
  bool showing = true;
  // The chunk before ended in a CR: an LF that begins this one is its own.
  bool afterCr = false;
  bool firstChunk = true;
  std::string chunk;
  while (!lastChunk && showing) {
    bool wholeTail = false;
    if (length - readPosition >= kDisplayChunk) {
      chunk.assign(kDisplayChunk, '\0');
      files_.readBytes(handle, chunk);
      if (files_.fileError != 0) lastChunk = true;
      const size_t cut = pastLastLineEnd(chunk);
      if (cut != std::string::npos) {
        // The cut line is read again, whole, with the next chunk.
        readPosition += static_cast<int64_t>(cut);
      } else {
        // Nothing to go back to: the piece is shown as a line of its own so
        // the display still advances.
        readPosition += kDisplayChunk;
        wholeTail = true;
      }
      files_.seekFile(handle, readPosition);
    } else {
      chunk.assign(length - readPosition, '\0');
      files_.readBytes(handle, chunk);
      lastChunk = true;
      // A last line without a line end (as many editors save a file) is
      // shown too; a DOS end-of-file mark after the text is no line.
      wholeTail = true;
      if (!chunk.empty() && chunk.back() == '\x1A') chunk.pop_back();
    }
    // Only whole lines are shown; the cut one comes again with the next chunk.
    size_t start = afterCr && !chunk.empty() && chunk[0] == '\n' ? 1 : 0;
    // The byte order mark an editor may put first is no part of the text.
    if (firstChunk) start = byteOrderMarkLength(chunk);
    firstChunk = false;
    afterCr = !chunk.empty() && chunk.back() == '\r';
    showing = showChunk(values, chunk, start, wholeTail);
  }

  files_.closeFile(handle);
  page_.on = false;
  page_.lineCount = 0;
  eraseAnswers_ = false;
  displaying_ = false;
}

}  // namespace korva::door
