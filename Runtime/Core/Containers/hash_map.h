#pragma once
// core::hash_map: the hash table of hash_set.h with the value stored beside the key in each bucket.

#include "Runtime/Core/Containers/hash_set.h"

namespace core
{
template <class Key, class Mapped, class Hasher = core::hash<Key>, class KeyEqual = std::equal_to<Key>>
class hash_map : public hash_table<std::pair<const Key, Mapped>, Key, hash_detail::PairFirstKey, Hasher, KeyEqual>
{
    typedef hash_table<std::pair<const Key, Mapped>, Key, hash_detail::PairFirstKey, Hasher, KeyEqual> base;

public:
    typedef Key key_type;
    typedef Mapped mapped_type;
    typedef std::pair<const Key, Mapped> value_type;
    using base::base;

    // Keeps the value of a key that is already present.
    std::pair<typename base::iterator, bool> insert(const Key& key, const Mapped& value)
    {
        return base::emplace_with_key(key, key, value);
    }
    std::pair<typename base::iterator, bool> insert(const value_type& entry)
    {
        return base::emplace_with_key(entry.first, entry);
    }
    // The value of the key, inserted value-initialised when absent.
    Mapped& operator[](const Key& key) { return base::emplace_with_key(key, key, Mapped()).first->second; }
};
} // namespace core
