// screen_replay: drives the local text screen from a script on standard
// input and shows it on standard output as the sysop's terminal would get
// it; at the end writes every cell to the file named by the first argument.
// Used to check the renderer against a terminal emulator.
//
// Script lines (numbers decimal, text in hex):
//   W row col attr hex   writeScreen     S  scrollWindow
//   C  clearWindow       A  clearWholeScreen
//   K row col visible    setCursor (-1 omits)
//   B from to            blankColumns    I  forget what the terminal shows
// Options after the file name: --mono (no colours), --cp437 (no UTF-8).
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "common/text_screen.h"
#include "platform/terminal_display.h"

namespace {

std::string fromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: screen_replay CELLS-FILE [--mono] [--cp437] < script\n";
    return 2;
  }
  korva::platform::RenderOptions options;
  for (int i = 2; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--mono") options.colour = false;
    if (option == "--cp437") options.utf8 = false;
  }
  korva::platform::TerminalDisplay display(STDOUT_FILENO, options, options.colour ? 7 : 1);
  korva::TextScreen screen(display);
  screen.refresh();
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string op;
    in >> op;
    int a = 0, b = 0, c = 0;
    std::string hex;
    if (op == "W" && in >> a >> b >> c >> hex) screen.writeScreen(fromHex(hex), a, b, c);
    if (op == "S") screen.scrollWindow();
    if (op == "C") screen.clearWindow();
    if (op == "A") screen.clearWholeScreen();
    if (op == "K" && in >> a >> b >> c) screen.setCursor(a, b, c);
    if (op == "B" && in >> a >> b) screen.blankColumns(a, b);
    if (op == "I") {
      display.invalidate();
      screen.refresh();
    }
  }
  std::ofstream cells(argv[1]);
  const auto& shown = screen.cells();
  cells << shown.cursorRow << " " << shown.cursorCol << " " << shown.cursorVisible << "\n";
  for (int row = 1; row <= korva::platform::kScreenRows; ++row) {
    for (int col = 1; col <= korva::platform::kScreenCols; ++col) {
      cells << int(shown.at(row, col).ch) << " " << int(shown.at(row, col).attr) << "\n";
    }
  }
  return 0;
}
