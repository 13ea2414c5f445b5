#include "manager/field_editor.h"

#include "common/program_exit.h"
#include "common/text_ops.h"
#include "manager/common_exit.h"
#include "manager/keys.h"
#include "manager/manager_run.h"
#include "manager/screen.h"

namespace korva::manager {
namespace {

constexpr int64_t kFieldTimeoutMs = 180 * 1000;
constexpr int kKeyCtrlC = 3;

}  // namespace

OrEnd<FieldResult> editField(ManagerRun& m, const std::string& text, bool upperCase, int finalAttr,
                             int editAttr, int row, int col) {
  std::string field = text;
  const int width = static_cast<int>(field.size());
  int cursor = 0;
  bool insert = false;
  int key = 0;
  // Under /EVENT nothing is asked: the field keeps its start text, as Esc
  // leaves it. With no terminal and no /EVENT (cron, a service) nobody can
  // answer: the run ends at once rather than take a default nobody gave.
  if (m.switches.event) return FieldResult{trim(field), kKeyEsc};
  if (!m.platform.display.attached()) return exitWithMessage(m, kNoTerminalMessage, kExitUsage);
  for (;;) {
    writeAt(m, field, row, col, editAttr);
    m.screen.setCursor(row, col + cursor, kCursorShown);
    const OrEnd<int> typed = waitKey(m, kFieldTimeoutMs);
    if (typed.ended()) return typed.end();
    key = *typed;
    // The sysop's Ctrl-C (a plain key on the raw terminal) gives up as Esc.
    if (key == 0 || key == kKeyCtrlC) key = kKeyEsc;
    if (key == kKeyEnter || key == kKeyEsc) break;

    switch (key) {
      case kKeyInsert:
        insert = !insert;
        break;
      case kKeyBackspace:
        if (cursor > 0) {
          field.erase(--cursor, 1);
          field += ' ';
        }
        break;
      case kKeyDelete:
        if (cursor < width) {
          field.erase(cursor, 1);
          field += ' ';
        }
        break;
      case kKeyLeft:
        if (cursor > 0) --cursor;
        break;
      case kKeyRight:
        if (cursor < width - 1) ++cursor;
        break;
      case kKeyHome:
        cursor = 0;
        break;
      case kKeyEnd: {
        const size_t last = field.find_last_not_of(' ');
        cursor = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
        if (cursor >= width) cursor = width > 0 ? width - 1 : 0;
        break;
      }
      default:
        if (key < 32 || key > 254 || width == 0) {
          m.screen.beep();
          break;
        }
        char ch = static_cast<char>(key);
        if (upperCase) ch = upperChar(ch);
        if (insert) {
          field.insert(field.begin() + cursor, ch);
          field.resize(width);
        } else {
          field[cursor] = ch;
        }
        if (cursor < width - 1) ++cursor;
        break;
    }
  }
  writeAt(m, field, row, col, finalAttr);
  m.screen.setCursor(-1, -1, kCursorHidden);
  refreshScreen(m);
  return FieldResult{trim(field), key};
}

OrEnd<FieldResult> askYesNo(ManagerRun& m, int row, int col) {
  OrEnd<FieldResult> answer = editField(m, " ", true, m.palette.label, m.palette.editing, row, col);
  if (!answer.ended() && answer->key == kKeyEsc) answer->text.clear();
  return answer;
}

}  // namespace korva::manager
