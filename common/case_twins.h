// Records of one file name in two cases inside one letter class ("Game.zip"
// beside "GAME.ZIP"), as an older kvdbm kept them: it compared names byte for
// byte. A rewrite makes each such name one record, the first stored one (its
// name and place kept), with the values of the others merged in
// (mergeRecordValues: counts added, the later upload and the later last
// download kept); the others are left out.
//
// Such twins begin with the same byte, which is no lower-case letter (an
// older kvdbm filed those under class '[', and their move merges them:
// class_upgrade.h), and differ in case further on: one of them holds a
// lower-case letter after its first byte (mayBeTwin). No other record is
// merged here: where no record of a class is such a one (every 8.3 board,
// every name that is lower case from its first letter), the rewrite writes
// its records once, as ever, and nothing is read again. Otherwise the new
// file's classes that hold one are read twice more after it is written (the
// names that may be twins, then their records), one class at a time; only
// when two records of one name are found there is it rewritten in place from
// the first of them on. Long records are never twins: no kvdbm that stores
// them compares names without folding.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/short_name_key.h"
#include "common/transfer_database.h"

namespace korva {

class FileServices;

class CaseTwins {
 public:
  // Whether a short record may be one of two records of one name that an
  // older kvdbm kept apart within its class.
  static bool mayBeTwin(const char* slot) { return twinBits(slot) != 0; }
  // Not zero just when mayBeTwin holds: without a branch, so that one pass
  // over a block of slots (twinBits of each or-ed together) rules out most
  // blocks (names lower case from their first letter among them) and the
  // rewrite's loop asks mayBeTwin only in the others.
  static uint64_t twinBits(const char* slot) {
    uint64_t a;
    uint32_t b;
    std::memcpy(&a, slot, 8);
    std::memcpy(&b, slot + 8, 4);
    const uint64_t lowerA = lowerCaseLetterBits(a);
    // All ones unless the first byte is a lower-case letter.
    const uint64_t firstNotLower = ((lowerA >> 7) & 1) - 1;
    return ((lowerA & ~uint64_t{0xFF}) | lowerCaseLetterBits(b)) & firstNotLower;
  }
  // Notes that class k of the new file holds a short record for which
  // mayBeTwin holds.
  void note(int classIndex) { noted_[static_cast<size_t>(classIndex)] = true; }
  bool noted(int classIndex) const { return noted_[static_cast<size_t>(classIndex)]; }
  bool any() const;

  // Merges the twins of the noted records in the complete new file open as
  // `work` (every record after the header; slot markers read), whose classes
  // end at `classEnd` (slots), lowered for the records left out. The rules
  // have been offered each record: the first of a name took the run's lines
  // of it. Where that was an upload after `storedLastTransfer` (the stored
  // database's last transfer day), its figures begin anew, as a record's do:
  // the twins' older figures are not added. Returns how many records were
  // left out, or -1 when a read or write failed (fileError set).
  int64_t merge(FileServices& files, int work, std::array<int32_t, kClassCount>& classEnd,
                int16_t storedLastTransfer);

 private:
  std::array<bool, kClassCount> noted_{};
};

}  // namespace korva
