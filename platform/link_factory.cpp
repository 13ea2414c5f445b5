/*
 * Wraps a copy of the selection in a new, unopened PosixLink.
 */
#include "platform/link_factory.h"

#include "platform/link_posix.h"

namespace korva::platform {

std::unique_ptr<Link> makeLink(const LinkSelection& selection) {
  return std::make_unique<PosixLink>(selection);
}

}  // namespace korva::platform
