#include "door/io/text_display.h"

#include "common/text_lines.h"
#include "common/text_ops.h"
#include "door/io/caller_output.h"
#include "door/io/color_codes.h"
#include "door/io/local_console.h"
#include "door/io/macro_expansion.h"
#include "door/io/paging.h"
#include "door/profile/profile_texts.h"
#include "door/session/session_end.h"

namespace korva::door {
namespace {

constexpr int64_t kDisplayChunk = 2048;
constexpr size_t kLineWidth = 79;

MacroValues macroValues(Door& door) {
  ProfileValues& p = door.profile;
  Session& s = door.session;
  // No download facts are taken in utility mode; what a template shows of
  // them is "n/a", and stays so.
  if (s.utilityMode) {
    for (std::string* value :
         {&p.downloadTimeText, &p.fileSizeText, &p.timeChargedText, &p.bytesChargedText,
          &s.conferenceNumberText, &p.timeOkText, &p.passwordText, &p.bytesOkText, &p.flaggedText,
          &p.oldestMemberText, &p.newestMemberText, &p.memberCountText}) {
      *value = kNotApplicable;
    }
  }
  return {p.fileNameText,       p.firstDateText,        p.uploaderText,         p.uploadDateText,
          p.downloadsText,      p.lastDownloadText,     p.sessionFirstDateText, p.lastDateText,
          trim(p.fileNameText), p.downloadTimeText,     p.fileSizeText,         p.timeChargedText,
          p.bytesChargedText,   s.conferenceNumberText, p.timeOkText,           p.passwordText,
          p.bytesOkText,        p.flaggedText,          p.oldestMemberText,     p.newestMemberText,
          p.memberCountText};
}

// Sets the output colour of one code. @X00 saves the colour so far and
// gives grey on black, @XFF brings the saved colour back.
void applyColorCode(OutputState& out, int background, int foreground) {
  if (background == 0 && foreground == 0) {
    out.savedFgColor = out.prevFgColor;
    out.savedBright = out.prevBright;
    out.savedBgColor = out.prevBgColor;
    out.savedBlink = out.prevBlink;
    out.resetColor();
  } else if (background == 15 && foreground == 15) {
    out.fgColor = out.savedFgColor;
    out.brightOn = out.savedBright;
    out.bgColor = out.savedBgColor;
    out.blinkOn = out.savedBlink;
  } else {
    out.fgColor = foreground & 7;
    out.brightOn = foreground >= 8;
    out.bgColor = background & 7;
    out.blinkOn = background >= 8;
  }
}

// The colour-code pass: with colour on, the local screen gets each piece in
// its colour and the caller's line gets the codes as ANSI sequences; with
// colour off the codes are dropped. Returns the line for the caller.
std::string applyColorCodes(Door& door, const DisplayLine& text) {
  ColorLine line = splitColorCodes(text);
  if (!door.session.colorGraphics) return line.plainText();
  if (line.codes.empty()) {
    writeLocalText(door, text.text().substr(0, kLineWidth), 0);
    return text.text();
  }
  OutputState& out = door.out;
  writeLocalText(door, line.lead, 1);
  std::string remote = line.lead;
  int background = out.prevBgColor + (out.prevBlink ? 8 : 0);
  int foreground = out.prevFgColor + (out.prevBright ? 8 : 0);
  for (const ColorCode& code : line.codes) {
    if (code.background >= 0) background = code.background;
    if (code.foreground >= 0) foreground = code.foreground;
    applyColorCode(out, background, foreground);
    buildColorSequence(door);
    remote += out.resetSequence + out.colorSequence + code.text;
    writeLocalText(door, code.text, 1);
  }
  writeLocalText(door, std::string(), 0);
  return remote;
}

// Ends the run when the caller's time is over (in utility mode too) or the
// carrier has gone.
void checkCallerStillThere(Door& door) {
  updateClock(door);
  rollOverMidnight(door);
  if (door.console.nowSeconds > door.session.sessionEndSeconds) abortSession(door);
  if (!door.session.localSession && door.platform.link.carrierLost()) abortSession(door);
}

// Shows one line of the file, or a "@MORE@" pause. Returns false when the
// caller stopped the display. `rest` receives what follows a pause.
bool showLine(Door& door, DisplayLine line, DisplayLine& rest) {
  OutputState& out = door.out;
  Session& s = door.session;
  if (line.findMarkup("@") != std::string::npos) line = expandMacros(door, std::move(line));
  checkCallerStillThere(door);
  std::string text = line.text();
  if (s.colorGraphics || line.findMarkup("@X") != std::string::npos) {
    text = applyColorCodes(door, line);
  }
  if (out.morePending) {
    out.morePending = false;
    out.lineCount = s.pageLength - 1;
    checkPaging(door);
    rest = std::move(out.moreRest);
    out.moreRest = DisplayLine();
  } else if (!s.colorGraphics) {
    out.outText = text.substr(0, kLineWidth);
    out.outMode = 0;
    printLine(door);
  } else {
    std::string bytes = text;
    if (out.localAttr > 15) bytes += out.resetSequence;
    sendToCaller(door, bytes + "\r\n");
    checkPaging(door);
  }
  if (out.stopOutput) {
    out.stopOutput = false;
    out.eraseOnEnter = false;
    if (!s.colorGraphics) out.pagingOn = false;
    return false;
  }
  return true;
}

// A line, then the rest of it after each "@MORE@" pause.
bool showLineAndRest(Door& door, DisplayLine line) {
  while (true) {
    DisplayLine rest;
    if (!showLine(door, std::move(line), rest)) return false;
    if (rest.empty()) return true;
    line = std::move(rest);
  }
}

// Shows the lines of one chunk, from `pos` (common/text_lines.h: CR LF, LF,
// or a CR alone end a line). `wholeTail` shows what follows the last line
// end as a line too (a chunk with no line end to go back to).
bool showChunk(Door& door, std::string_view chunk, size_t pos, bool wholeTail) {
  std::string_view line;
  while (nextTextLine(chunk, pos, line)) {
    if (!showLineAndRest(door, DisplayLine(std::string(line)))) return false;
  }
  if (wholeTail && pos < chunk.size()) {
    return showLineAndRest(door, DisplayLine(std::string(chunk.substr(pos))));
  }
  return true;
}

// Where the text after the chunk's last line end begins: one past its last
// LF or CR; npos when it has none.
size_t pastLastLineEnd(const std::string& chunk) {
  const size_t end = chunk.find_last_of("\r\n");
  return end == std::string::npos ? end : end + 1;
}

}  // namespace

DisplayLine expandMacros(Door& door, DisplayLine line) {
  ExpandedLine expanded = expandMacroLine(macroValues(door), std::move(line));
  for (int i = 0; i < expanded.screenClears; ++i) clearScreen(door);
  if (expanded.morePending) {
    door.out.morePending = true;
    door.out.moreRest = std::move(expanded.moreRest);
    door.out.outMode = 1;
  }
  return std::move(expanded.line);
}

void showTextFile(Door& door, const std::string& fileName) {
  OutputState& out = door.out;
  Session& s = door.session;
  FileServices& files = door.files;
  out.pagingOn = true;
  out.lineCount = 0;
  out.eraseOnEnter = true;
  out.morePending = false;
  // A template shown before any profile speaks of "file".
  bool noFileName = door.profile.fileNameText.empty();
  if (noFileName) door.profile.fileNameText = "file";

  int handle = files.openFile(fileName, platform::kRead, platform::kDenyNone);
  if (handle < 0) {
    out.pagingOn = false;
    out.lineCount = 0;
    out.eraseOnEnter = false;
    s.errorFileName = fileName;
    reportFileError(door);
    logLine(door);
    if (noFileName) door.profile.fileNameText.clear();
    return;
  }
  int64_t length = files.fileLength(handle);
  int pageLength = s.pageLength;
  if (s.localSession) s.pageLength = 22;

  int64_t readPosition = 0;
  bool lastChunk = false;
  bool showing = true;
  // The chunk before ended in a CR: an LF that begins this one is its own.
  bool afterCr = false;
  std::string chunk;
  while (!lastChunk && showing) {
    bool wholeTail = false;
    if (length - readPosition >= kDisplayChunk) {
      chunk.assign(kDisplayChunk, '\0');
      files.readBytes(handle, chunk);
      if (files.fileError != 0) lastChunk = true;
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
      files.seekFile(handle, readPosition);
    } else {
      chunk.assign(length - readPosition, '\0');
      files.readBytes(handle, chunk);
      lastChunk = true;
    }
    // Only whole lines are shown; the cut one comes again with the next chunk.
    const size_t start = afterCr && !chunk.empty() && chunk[0] == '\n' ? 1 : 0;
    afterCr = !chunk.empty() && chunk.back() == '\r';
    showing = showChunk(door, chunk, start, wholeTail);
  }

  files.closeFile(handle);
  out.pagingOn = false;
  out.lineCount = 0;
  out.eraseOnEnter = false;
  if (noFileName) door.profile.fileNameText.clear();
  s.pageLength = pageLength;
}

}  // namespace korva::door
