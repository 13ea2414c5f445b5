// The caller's bytes on their way to the link. In a local session nothing
// goes there. Bytes may be gathered to go out with the next send, in one
// write, so many small steps cost the link one write instead of many.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/link.h"

namespace korva::door {

class LinkOutput {
 public:
  explicit LinkOutput(platform::Link& link) : link_(link) {}

  void setRemote(bool remote) { remote_ = remote; }
  bool remote() const { return remote_; }
  // Sends what was gathered, then `bytes`, in one write; an empty `bytes`
  // sends only what was gathered. Nothing in a local session.
  void send(const std::string& bytes);
  // Kept for the next send (nothing in a local session).
  void gather(std::string_view bytes);
  size_t gathered() const { return gathered_.size(); }
  // The caller's carrier is gone (never in a local session).
  bool dropped() const { return remote_ && link_.carrierLost(); }
  void close();

 private:
  platform::Link& link_;
  bool remote_ = false;
  std::string gathered_;
};

}  // namespace korva::door
