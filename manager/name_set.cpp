/*
 * Stores and looks up file names without regard to ASCII case. The length decides the place: names
 * of up to 12 bytes become padded keys in the flat table, longer ones go folded into long_. add
 * and contains find a key's slot by the same probe.
 */
#include "manager/name_set.h"

namespace korva::manager {

bool NameSet::keyOf(std::string_view text, char* key12) {
  if (text.size() > 12) return false;
  std::memcpy(key12, text.data(), text.size());
  std::memset(key12 + text.size(), ' ', 12 - text.size());
  return true;
}

size_t NameSet::slotOf(const char* key12) const {
  // The mask needs a table size that is a power of two, and a probe for an absent key ends only at
  // a free slot.
  size_t mask = table_.size() - 1;
  size_t i = hashName12(key12) & mask;
  while (table_[i].used && !sameName12(table_[i].bytes, key12)) i = (i + 1) & mask;
  return i;
}

void NameSet::add(std::string_view name) {
  char key[12];
  if (!keyOf(name, key)) {
    long_.insert(foldedName(name));
    return;
  }
  size_t i = slotOf(key);
  if (table_[i].used) return;
  std::memcpy(table_[i].bytes, key, 12);
  table_[i].used = true;
  // The 513th short name (1026 > 1024) doubles the table; every key is then placed anew, since the
  // mask has changed.
  if (++count_ * 2 <= table_.size()) return;
  std::vector<Key> old(table_.size() * 2, Key{});
  old.swap(table_);
  for (const Key& k : old)
    if (k.used) table_[slotOf(k.bytes)] = k;
}

void NameSet::prefetch(std::string_view name) const {
  char key[12];
  if (keyOf(name, key)) __builtin_prefetch(&table_[hashName12(key) & (table_.size() - 1)]);
}

bool NameSet::contains(std::string_view name) const {
  char key[12];
  if (!keyOf(name, key)) return !long_.empty() && long_.count(foldedName(name)) != 0;
  return table_[slotOf(key)].used;
}

}  // namespace korva::manager
