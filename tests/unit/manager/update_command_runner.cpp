#include "manager/update_command_runner.h"

#include <gtest/gtest.h>

#include "common/program_exit.h"
#include "manager/commands.h"
#include "manager/manager.h"
#include "support/test_platform.h"

namespace korva::update_test {

std::string runCommand(const std::string& database, const std::string& log, int type,
                       const std::string& today) {
  test::TestPlatform tp;
  tp.clock.set({std::stoi(today.substr(6)), std::stoi(today.substr(0, 2)),
                std::stoi(today.substr(3, 2)), 3, 0, 0});
  tp.files.addFile("C:\\KV\\DOWNLOAD.TXT", log);
  if (!database.empty()) tp.files.addFile("KORVA.DAT", database);
  platform::Platform platform = tp.platform();
  manager::Manager m(platform);
  m.config.databaseType = static_cast<uint8_t>(type);
  m.config.managerLogPath = "C:\\KV\\DOWNLOAD.TXT";
  m.switches.update = m.switches.event = true;
  bool ended = false;
  try {
    manager::runUpdate(m);
  } catch (const ProgramExit&) {
    ended = true;
  }
  EXPECT_TRUE(ended);
  EXPECT_FALSE(tp.files.exists("KORVA.TMP"));
  EXPECT_FALSE(tp.files.exists("KORVA.DBM"));
  if (!database.empty()) {
    EXPECT_TRUE(tp.files.contents("KORVA.BAK") == database);
  }
  return tp.files.contents("KORVA.DAT").value_or("");
}

}  // namespace korva::update_test
