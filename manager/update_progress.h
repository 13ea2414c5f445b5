// What the screen of an /UPDATE run is told while the run works.
#pragma once

#include <cstdint>
#include <string>

namespace korva::manager {

// How far the log's reading got.
struct ReadProgress {
  int64_t readPosition = 0;
  int64_t linesProcessed = 0;
  int entriesThisPass = 0;   // the names of the pass in hand (1000 new names a pass)
  std::string lastDateText;  // of the last transfer line, at most kShownDate bytes
};
constexpr size_t kShownDate = 20;

class UpdateProgress {
 public:
  virtual ~UpdateProgress() = default;
  // On the thread that started the run, which may end the run from here.
  virtual void chunkDone(const ReadProgress& progress) = 0;
  virtual void sortingClass(int classIndex) = 0;
};

}  // namespace korva::manager
