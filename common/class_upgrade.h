// The records that an older kvdbm filed under class '[' because their names
// begin with a lower-case letter (it knew no case folding). A rewrite moves
// each into its letter's class and, where that class holds a record of the
// same file name, merges it into that record: counts added, the later upload
// (uploader and date) and the later last download kept. Moved records of one
// name merge into the first of them; those that meet no record of their
// class follow the class's stored records, in their stored order.
//
// Names that an older kvdbm stored apart in two cases within one letter
// class ("Game.zip" and "GAME.ZIP") are case_twins.h's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/short_name_key.h"
#include "common/transfer_database.h"

namespace korva {

class FileServices;

// Merges the values (bytes 12..47) of a record of the same file name that
// stands after `into` in the new file into `into`'s; the spare bytes become
// zero.
void mergeRecordValues(char* into, const char* from);

class ClassUpgrade {
 public:
  // Reads class '[' of the open database of `slots` slots (positioned
  // reads). Returns 0, or the error of a read that failed.
  int scan(FileServices& files, int handle, const DatabaseHeader& header, int64_t slots);

  // Whether a slot of class '[' (a short record) is one that moves.
  static bool moves(const char* slot) {
    const unsigned char c = static_cast<unsigned char>(slot[0]);
    return c >= 'a' && c <= 'z';
  }
  // Whether records move into class k.
  bool movesInto(int classIndex) const { return !byClass_[classIndex].empty(); }
  // For a short record of class k: when moved records share its name and no
  // record took them yet, merges them into it. Most records are no moved
  // one's: for those a look at one word of a filter.
  void offer(char* slot) {
    const Key key = Key::of(slot);
    const uint64_t hash = key.hash();
    if ((filter_[(hash >> 40) & (filter_.size() - 1)] & Key::filterBits(hash)) !=
        Key::filterBits(hash))
      return;
    take(slot, key, hash);
  }
  // The moved records of class k that no record took, 48 bytes each.
  std::string leftFor(int classIndex) const;

 private:
  using Key = ShortNameKey;
  struct Group {
    char record[kRecordSize];  // the first moved record, the others merged in
    Key key;
    bool taken = false;
  };
  // The group of `key`, or -1.
  int64_t find(const Key& key, uint64_t hash) const;
  void take(char* slot, const Key& key, uint64_t hash);
  void buildIndex();

  std::vector<Group> groups_;  // in stored order
  std::array<std::vector<uint32_t>, kClassCount> byClass_;
  // Open addressing over groups_ (0 free, else 1 + group), and a filter of
  // two bits a group in one word.
  std::vector<uint32_t> index_;
  std::vector<uint64_t> filter_ = std::vector<uint64_t>(1, 0);
};

}  // namespace korva
