// Storage for the objects the field makes by the thousand in a frame
// (bullets and lasers, cancel sparkles, graze sparks, cancel items): their
// blocks come from a free list per block size instead of the general heap,
// so a bulk cancel costs a few pointer moves per object. Blocks are kept for
// the whole run and reused; the game thread alone makes and releases these
// objects.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ORVALE_POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define ORVALE_POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define ORVALE_POOL_POISON(address, size) ((void)(address), (void)(size))
#define ORVALE_POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace pooled_detail {

// Chunks taken from the heap so far, by every pool together.
inline constinit std::size_t chunksMade = 0;

// The blocks of one size and alignment. Nothing here has a destructor: a
// pooled object released during the program's exit still finds its pool.
template <std::size_t Size, std::size_t Align>
class BlockPool {
public:
    static constexpr std::size_t ALIGN = Align < alignof(void*) ? alignof(void*) : Align;
    static constexpr std::size_t LEAST = Size < sizeof(void*) ? sizeof(void*) : Size;
    static constexpr std::size_t BLOCK = (LEAST + ALIGN - 1) / ALIGN * ALIGN;
    // A chunk holds about 32 KiB of blocks, and never fewer than 16: a
    // large bullet class does not take megabytes at its first shot, and a
    // small sparkle does not go back to the heap every few dozen.
    static constexpr std::size_t CHUNK_BYTES = 32 * 1024;
    static constexpr std::size_t LEAST_BLOCKS_PER_CHUNK = 16;
    static constexpr std::size_t BLOCKS_PER_CHUNK =
        CHUNK_BYTES / BLOCK < LEAST_BLOCKS_PER_CHUNK ? LEAST_BLOCKS_PER_CHUNK : CHUNK_BYTES / BLOCK;

    static void* take()
    {
        if (!free_)
            grow();
        FreeBlock* block = free_;
        free_ = block->next;
        // The next block is asked for soon, often in the same loop: start
        // bringing it in now, for writing.
        if (free_) {
            for (std::size_t line = 0; line < BLOCK; line += 64)
                __builtin_prefetch(reinterpret_cast<const std::byte*>(free_) + line, 1, 3);
        }
        ORVALE_POOL_UNPOISON(block, BLOCK);
        return block;
    }

    static void give(void* address)
    {
        auto* block = static_cast<FreeBlock*>(address);
        block->next = free_;
        free_ = block;
        // A use after release trips the address sanitizer as on the heap;
        // only the link stays readable.
        ORVALE_POOL_POISON(reinterpret_cast<std::byte*>(block) + sizeof(FreeBlock), BLOCK - sizeof(FreeBlock));
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    // Starts every chunk, so that the chunks stay reachable from chunks_.
    struct alignas(ALIGN) ChunkHeader {
        ChunkHeader* next;
    };

    static void grow()
    {
        void* memory = ::operator new(sizeof(ChunkHeader) + BLOCK * BLOCKS_PER_CHUNK, std::align_val_t{ALIGN});
        auto* chunk = ::new (memory) ChunkHeader{chunks_};
        chunks_ = chunk;
        ++chunksMade;
        std::byte* first = reinterpret_cast<std::byte*>(chunk) + sizeof(ChunkHeader);
        // Handed out from the start of the chunk onwards.
        for (std::size_t i = BLOCKS_PER_CHUNK; i-- > 0;)
            give(::new (first + i * BLOCK) FreeBlock{nullptr});
    }

    static inline constinit FreeBlock* free_ = nullptr;
    static inline constinit ChunkHeader* chunks_ = nullptr;
};

} // namespace pooled_detail

// An allocator over those pools; only single objects are pooled.
template <class T>
class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() = default;
    template <class U>
    explicit PoolAllocator(const PoolAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n != 1)
            return std::allocator<T>().allocate(n);
        return static_cast<T*>(Pool::take());
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n != 1)
            std::allocator<T>().deallocate(p, n);
        else
            Pool::give(p);
    }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept
    {
        return true;
    }

private:
    using Pool = pooled_detail::BlockPool<sizeof(T), alignof(T)>;
};

// make_shared for an object made in numbers: the object and its count live
// in one pooled block.
template <class T, class... Args>
std::shared_ptr<T> makePooled(Args&&... args)
{
    return std::allocate_shared<T>(PoolAllocator<T>(), std::forward<Args>(args)...);
}

// Makes sure that the next `count` objects of type T made by makePooled
// take no memory from the system: a bulk cancel that makes thousands of
// them in one frame then finds every block already there, its pages already
// touched, instead of faulting in fresh ones mid-frame. Call it where a
// pause does not matter (when the game starts). Objects of one size and
// alignment share their blocks, so a stand-in of T's size and alignment is
// made and released in T's place: no T is made.
template <class T>
void reservePooled(std::size_t count)
{
    struct alignas(T) StandIn {
        std::byte bytes[sizeof(T)];
    };
    std::vector<std::shared_ptr<StandIn>> held(count);
    for (auto& block : held)
        block = makePooled<StandIn>();
}

// The number of chunks the pools have taken from the heap so far.
inline std::size_t pooledChunksMade()
{
    return pooled_detail::chunksMade;
}
