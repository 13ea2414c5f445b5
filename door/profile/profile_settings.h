// What the profile commands know of the board, the caller and KORVA.CNF:
// values start-up reads once, fixed for the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "door/profile/door_modes.h"
#include "door/profile/drive_set.h"

namespace korva::door {

struct ProfileSettings {
  std::string programDir;      // ends in a separator: KORVA.DAT, TOPDL, INFOZ
  std::string nodeRoot;        // empty or ending in a separator: FLIST.n
  std::string nodeNumberText;  // empty without a node number
  bool utilityMode = false;    // "/L": the sysop at the keyboard
  bool ppeMode = false;        // "/PPE": one profile, then the run ends

  std::string firstName;
  std::string callerName;  // 25 characters, untrimmed
  int32_t securityLevel = 0;
  std::string nameSuffix;            // the language suffix of display files
  std::string conferenceNumberText;  // "@CONFNO@", padded to 8

  std::string defaultExtension;           // with or without its "."
  std::vector<std::string> blockedNames;  // BLOCK.DAT's patterns
  std::string downloadPathListFile;       // the conference's download path list
  // Under icy_board: downloadPathListFile is the conference's dir file,
  // whose areas' paths are relative to icyBaseDirectory, and the areas'
  // passwords and levels stand for the file-security list.
  bool icyAreas = false;
  std::string icyBaseDirectory;
  std::string fileSecurityListPath;
  DriveSet slowDrives;  // drives whose archives are not opened
  int32_t estimatedCps = 960;
  int32_t downloadByteLimit = 0;
  int32_t bytesDownloaded = 0;

  std::string infoFile;  // the profile template, resolved at start-up
  ConfigRecord config;
  DoorModes modes;  // the record's modes
};

}  // namespace korva::door
