/*
 * Upper-cases both texts and searches them for switches as plain substrings, so a switch counts
 * even inside a longer word. The transport is settled first, then telnet and UTF-8 independently
 * of it. Without switches the defaults of LinkSelection stand.
 */
#include "platform/link_selection.h"

#include <cctype>

namespace korva::platform {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The descriptor after the first "/SOCKET:" that has one, else -1.
int socketSwitch(const std::string& text) {
  const std::string key = "/SOCKET:";
  // A key with no digit right after it moves the search on: "/SOCKET: /SOCKET:5" gives 5.
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    size_t pos = at + key.size();
    long value = 0;
    size_t digits = 0;
    // Stopping at nine digits keeps the value within an int: "/SOCKET:1234567890" gives 123456789.
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && digits < 9) {
      value = value * 10 + (text[pos++] - '0');
      ++digits;
    }
    if (digits > 0) return static_cast<int>(value);
  }
  return -1;
}

}  // namespace

LinkSelection selectLink(const std::string& commandTail, const std::string& pcbValue) {
  const std::string tail = upper(commandTail), pcb = upper(pcbValue);
  auto either = [&](const char* key) {
    return tail.find(key) != std::string::npos || pcb.find(key) != std::string::npos;
  };
  LinkSelection s;
  int fd = socketSwitch(tail);
  if (fd < 0) fd = socketSwitch(pcb);
  if (fd >= 0) {
    s.transport = LinkSelection::Transport::kSocket;
    s.socketDescriptor = fd;
  } else if (either("/STDIO")) {
    s.transport = LinkSelection::Transport::kStdio;
  }
  s.telnet = either("/TELNET");
  s.utf8 = either("/UTF8");
  return s;
}

}  // namespace korva::platform
