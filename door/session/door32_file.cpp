#include "door/session/door32_file.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/text_lines.h"
#include "common/text_ops.h"

namespace korva::door {
namespace {

constexpr int kLines = 11;
// The value PCBOARD.SYS gives for no byte limit (32767 KB).
constexpr int32_t kNoByteLimit = 32767 * 1024;

// Emulations the door's ANSI screens are right for: ANSI, RIP (whose
// terminals take ANSI) and "as much as it takes". ASCII and Avatar get
// plain text.
bool speaksAnsi(int emulation) { return emulation == 1 || emulation == 3 || emulation == 4; }

}  // namespace

Door32File readDoor32File(const std::string& text, bool noRip) {
  std::vector<std::string> lines;
  size_t pos = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  std::string_view line;
  while (static_cast<int>(lines.size()) < kLines && nextTextLine(text, pos, line))
    lines.emplace_back(line);
  // A last line without its line end counts as well.
  if (static_cast<int>(lines.size()) < kLines && pos < text.size())
    lines.push_back(text.substr(pos));
  lines.resize(kLines);
  auto number = [&](int n) { return decimalValue(trim(lines[static_cast<size_t>(n - 1)])); };

  Door32File f;
  const int comm = number(1);
  f.comm = comm == 1 ? Door32Comm::kSerial : comm == 2 ? Door32Comm::kSocket : Door32Comm::kLocal;
  f.commHandle = number(2);
  f.hostName = trim(lines[3]);
  f.alias = trim(lines[6]);

  DropFile& d = f.drop;
  // The log and the listings name callers in capitals, as PCBoard hosts do.
  std::string name = upperCase(trim(lines[5]));
  if (name.empty()) name = upperCase(f.alias);
  d.callerName = padRight(std::string_view(name).substr(0, 25), 25);
  d.firstName = name.substr(0, std::min<size_t>(name.find(' '), 15));
  d.minutesLeft = static_cast<int16_t>(std::clamp(number(9), 0, 32767));
  d.nodeNumber = std::max(number(11), 0);
  d.comPort = f.comm == Door32Comm::kSerial ? 1 : 0;
  const int emulation = number(10);
  d.colorGraphics = speaksAnsi(emulation);
  d.ansiCapable = speaksAnsi(emulation);
  d.ripGraphics = emulation == 3 && !noRip;
  d.downloadByteLimit = kNoByteLimit;
  d.connectSpeedText = trim(lines[2]).substr(0, 5);

  d.localSession = f.comm == Door32Comm::kLocal;
  d.localCaller = d.localSession;
  deriveNodeAndMode(d);

  f.user.recordDate = "(N/A)";
  f.user.securityLevel = std::clamp(number(8), 0, 32767);
  return f;
}

}  // namespace korva::door
