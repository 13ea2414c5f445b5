// Runs the update's file work over an in-memory disk, for the tests.
#pragma once

#include <string>

namespace korva::update_test {

// The database ("" when none) that an update of `database` from `log` with
// database type `type` leaves; expects the run to succeed.
std::string runCommand(const std::string& database, const std::string& log, int type);

}  // namespace korva::update_test
