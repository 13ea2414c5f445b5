// DOOR32.SYS, the drop file most of today's hosts write, read when the node
// directory has no PCBOARD.SYS. Eleven lines (CR LF or LF):
//    1 comm type: 0 local, 1 serial, 2 telnet socket
//    2 comm handle: for type 2 the descriptor of the caller's socket
//    3 baud rate
//    4 the host's name and version ("Icy Board 0.2.1")
//    5 the user's record number
//    6 real name
//    7 alias
//    8 security level
//    9 minutes left
//   10 emulation: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 as much as it takes
//   11 node number
// The door writes nothing back into it. What the door reads elsewhere and
// DOOR32.SYS lacks takes fixed values: no byte limit, nothing downloaded
// today, times on and the last call unknown ("N/A"), 23 lines a page, no
// expiry, conference 0, the local display on and the sysop's flags off.
#pragma once

#include <string>

#include "door/session/host_files.h"

namespace korva::door {

constexpr const char* kDoor32File = "DOOR32.SYS";

enum class Door32Comm { kLocal = 0, kSerial = 1, kSocket = 2 };

struct Door32File {
  DropFile drop;  // as PCBOARD.SYS would have given it; no image
  UserRecord user;
  Door32Comm comm = Door32Comm::kLocal;
  int commHandle = -1;
  std::string hostName;  // line 4
  std::string alias;     // line 7, trimmed
};

// `text` as read; `noRip` as on the command line.
Door32File readDoor32File(const std::string& text, bool noRip);

}  // namespace korva::door
