// The records that an older kvdbm filed under class '[' because their names
// begin with a lower-case letter (it knew no case folding). A rewrite moves
// each into its letter's class and, where that class holds a record of the
// same file name, merges it into that record: counts added, the later upload
// (uploader and date) and the later last download kept. Moved records of one
// name merge into the first of them; those that meet no record of their
// class follow the class's stored records, in their stored order.
//
// Names that an older kvdbm stored apart in two cases within one letter
// class ("Game.zip" and "GAME.ZIP") are not looked for: they stay, and the
// lookups find the first.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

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
  bool movesInto(int classIndex) const { return !groups_[classIndex].empty(); }
  // For a short record of class k: when moved records share its name and no
  // record took them yet, merges them into it.
  void offer(int classIndex, char* slot);
  // The moved records of class k that no record took, 48 bytes each.
  std::string leftFor(int classIndex) const;
  // Moved records merged into another record.
  int64_t merged() const { return merged_; }

 private:
  struct Group {
    std::string record;  // the first moved record, the others merged in
    bool taken = false;
  };
  // A short record's name folded, NUL padding read as blanks.
  struct Key {
    uint64_t a;
    uint32_t b;
    bool operator==(const Key& o) const { return a == o.a && b == o.b; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  static Key keyOf(const char* slot);

  std::array<std::vector<Group>, kClassCount> groups_;
  // Of each class, its groups by keyOf; and one filter of every key's hash,
  // which tells most records of a class at one look that no group is theirs.
  std::array<std::unordered_map<Key, size_t, KeyHash>, kClassCount> byName_;
  std::bitset<1 << 16> filter_;
  int64_t merged_ = 0;
};

}  // namespace korva
