/*
 * Joins gathered bytes in front of the next send; both send and gather drop their bytes unless the
 * session is remote.
 */
#include "door/io/link_output.h"

#include <utility>

namespace korva::door {

void LinkOutput::send(const std::string& bytes) {
  if (!remote_) return;
  if (gathered_.empty()) {
    link_.sendText(bytes);
    return;
  }
  std::string all = std::move(gathered_);
  // A moved-from string has no promised content, so it is emptied explicitly.
  gathered_.clear();
  all += bytes;
  link_.sendText(all);
}

void LinkOutput::gather(std::string_view bytes) {
  if (remote_) gathered_ += bytes;
}

void LinkOutput::close() {
  if (remote_) link_.closePort();
}

}  // namespace korva::door
