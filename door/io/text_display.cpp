// The sysop's text files shown to the caller, with colour codes and macros.
#include <vector>

#include "door/io/caller_terminal.h"
#include "door/io/color_codes.h"
#include "door/io/display_file_reader.h"

namespace korva::door {

namespace {

constexpr size_t kLineWidth = 79;

}  // namespace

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
  ColoredLine colored = encoder_.colorCoded(line);
  writeLocal(colored.lead, LineEnd::kStay);
  for (const ColoredLine::Piece& piece : colored.coded) {
    localAttr_ = piece.attribute;
    writeLocal(piece.text, LineEnd::kStay);
  }
  writeLocal("", LineEnd::kNewLine);
  return std::move(colored.bytes);
}

// Ends the run when the caller's time is over (in utility mode too) or the
// carrier has gone.
void CallerTerminal::checkCallerStillThere() {
  clock_.update();
  clock_.rollOverMidnight();
  if (clock_.timeUsedUp()) endRun(RunEnd::kTimeUsedUp);
  if (setup_.line.remote && carrierLost()) endRun(RunEnd::kHangUp);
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
    pager_.setLineCount(pageLength() - 1);
    checkPaging();
    rest = std::move(moreRest_);
    moreRest_ = DisplayLine();
  } else if (!color) {
    printPaged(encoder_.current(), std::string_view(text).substr(0, kLineWidth), LineEnd::kNewLine);
  } else {
    std::string bytes = text;
    if (localAttr_ > 15) bytes += kResetSequence;
    send(bytes + "\r\n");
    checkPaging();
  }
  if (takeStopRequest()) {
    eraseAnswers_ = false;
    if (!color) pager_.stop();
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

void CallerTerminal::showTextFile(const std::string& path, const MacroValues& values) {
  pager_.startPage();
  eraseAnswers_ = true;
  morePending_ = false;
  const int handle = files_.openFile(path, platform::kRead, platform::kDenyNone);
  if (handle < 0) {
    pager_.endPage();
    eraseAnswers_ = false;
    log(reportFileError(path, files_.fileError));
    return;
  }
  DisplayFileReader reader(files_.fileLength(handle));
  displaying_ = true;
  bool showing = true;
  while (showing && !reader.done()) {
    std::string chunk(static_cast<size_t>(reader.chunkSize()), '\0');
    files_.readBytes(handle, chunk);
    const std::vector<std::string> lines = reader.take(std::move(chunk), files_.fileError != 0);
    // The cut line is read again, whole, with the next chunk.
    if (!reader.done()) files_.seekFile(handle, reader.position());
    for (const std::string& line : lines) {
      showing = showLineAndRest(values, DisplayLine(line));
      if (!showing) break;
    }
  }

  files_.closeFile(handle);
  pager_.endPage();
  eraseAnswers_ = false;
  displaying_ = false;
}

}  // namespace korva::door
