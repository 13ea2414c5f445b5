#include "manager/host_values.h"

#include "common/text_ops.h"

namespace korva::manager {

HostValues parseHostConfig(const std::string& bytes) {
  std::string line30, line31, line91, line94, line108;
  size_t start = 0;
  for (int number = 1; number <= 108 && start < bytes.size(); ++number) {
    // A line ends at CR LF as the host writes it, or at LF alone as Linux
    // tools do.
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    if (number == 30) line30 = line;
    if (number == 31) line31 = line;
    if (number == 91) line91 = line;
    if (number == 94) line94 = line;
    if (number == 108) line108 = line;
    start = end + 1;
    if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
      ++start;
  }
  HostValues host;
  host.hostNodeNumber = decimalValue(line91);
  host.callerLogPath = trim(line30);
  if (host.hostNodeNumber > 0) host.callerLogPath += intToText(host.hostNodeNumber);
  host.conferenceFilePath = trim(line31);
  host.hostBoardName = trim(line94);
  host.highestConference = decimalValue(line108);
  return host;
}

}  // namespace korva::manager
