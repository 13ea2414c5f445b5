/*
 * Hands finished log lines to the caller log first and then to the printer, under the settings and
 * the mode that setUp stored.
 */
#include "door/io/caller_log_writer.h"

namespace korva::door {

void CallerLogWriter::setUp(const CallerLogSettings& settings, bool utilityMode) {
  settings_ = settings;
  utilityMode_ = utilityMode;
  printer_.setPort(settings.printerPort);
}

void CallerLogWriter::write(const std::string& lines, bool printerOn) {
  if (utilityMode_) return;
  if (!settings_.off && !log_.write(settings_.path, lines)) return;
  if (printerOn) printer_.print(lines);
}

}  // namespace korva::door
