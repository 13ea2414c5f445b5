// A file name in a listing's column (Y, Z and the uploader report): whole
// when it fits, else its first characters and "»" in the column, and the
// rest on lines of their own below the row, indented. No name is cut so
// that two files look alike, and the row's other columns stay in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korva::door {

struct ColumnShape {
  size_t width;         // the column, the name padded with blanks to it
  size_t longestWhole;  // the longest name shown whole (the rest keep a blank)
  size_t indent;        // the column the further lines start after
  size_t lineEnd;       // the last column a further line may fill
};

// Y and Z: columns 34 to 47, further lines from column 34 to 79.
inline constexpr ColumnShape kLogRowColumn{14, 13, 33, 79};
// The uploader report: columns 1 to 12, further lines from column 3 to 79.
inline constexpr ColumnShape kReportRowColumn{12, 12, 2, 79};

struct NameInColumn {
  std::string column;             // `width` bytes (or more when the column was wider)
  std::vector<std::string> more;  // the further lines, each indented
};

// The continuation mark: "»" of code page 437.
inline constexpr char kContinued = '\xAF';

// `name` (printable already) in a column of the shape.
NameInColumn nameInColumn(std::string_view name, const ColumnShape& shape);

}  // namespace korva::door
