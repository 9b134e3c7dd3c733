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
//
// A caller that names the same key on every draw can go further and keep
// what the name found in a RememberedName: the registry's epoch changes
// whenever a name is added or an entry taken away, and a remembered lookup
// whose epoch still holds is answered without reading the name at all.
//
// Every epoch comes from one count for the whole process, so the count
// itself says whether any registry at all has changed: a caller that
// remembers several names at once checks that once (latestNameRegistryEpoch)
// instead of one epoch per name.
//
// The memo serves the draws that name their keys afresh each time (menus,
// models, effects), the remembered names the sprites drawn by the thousand:
// hashing a sprite's dozen names would cost more than the rest of its draw.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include <kestrix/export.h>

namespace Kestrix {

// A number never handed out before in this process: every registry and
// every change of its names gets a fresh one, so a remembered lookup can
// never be mistaken for one made in another registry, even one that now
// lives where a released one was.
KESTRIX_API std::uint64_t freshNameRegistryEpoch();

// The next epoch to be handed out; read through latestNameRegistryEpoch.
KESTRIX_API extern std::atomic<std::uint64_t> nextNameRegistryEpoch;

// A number that stays the same exactly while no registry anywhere is made,
// gains or loses a name or is cleared (and while nothing else takes a fresh
// epoch): whatever a caller found by name while it held is still what the
// same names find.
inline std::uint64_t latestNameRegistryEpoch()
{
    return nextNameRegistryEpoch.load(std::memory_order_relaxed);
}

// Whether two names of the same length n are the same. Names are a few
// characters long: a plain loop costs less than a call into the library.
inline bool sameNameText(const char* a, const char* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

inline bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && sameNameText(a.data(), b.data(), a.size());
}

// What one name found in one registry (its entry, or null when absent),
// and the epoch in which it did. Keep one per name looked up.
template <class T>
struct RememberedName {
    const T* entry = nullptr;
    std::uint64_t epoch = 0;
};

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
    using Map::empty;
    using Map::end;
    using Map::equal_range;
    using Map::find;
    using Map::max_size;
    using Map::rehash;
    using Map::reserve;
    using Map::size;

    // What may add a name starts a new epoch; entries already there stay
    // where they are, so the memo keeps them.
    template <class... Args>
    auto emplace(Args&&... args)
    {
        epoch_ = freshNameRegistryEpoch();
        return Map::emplace(std::forward<Args>(args)...);
    }
    template <class... Args>
    auto try_emplace(Args&&... args)
    {
        epoch_ = freshNameRegistryEpoch();
        return Map::try_emplace(std::forward<Args>(args)...);
    }
    template <class... Args>
    auto insert(Args&&... args)
    {
        epoch_ = freshNameRegistryEpoch();
        return Map::insert(std::forward<Args>(args)...);
    }
    // A braced entry names no type the template could take.
    auto insert(value_type&& entry)
    {
        epoch_ = freshNameRegistryEpoch();
        return Map::insert(std::move(entry));
    }
    template <class... Args>
    auto insert_or_assign(Args&&... args)
    {
        epoch_ = freshNameRegistryEpoch();
        return Map::insert_or_assign(std::forward<Args>(args)...);
    }
    T& operator[](const key_type& name)
    {
        epoch_ = freshNameRegistryEpoch();
        return Map::operator[](name);
    }
    T& operator[](key_type&& name)
    {
        epoch_ = freshNameRegistryEpoch();
        return Map::operator[](std::move(name));
    }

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

    // Changes whenever a name is added or an entry taken away; never the
    // same in two registries.
    std::uint64_t epoch() const { return epoch_; }

    // The object stored under name, or null when the name is absent. Never
    // inserts.
    const T* lookup(const std::string& name) const
    {
        for (const MemoEntry& entry : memo_)
            if (entry.value && sameName(entry.name, name))
                return entry.value;
        return findAndMemo(name);
    }

    // The same, answered from remembered while its epoch holds, and kept in
    // it otherwise. remembered must always be asked with the same name.
    // Only the compare stays where the caller is: a sprite asks this a
    // dozen times a draw, and almost always gets the answer it kept.
    const T* lookup(const std::string& name, RememberedName<T>& remembered) const
    {
        if (remembered.epoch == epoch_) [[likely]]
            return remembered.entry;
        return lookupAndRemember(name, remembered);
    }

private:
    // The rare ways of a lookup, kept out of the callers.
    [[gnu::noinline]] const T* findAndMemo(const std::string& name) const
    {
        const auto found = Map::find(name);
        if (found == Map::end())
            return nullptr;
        MemoEntry& entry = memo_[next_];
        next_ = (next_ + 1) % memo_.size();
        entry.name.assign(name);
        entry.value = &found->second;
        return entry.value;
    }

    [[gnu::noinline]] const T* lookupAndRemember(const std::string& name, RememberedName<T>& remembered) const
    {
        remembered.entry = lookup(name);
        remembered.epoch = epoch_;
        return remembered.entry;
    }

    struct MemoEntry {
        std::string name;
        const T* value = nullptr;
    };

    void forget() noexcept
    {
        for (MemoEntry& entry : memo_)
            entry.value = nullptr;
        epoch_ = freshNameRegistryEpoch();
    }

    mutable std::array<MemoEntry, 4> memo_{};
    mutable std::size_t next_ = 0;
    std::uint64_t epoch_ = freshNameRegistryEpoch();
};

// Registry lookup through the memo: a copy of the value stored under key,
// or the empty value for a key that is not there.
template <class T>
T getHashTableValue(const NameRegistry<T>& table, const std::string& key)
{
    const T* value = table.lookup(key);
    return value ? *value : T{};
}

template <class T>
T getHashTableValue(const NameRegistry<T>& table, const std::string& key, RememberedName<T>& remembered)
{
    const T* value = table.lookup(key, remembered);
    return value ? *value : T{};
}

} // namespace Kestrix
