// What the screen of an /UPDATE run is told while the run works.
#pragma once

#include <cstdint>

namespace korva::manager {

class UpdateEngine;

class UpdateProgress {
 public:
  virtual ~UpdateProgress() = default;
  // The log has been read up to `readPosition`; on the thread that started
  // the run.
  virtual void chunkDone(int64_t readPosition, const UpdateEngine& engine) = 0;
  virtual void sortingClass(int classIndex) = 0;
  // True once the run is to stop (a stop signal came): the rewrite then
  // abandons its work file.
  virtual bool stopped() { return false; }
};

}  // namespace korva::manager
