// The pooled storage of the objects made by the thousand: room made
// beforehand is what those objects then take; objects of small, middling
// and large classes made over several chunks, released out of order and
// made again keep what they were made with, land on the blocks released
// before new chunks are taken, and keep their alignment.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/framework/pooled.h"

namespace {

// Sizes and alignments of the kinds of object the field pools: a small
// plain one, a large over-aligned one, one with a virtual destructor.
struct Small {
    explicit Small(int v)
        : value(v)
    {
    }
    int value;
};

struct alignas(32) Wide {
    explicit Wide(int v)
        : value(v)
    {
    }
    double matrix[20] = {};
    int value;
};

struct Base {
    virtual ~Base() = default;
};

struct Derived : Base {
    explicit Derived(int v)
        : value(v)
    {
    }
    std::uint64_t words[9] = {};
    int value;
};

template <class T>
class ReservedPool : public ::testing::Test {};

using PooledKinds = ::testing::Types<Small, Wide, Derived>;
TYPED_TEST_SUITE(ReservedPool, PooledKinds);

TYPED_TEST(ReservedPool, ObjectsMadeAfterReservingTakeNoNewChunk)
{
    constexpr std::size_t COUNT = 1500;
    reservePooled<TypeParam>(COUNT);
    const std::size_t chunks = pooledChunksMade();

    std::vector<std::shared_ptr<TypeParam>> made;
    for (std::size_t i = 0; i < COUNT; ++i)
        made.push_back(makePooled<TypeParam>(static_cast<int>(i)));
    EXPECT_EQ(pooledChunksMade(), chunks);

    // Each object has its own block, aligned as its type asks.
    for (std::size_t i = 0; i < COUNT; ++i) {
        EXPECT_EQ(made[i]->value, static_cast<int>(i));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(made[i].get()) % alignof(TypeParam), 0u);
    }

    // Room made while they live comes on top of them; once they are
    // released, their blocks and that room together serve twice as many.
    reservePooled<TypeParam>(COUNT);
    const std::size_t grown = pooledChunksMade();
    made.clear();
    reservePooled<TypeParam>(2 * COUNT);
    EXPECT_EQ(pooledChunksMade(), grown);
}

TEST(ReservedPool, WithoutReservingANewKindTakesChunksAsItGrows)
{
    // Aligned as no game object is, so that its pool is its own whatever
    // the tests before it left in other pools.
    struct alignas(128) Fresh {
        explicit Fresh(int v)
            : value(v)
        {
        }
        char bytes[1000] = {};
        int value;
    };
    const std::size_t chunks = pooledChunksMade();
    std::vector<std::shared_ptr<Fresh>> made;
    for (int i = 0; i < 1000; ++i)
        made.push_back(makePooled<Fresh>(i));
    // A thousand large blocks fill more than one chunk; made again after
    // their release, they take none.
    const std::size_t grown = pooledChunksMade();
    EXPECT_GT(grown, chunks + 1);
    EXPECT_EQ(made.back()->value, 999);
    made.clear();
    for (int i = 0; i < 1000; ++i)
        made.push_back(makePooled<Fresh>(i));
    EXPECT_EQ(pooledChunksMade(), grown);
}


// A payload of Bytes bytes filled from its serial number, so that an object
// overwritten by a neighbour or handed out twice shows.
template <std::size_t Bytes>
struct Payload {
    explicit Payload(int serial)
        : serial(serial)
        , name("object " + std::to_string(serial))
    {
        for (std::size_t i = 0; i < fill.size(); ++i)
            fill[i] = static_cast<std::uint8_t>(serial + static_cast<int>(i));
    }

    bool intact(int expected) const
    {
        if (serial != expected || name != "object " + std::to_string(expected))
            return false;
        for (std::size_t i = 0; i < fill.size(); ++i) {
            if (fill[i] != static_cast<std::uint8_t>(expected + static_cast<int>(i)))
                return false;
        }
        return true;
    }

    int serial;
    std::string name;
    std::array<std::uint8_t, Bytes> fill{};
};

struct alignas(64) Aligned {
    explicit Aligned(int serial)
        : serial(serial)
    {
    }
    bool intact(int expected) const { return serial == expected; }
    int serial;
};

template <class T>
using BlockPoolOf = pooled_detail::BlockPool<sizeof(T), alignof(T)>;

// At least the blocks of a chunk of T's own size: the object and its count
// made by makePooled take a larger block, so fewer of them fill a chunk.
template <class T>
constexpr int leastPerChunk()
{
    return static_cast<int>(BlockPoolOf<T>::BLOCKS_PER_CHUNK);
}

// Chunks hold about 32 KiB, never fewer than 16 blocks.
static_assert(pooled_detail::BlockPool<8, 8>::BLOCKS_PER_CHUNK == 4096);
static_assert(pooled_detail::BlockPool<500, 8>::BLOCKS_PER_CHUNK == 32768 / 504);
static_assert(pooled_detail::BlockPool<2048, 8>::BLOCKS_PER_CHUNK == 16);
static_assert(pooled_detail::BlockPool<10000, 8>::BLOCKS_PER_CHUNK == 16);
static_assert(pooled_detail::BlockPool<4, 64>::BLOCK == 64);

template <class T>
void madeReleasedAndMadeAgainKeepTheirState()
{
    const int perChunk = leastPerChunk<T>();
    std::vector<std::pair<std::shared_ptr<T>, int>> live;
    int serial = 0;
    auto makeWave = [&](int count) {
        for (int i = 0; i < count; ++i, ++serial)
            live.emplace_back(makePooled<T>(serial), serial);
    };
    auto releaseEvery = [&](std::size_t step) {
        std::vector<std::pair<std::shared_ptr<T>, int>> kept;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (i % step != 0)
                kept.push_back(std::move(live[i]));
        }
        live.swap(kept);
    };

    // Over three chunks, then a third released and made again.
    makeWave(3 * perChunk + 5);
    releaseEvery(3);
    std::set<const void*> released;
    {
        // Blocks released are handed out again before any new chunk: the
        // next objects land where the last ones released were.
        std::vector<std::shared_ptr<T>> probe;
        std::vector<const void*> freed;
        for (int i = 0; i < 8; ++i) {
            probe.push_back(makePooled<T>(-1));
            freed.push_back(probe.back().get());
        }
        probe.clear();
        std::vector<std::shared_ptr<T>> again;
        for (int i = 0; i < 8; ++i) {
            again.push_back(makePooled<T>(-2));
            released.insert(again.back().get());
        }
        EXPECT_EQ(released, std::set<const void*>(freed.begin(), freed.end()));
    }
    makeWave(perChunk);
    releaseEvery(2);
    makeWave(2 * perChunk);

    std::set<const void*> addresses;
    for (const auto& [object, expected] : live) {
        ASSERT_TRUE(object->intact(expected)) << expected;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object.get()) % alignof(T), 0u) << expected;
        addresses.insert(object.get());
    }
    EXPECT_EQ(addresses.size(), live.size()) << "a block handed out twice";
}

TEST(Pooled, SmallObjectsOverManyChunksKeepTheirState)
{
    madeReleasedAndMadeAgainKeepTheirState<Payload<8>>();
}

TEST(Pooled, MiddlingObjectsOverManyChunksKeepTheirState)
{
    madeReleasedAndMadeAgainKeepTheirState<Payload<600>>();
}

TEST(Pooled, LargeObjectsTakeChunksOfSixteenAndKeepTheirState)
{
    static_assert(leastPerChunk<Payload<5000>>() == 16);
    madeReleasedAndMadeAgainKeepTheirState<Payload<5000>>();
}

TEST(Pooled, OverAlignedObjectsKeepTheirAlignment)
{
    madeReleasedAndMadeAgainKeepTheirState<Aligned>();
}

} // namespace
