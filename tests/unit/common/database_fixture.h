// Builds KORVA.DAT images for tests: records grouped by class in the order
// given, with a header whose classEnd describes the grouping.
#pragma once

#include <string>
#include <vector>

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
inline std::string databaseImage(const std::vector<TransferRecord>& records,
                                 DatabaseHeader header = {}) {
  std::vector<std::string> byClass(kClassCount);
  for (const TransferRecord& r : records) byClass[classOf(r.fileName)] += r.serialize();
  std::string body;
  for (int k = 0; k < kClassCount; ++k) {
    body += byClass[k];
    header.classEnd[k] = static_cast<int32_t>(body.size() / kRecordSize);
  }
  return header.serialize() + body;
}

// The file names of an image's records in stored order, trimmed of blanks.
inline std::vector<std::string> storedNames(const std::string& image) {
  std::vector<std::string> names;
  for (size_t at = kHeaderSize; at + kRecordSize <= image.size(); at += kRecordSize) {
    std::string name = image.substr(at, 12);
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

}  // namespace korva::test
