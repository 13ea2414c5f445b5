// A plain reading of how /UPDATE treats the transfer log: a table of at most
// 1000 names searched one by one, merged into the database whenever it
// fills and at the end, each merge finding stored records chunk by chunk
// from their letter class and rewriting the whole file. Slow on purpose; the
// real command must leave exactly the bytes this leaves.
#pragma once

#include <string>

namespace korva::update_model {

// `database` is KORVA.DAT's bytes ("" when it does not exist yet), `log` the
// transfer log's; returns the database the run leaves on a machine whose
// date is `today` (MM-DD-YYYY).
std::string updateDatabase(std::string database, const std::string& log, int databaseType,
                           const std::string& today = "06-01-2030");

}  // namespace korva::update_model
