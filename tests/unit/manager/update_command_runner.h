// Runs the update's file work over an in-memory disk, for the tests.
#pragma once

#include <cstdint>
#include <string>

namespace korva::update_test {

// The database ("" when none) that an update of `database` from `log` with
// database type `type` leaves on a machine whose date is `today`
// (MM-DD-YYYY; the default lies after every date the tests' logs use);
// expects the run to succeed.
std::string runCommand(const std::string& database, const std::string& log, int type,
                       const std::string& today = "06-01-2030", int processors = 1);

// The same file work without the command around it, read by `workers`
// workers in stretches of `stretch` bytes.
std::string runFileWork(const std::string& database, const std::string& log, int type, int workers,
                        int64_t stretch, const std::string& today = "06-01-2030");

}  // namespace korva::update_test
