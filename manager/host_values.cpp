/*
 * Fills one set of host values from either of two sources, the lines of a configuration file or an
 * icy_board configuration already read.
 */
#include "manager/host_values.h"

#include "common/host_config.h"
#include "common/text_ops.h"

namespace korva::manager {

HostValues parseHostConfig(const std::string& bytes) {
  const HostConfigLines lines(bytes, kHighestConferenceLine);
  HostValues host;
  host.hostNodeNumber = decimalValue(lines.line(kNodeNumberLine));
  host.callerLogPath = trim(lines.line(kCallerLogLine));
  if (host.hostNodeNumber > 0) host.callerLogPath += intToText(host.hostNodeNumber);
  host.conferenceFilePath = trim(lines.line(kConferenceFileLine));
  host.hostBoardName = trim(lines.line(kBoardNameLine));
  host.highestConference = decimalValue(lines.line(kHighestConferenceLine));
  return host;
}

HostValues hostValuesOf(IcyBoard board) {
  HostValues host;
  host.hostBoardName = "icy_board: " + board.configPath;
  // Conferences count from 0: three give 2, and none gives -1.
  host.highestConference = static_cast<int32_t>(board.conferences.size()) - 1;
  // Moved last, because the lines above still read from board.
  host.icy = std::move(board);
  return host;
}

}  // namespace korva::manager
