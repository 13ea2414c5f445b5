/*
 * Builds the byte strings that set colours, end lines and erase or clear, choosing between ANSI
 * sequences and plain bytes by the settings given to setUp(). The current colour is shared state:
 * take() replaces it, and colorCoded() carries it from code to code and on into the next line.
 */
#include "door/io/caller_encoder.h"

namespace korva::door {

namespace {

constexpr char kEsc = 27;
constexpr char kFormFeed = 12;

}  // namespace

std::string CallerEncoder::take(const TextColor& c) {
  // Kept for a local session too, where no sequence is built but current() still has to tell the
  // colour.
  current_ = c;
  if (!line_.remote) return std::string();
  return std::string(1, kEsc) + "[" + (c.bright ? "1" : "0") + ";3" +
         std::to_string(ansiColorDigit(c.foreground)) + ";4" +
         std::to_string(ansiColorDigit(c.background)) + (c.blink ? ";5" : "") + "m";
}

std::string CallerEncoder::lineEnd(LineEnd end) const {
  switch (end) {
    case LineEnd::kNewLine:
      return "\r\n";
    case LineEnd::kStay:
      return std::string();
    case LineEnd::kInputColor:
      return inputSequence_;
  }
  return std::string();
}

std::string CallerEncoder::eraseLine() const {
  if (line_.ansi) return std::string("\r") + kEsc + "[K";
  return "\r" + std::string(kEraseColumns, ' ') + "\r";
}

std::string CallerEncoder::clearScreen() const {
  // Terminals of the xterm family, tmux and the Linux console leave the
  // cursor where it was on ESC[2J; the move home puts what follows at the
  // top on every terminal.
  return line_.ansi ? std::string(1, kEsc) + "[2J" + kEsc + "[H" : std::string(1, kFormFeed);
}

std::string CallerEncoder::inputField(int width) const {
  std::string bytes;
  if (line_.color) bytes += "\x1b[1;33m";
  // With width 3 the cursor stands after the closing bracket, and moving left 4 puts it on the
  // field's first blank.
  bytes += "(" + std::string(width, ' ') + ")\x1b[" + std::to_string(width + 1) + "D";
  if (line_.color) bytes += inputSequence_;
  return bytes;
}

void CallerEncoder::applyCode(int background, int foreground) {
  TextColor next;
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

ColoredLine CallerEncoder::colorCoded(const ColorLine& line) {
  ColoredLine colored;
  colored.bytes = line.lead;
  colored.lead = line.lead;
  // Blink and bright go back to the value 8 in each part, undoing the split in applyCode():
  // foreground 6 and bright give 14.
  int background = current_.background + (current_.blink ? 8 : 0);
  int foreground = current_.foreground + (current_.bright ? 8 : 0);
  for (const ColorCode& code : line.codes) {
    if (code.background >= 0) background = code.background;
    if (code.foreground >= 0) foreground = code.foreground;
    // Has to come before take(): it resolves the save and restore codes into current_, which
    // take() encodes and attribute() reads.
    applyCode(background, foreground);
    colored.bytes += std::string(kResetSequence) + take(current_) + code.text;
    colored.coded.push_back({code.text, current_.attribute()});
  }
  return colored;
}

}  // namespace korva::door
