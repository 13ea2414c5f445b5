// Where a logged event goes: the host's caller log, and a copy to the
// printer while the sysop has it on. Nothing in utility mode; with the log
// off ("NOCALLER") the printer still gets its copy; a log that cannot be
// opened takes the printer's copy with it.
#pragma once

#include <string>

#include "door/io/caller_log.h"
#include "door/io/caller_setup.h"
#include "door/io/log_printer.h"

namespace korva::door {

class CallerLogWriter {
 public:
  CallerLogWriter(platform::Files& files, platform::Printer& printer)
      : log_(files), printer_(printer) {}

  void setUp(const CallerLogSettings& settings, bool utilityMode);
  // `lines` as callerLogLine or callerLogLines make them.
  void write(const std::string& lines, bool printerOn);
  void close() { log_.close(); }
  bool isOpen() const { return log_.isOpen(); }

 private:
  CallerLog log_;
  LogPrinter printer_;
  CallerLogSettings settings_;
  bool utilityMode_ = false;
};

}  // namespace korva::door
