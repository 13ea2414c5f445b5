/*
 * Splits a file name between a listing column and further lines, losing none of its bytes.
 */
#include "door/profile/name_column.h"

#include "common/text_ops.h"

namespace korva::door {

NameInColumn nameInColumn(std::string_view name, const ColumnShape& shape) {
  NameInColumn shown;
  if (name.size() <= shape.longestWhole) {
    shown.column = padRight(name, shape.width);
    return shown;
  }
  // One place goes to the mark: in kLogRowColumn a 60-byte name leaves 12 bytes here, then lines
  // of 46 and 2.
  const size_t cut = shape.longestWhole - 1;
  shown.column = padRight(std::string(name.substr(0, cut)) + kContinued, shape.width);
  const size_t room = shape.lineEnd - shape.indent;
  for (size_t at = cut; at < name.size(); at += room) {
    shown.more.push_back(std::string(shape.indent, ' ') + std::string(name.substr(at, room)));
  }
  return shown;
}

}  // namespace korva::door
