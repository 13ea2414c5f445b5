/*
 * Describes the configuration file as one constant table, each entry tying a name, a position and
 * a width to a member of ConfigRecord. Three small builders make the entries, one for each kind,
 * so that the kind and the one member pointer that is set agree. Code that walks the table through
 * configFields must look at kind first and then use that pointer, as the other two are null.
 * Nothing is read or checked here: the limits are data for the callers.
 */
#include "common/config_fields.h"

namespace korva {
namespace {

using R = ConfigRecord;

// Without explicit limits the range is all that an int16_t holds. configFormat passes only the
// lower one, which makes its range 20 to 32767.
constexpr ConfigField int16Field(const char* name, int pos, int16_t R::*m, const char* meaning,
                                 int low = -32768, int high = 32767) {
  // The values are matched to ConfigField's members by order alone, so a member put in the middle
  // of that struct must be added here and in the two builders below.
  return {name, pos, 2, ConfigField::kInt16, m, nullptr, nullptr, meaning, low, high};
}
// Limits are given low first: databaseType passes 1 and 3, so 0 lies outside its range.
constexpr ConfigField byteField(const char* name, int pos, uint8_t R::*m, const char* meaning,
                                int low = 0, int high = 255) {
  return {name, pos, 1, ConfigField::kByte, nullptr, m, nullptr, meaning, low, high};
}
// A text covers pos to pos + width - 1: transferLogPath, at 35 with 41 bytes, ends at 75, right
// before unknownUploaderText at 76.
constexpr ConfigField textField(const char* name, int pos, int width, std::string R::*m,
                                const char* meaning) {
  // The limits of a text are both 0 and carry no meaning.
  return {name, pos, width, ConfigField::kText, nullptr, nullptr, m, meaning, 0, 0};
}

// Positions rise without overlap, and gaps such as 17 to 20 belong to no field. The last entry,
// one byte at 1125, ends exactly at kConfigRecordSize, so a field placed after it needs that
// constant raised too.
constexpr ConfigField kFields[] = {
    int16Field("configFormat", 1, &R::configFormat,
               "format number of the file; both programs require 20 or more", kConfigFormat),
    int16Field("uploaderSecurity", 7, &R::uploaderSecurity,
               "lowest security level that sees the uploader's name in a profile"),
    byteField("ownListingOff", 9, &R::ownListingOff,
              "1 = the Y command (the caller's own transfers) is not available", 0, 1),
    byteField("archiveInspection", 10, &R::archiveInspection,
              "0 = look into every archive; 1 = not on the slow drives of the host's "
              "line 203; 2 = never",
              0, 2),
    int16Field("uploadDateSecurity", 11, &R::uploadDateSecurity,
               "lowest security level that sees the upload date"),
    int16Field("downloadCountSecurity", 13, &R::downloadCountSecurity,
               "lowest security level that sees the number of downloads"),
    int16Field("lastDownloadSecurity", 15, &R::lastDownloadSecurity,
               "lowest security level that sees the last download date"),
    byteField("profileLogMode", 21, &R::profileLogMode,
              "caller-log entries: 0 none, 1 per profile, 2 per profile and Zippy search", 0, 2),
    byteField("databaseType", 22, &R::databaseType,
              "1 transfer log only, 2 transfer database only, 3 database plus the newer log", 1, 3),
    int16Field("privilegedSecurity", 23, &R::privilegedSecurity,
               "callers at or above this level may use Zippy, name another uploader in the "
               "uploader report, and are not held to BLOCK.DAT"),
    textField("transferLogPath", 35, 41, &R::transferLogPath,
              "the host's transfer log as the door opens it"),
    textField("unknownUploaderText", 76, 25, &R::unknownUploaderText,
              "uploader shown when no upload of the file is on record"),
    textField("hiddenUploaderConferences", 101, 40, &R::hiddenUploaderConferences,
              "conferences (e.g. 1,5-9,12) in which the uploader's name is withheld"),
    textField("fileNamePrompt", 141, 60, &R::fileNamePrompt,
              "prompt of the file selection (empty = built-in)"),
    textField("extensionOverride", 201, 3, &R::extensionOverride,
              "default extension for names typed without one (empty = the host's)"),
    textField("commandPrompt", 204, 60, &R::commandPrompt,
              "prompt of the command loop (empty = built-in)"),
    textField("listingPrompt", 264, 60, &R::listingPrompt,
              "prompt of the D/U/A choice of the listings (empty = built-in)"),
    textField("zippyPrompt", 324, 60, &R::zippyPrompt,
              "prompt of the Zippy search text (empty = built-in)"),
    int16Field("uploaderReportSecurity", 386, &R::uploaderReportSecurity,
               "lowest security level that may use the uploader report (U)"),
    textField("hostConfigPath", 1001, 41, &R::hostConfigPath,
              "the host's main configuration file (PCBOARD.DAT, or icy_board's icboard.toml)"),
    textField("managerLogPath", 1042, 41, &R::managerLogPath,
              "the host's transfer log as the manager opens it"),
    textField("purgeSkipConferences", 1083, 40, &R::purgeSkipConferences,
              "conferences left out of the purge scan"),
    int16Field("topMinimumDownloads", 1123, &R::topMinimumDownloads,
               "default minimum number of downloads for the top-downloads list"),
    byteField("eventLogOff", 1125, &R::eventLogOff,
              "0 = under /EVENT the manager writes its messages to the caller log"),
};

}  // namespace

// The span views the constant table, which lasts as long as the program, so a caller may keep it
// and frees nothing.
std::span<const ConfigField> configFields() { return kFields; }

}  // namespace korva
