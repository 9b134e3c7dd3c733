// The name-keyed table every graphics registry is: an unordered map from a
// name to one object, with a small memo of the names found last.
//
// A frame binds the same few names again and again (every sprite names the
// same shaders and constant buffers), so a lookup first compares the name
// with the memo's few names, character by character, and only hashes it
// when none matches. The memo remembers names that were found, pointing at
// their entries: entries stay where they are when others are added or
// assigned, and everything that takes entries away (erase, clear, swap,
// assignment) forgets the memo. The map is held privately so that nothing
// can take an entry away behind the memo's back.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

namespace Kestrix {

template <class T>
class NameRegistry : private std::unordered_map<std::string, T> {
    using Map = std::unordered_map<std::string, T>;

public:
    using typename Map::allocator_type;
    using typename Map::const_iterator;
    using typename Map::const_reference;
    using typename Map::hasher;
    using typename Map::iterator;
    using typename Map::key_equal;
    using typename Map::key_type;
    using typename Map::mapped_type;
    using typename Map::reference;
    using typename Map::size_type;
    using typename Map::value_type;

    NameRegistry() = default;
    // A copy or a moved map has entries of its own: the memo starts empty.
    NameRegistry(const NameRegistry& other)
        : Map(other)
    {
    }
    NameRegistry(NameRegistry&& other) noexcept
        : Map(std::move(static_cast<Map&>(other)))
    {
        other.forget();
    }
    NameRegistry& operator=(const NameRegistry& other)
    {
        if (this != &other) {
            forget();
            Map::operator=(other);
        }
        return *this;
    }
    NameRegistry& operator=(NameRegistry&& other) noexcept
    {
        if (this != &other) {
            forget();
            other.forget();
            Map::operator=(std::move(static_cast<Map&>(other)));
        }
        return *this;
    }
    ~NameRegistry() = default;

    using Map::at;
    using Map::begin;
    using Map::bucket_count;
    using Map::cbegin;
    using Map::cend;
    using Map::contains;
    using Map::count;
    using Map::emplace;
    using Map::empty;
    using Map::end;
    using Map::equal_range;
    using Map::find;
    using Map::insert;
    using Map::insert_or_assign;
    using Map::max_size;
    using Map::operator[];
    using Map::rehash;
    using Map::reserve;
    using Map::size;
    using Map::try_emplace;

    iterator erase(iterator position)
    {
        forget();
        return Map::erase(position);
    }
    iterator erase(const_iterator position)
    {
        forget();
        return Map::erase(position);
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        forget();
        return Map::erase(first, last);
    }
    size_type erase(const key_type& name)
    {
        forget();
        return Map::erase(name);
    }
    void clear() noexcept
    {
        forget();
        Map::clear();
    }
    void swap(NameRegistry& other) noexcept
    {
        forget();
        other.forget();
        Map::swap(other);
    }

    friend bool operator==(const NameRegistry& a, const NameRegistry& b)
    {
        return static_cast<const Map&>(a) == static_cast<const Map&>(b);
    }

    // The object stored under name, or null when the name is absent. Never
    // inserts.
    const T* lookup(const std::string& name) const
    {
        for (const MemoEntry& entry : memo_)
            if (entry.value && entry.name.size() == name.size() &&
                std::memcmp(entry.name.data(), name.data(), name.size()) == 0)
                return entry.value;
        const auto found = Map::find(name);
        if (found == Map::end())
            return nullptr;
        MemoEntry& entry = memo_[next_];
        next_ = (next_ + 1) % memo_.size();
        entry.name.assign(name);
        entry.value = &found->second;
        return entry.value;
    }

private:
    struct MemoEntry {
        std::string name;
        const T* value = nullptr;
    };

    void forget() noexcept
    {
        for (MemoEntry& entry : memo_)
            entry.value = nullptr;
    }

    mutable std::array<MemoEntry, 4> memo_{};
    mutable std::size_t next_ = 0;
};

// Registry lookup through the memo: a copy of the value stored under key,
// or the empty value for a key that is not there.
template <class T>
T getHashTableValue(const NameRegistry<T>& table, const std::string& key)
{
    const T* value = table.lookup(key);
    return value ? *value : T{};
}

} // namespace Kestrix
