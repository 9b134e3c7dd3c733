// The pooled storage of the objects a bulk cancel makes by the thousand:
// room made beforehand is what those objects then take.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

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
    // 256 blocks a chunk: four chunks for a thousand.
    EXPECT_EQ(pooledChunksMade(), chunks + 4);
    EXPECT_EQ(made.back()->value, 999);
}

} // namespace
