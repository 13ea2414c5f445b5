/*
 * Turns the bytes of the configuration file into the values one caller's session works with,
 * without touching any file itself. readDoorConfig parses, tests the version and then adjusts the
 * record; the two helpers below it derive an extension and a file name.
 */
#include "door/session/config_values.h"

#include "common/config_fields.h"
#include "common/text_ops.h"

namespace korva::door {
namespace {

void defaultPrompt(std::string& prompt, const char* builtIn) {
  if (prompt.empty()) prompt = builtIn;
  prompt += ' ';
}

}  // namespace

std::optional<DoorConfig> readDoorConfig(const std::string& bytes, int64_t conferenceNumber,
                                         bool utilityMode) {
  ConfigRecord c = parseConfigRecord(bytes);
  if (c.databaseType < 1 || c.configFormat < kConfigFormat) return std::nullopt;

  // The two tests work as a chain: "@UPLOADNAME@" becomes "NONE" here, and the next line turns
  // that into "Unavailable".
  if (upperCase(c.unknownUploaderText) == "@UPLOADNAME@") c.unknownUploaderText = "NONE";
  if (upperCase(c.unknownUploaderText) == "NONE") c.unknownUploaderText = "Unavailable";
  defaultPrompt(c.fileNamePrompt, "Filename for Transfer Profile (Enter)=none?");
  defaultPrompt(c.commandPrompt, "(H)elp, File Profile Command?");
  defaultPrompt(c.listingPrompt, "(D)ownloads, (U)ploads, (A)ll, (Enter)=none?");
  defaultPrompt(c.zippyPrompt, "Text for Zippy text search (Enter)=none?");

  if (!utilityMode && !c.hiddenUploaderConferences.empty() &&
      inConferenceList(c.hiddenUploaderConferences, conferenceNumber)) {
    c.uploaderSecurity = 999;
  }
  DoorConfig config;
  // The modes are derived after the changes to the record above, so they are worked out from the
  // adjusted values.
  config.modes = doorModesOf(c);
  config.record = c;
  return config;
}

std::string defaultExtensionOf(const DoorConfig& config, const std::string& hostExtension) {
  const std::string& override = config.record.extensionOverride;
  return override.empty() ? hostExtension : "." + override;
}

std::string suffixVariant(const std::string& configPath, const std::string& suffix) {
  // Only the file name's dot counts: directories may hold dots too.
  const size_t nameStart = configPath.find_last_of(":\\/") + 1;
  // Without a separator, npos + 1 wraps to 0 and the whole path is the name. A name with no dot is
  // kept whole: "/bbs.d/KORVA" with "GER" gives "/bbs.d/KORVAGER".
  const size_t dot = configPath.find('.', nameStart);
  return configPath.substr(0, dot) + suffix;
}

}  // namespace korva::door
