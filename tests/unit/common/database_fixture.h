// Builds KORVA.DAT images for tests: records grouped by class in the order
// given, with a header whose classEnd describes the grouping.
#pragma once

#include <string>
#include <vector>

#include "common/record_slots.h"
#include "common/transfer_database.h"

namespace korva::test {

inline TransferRecord makeRecord(const std::string& name, int32_t downloads = 1,
                                 const std::string& uploader = "") {
  TransferRecord r;
  r.fileName = name;
  r.uploaderName = uploader;
  r.downloadCount = downloads;
  return r;
}

// A record with the figures a profile or a report shows of it.
inline TransferRecord transferRecord(const std::string& name, const std::string& uploader,
                                     int16_t uploadDate, int32_t downloads = 0,
                                     int16_t lastDownload = 0) {
  TransferRecord r = makeRecord(name, downloads, uploader);
  r.uploadDate = uploadDate;
  r.lastDownloadDate = lastDownload;
  return r;
}

// The records are stored class by class; inside a class in the given order.
// A long record makes the header's formatVersion 220, as a rewrite does.
inline std::string databaseImage(const std::vector<TransferRecord>& records,
                                 DatabaseHeader header = {}) {
  std::vector<std::string> byClass(kClassCount);
  for (const TransferRecord& r : records) {
    const std::string slots = r.serialize();
    if (slots.size() > kRecordSize) header.formatVersion = kLongRecordsVersion;
    byClass[classOf(r.fileName)] += slots;
  }
  std::string body;
  for (int k = 0; k < kClassCount; ++k) {
    body += byClass[k];
    header.classEnd[k] = static_cast<int32_t>(body.size() / kRecordSize);
  }
  return header.serialize() + body;
}

// The file names of an image's records in stored order (the slot markers
// read as its header says), trimmed of blanks.
inline std::vector<std::string> storedNames(const std::string& image) {
  const bool markers = DatabaseHeader::parse(image).slotMarkers();
  std::vector<std::string> names;
  forEachRecord(std::string_view(image).substr(kHeaderSize), markers,
                [&](const char* slots, size_t n, size_t) {
                  std::string name = TransferRecord::parse(slots, n, markers).fileName;
                  name.erase(name.find_last_not_of(' ') + 1);
                  names.push_back(name);
                });
  return names;
}

}  // namespace korva::test
