// The host's session files read into Session: the drop file PCBOARD.SYS, the
// host's main configuration file and the USERS.SYS user block (the
// conference record's path list: common/conference_file.h). These take the
// files' bytes; reading them from disk is readHostSession's. Short files
// read their missing positions as zero or empty, as real hosts write 144 or
// 148 bytes of PCBOARD.SYS and user blocks of any length.
#pragma once

#include <cstdint>
#include <string>

#include "door/session/session.h"

namespace korva::door {

// PCBOARD.SYS fields (1-based positions):
//   1-2 displayOn, 3-4 printerOn, 5-6 pageBell, 7-8 callerAlarm (flag texts
//   "-1"/" 0"), 9 sysopFlagChar, 10-11 errorCorrected, 12 colorGraphics ("Y"),
//   19-23 connectSpeedText, 26-40 firstName, 64-65 downloadByteLimit (KB),
//   81-84 nameSuffix, 85-109 callerName, 110-111 minutesLeft, 112 nodeNumber
//   (255: the last two bytes hold it), 126 comPort ("0".."9"), 128 bit 1
//   ripGraphics, 129 ansiCapable, 143-144 conferenceNumber (uint16).
// Also keeps the bytes as hostSessionImage and derives localSession,
// localCaller, nodeNumberText, nodeWidth and displayModeLetter (after
// noRipOption).
void takeHostSessionImage(Session& s, const std::string& bytes);

// The door's lines of the host's main configuration file (the layout:
// common/host_config.h): the caller log, the conference file, the
// file-security list, the port and flow control, subscriptions, the
// keyboard time-out, the default extension, the input colour, the printer
// port, the IRQ and base of COM3 and up, and the slow drives.
void takeHostConfigLines(Session& s, const std::string& text);

// printerOn off without a printer port, the node number on the caller log.
void applyHostDerivedValues(Session& s);

// USERS.SYS block positions: 93-94 userRecordDate, 106-107 securityLevel,
// 108-109 timesOn, 110 pageLength, 115-118 bytesDownloaded, 183-184
// expirationDate, 185-186 expiredSecurity.
void takeUserBlock(Session& s, const std::string& block);

// Length of the user block from the 40-byte USERS.SYS header (bytes 7-8).
int blockLengthOf(const std::string& header);

// A subscription that ended before `today` (a host day number) drops
// securityLevel to expiredSecurity when the host applies subscriptions.
void applySubscriptionRule(Session& s, int32_t today);

// Transfer speed in characters per second for a connect speed text.
int32_t estimatedCps(const std::string& connectSpeedText, bool errorCorrected);

// The local attribute of the host's input colour (lines 110 and 111); 7 in a
// local session or for a code outside 30 to 37.
uint8_t hostDefaultColor(const Session& s);

}  // namespace korva::door
