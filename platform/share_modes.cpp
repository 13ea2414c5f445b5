/*
 * Turns an access and a share number into four rights, then compares two opens by those rights
 * alone.
 */
#include "platform/share_modes.h"

#include "platform/files.h"

namespace korva::platform {

bool validAccessAndShare(int access, int share) {
  return access >= kRead && access <= kReadWrite && share >= kCompatibility && share <= kDenyNone;
}

ShareRights shareRights(int access, int share) {
  ShareRights r;
  r.reads = access == kRead || access == kReadWrite;
  r.writes = access == kWrite || access == kReadWrite;
  switch (share) {
    case kCompatibility:
      r.deniesWrite = true;
      // A compatibility open that only reads still admits other readers; one that writes shuts
      // them out too.
      r.deniesRead = r.writes;
      break;
    case kDenyAll:
      r.deniesRead = r.deniesWrite = true;
      break;
    case kDenyWrite:
      r.deniesWrite = true;
      break;
    case kDenyRead:
      r.deniesRead = true;
      break;
    // Deny-none lands here and denies nothing.
    default:
      break;
  }
  return r;
}

bool sharesConflict(const ShareRights& a, const ShareRights& b) {
  // Tested in both directions, so the order of the two opens does not matter.
  return (a.reads && b.deniesRead) || (a.writes && b.deniesWrite) || (b.reads && a.deniesRead) ||
         (b.writes && a.deniesWrite);
}

}  // namespace korva::platform
