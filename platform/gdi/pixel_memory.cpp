// Pixel memory for surfaces. A clock tick draws in about 1.5 MB of bitmaps 20 ms after the last,
// when the processor's address translations for them are gone; in 4 KB pages that is hundreds
// of page walks a tick, each of two levels in a virtual machine. Buffers of 16 KB or
// more are therefore carved from 2 MB blocks, aligned and advised for huge pages, so that a few
// translations cover them all; smaller ones come from the heap. A buffer larger than a block
// gets a mapping of its own. A block goes back to the system with its last buffer. Where the
// kernel has no transparent huge pages the blocks are ordinary memory. In a sanitizer build
// the free space of a block and a zone after each buffer are poisoned, so that an overrun is
// still reported as it is on the heap.
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "platform/gdi.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>
#define ORVALE_PIXEL_BLOCKS 1
#endif

namespace gdi {
namespace {

#ifdef ORVALE_PIXEL_BLOCKS
constexpr size_t kSmallest = 16 * 1024;  // below this a buffer is cheaper on the heap
constexpr size_t kBlock = 2 * 1024 * 1024;
constexpr size_t kGranule = 64;  // every buffer starts on a cache line
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kRedZone = kGranule;
#else
constexpr size_t kRedZone = 0;
#endif

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// An anonymous mapping of `bytes` (a whole number of pages) starting on a block boundary.
char* MapAligned(size_t bytes) {
    const size_t padded = bytes + kBlock;
    void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    char* const start = static_cast<char*>(raw);
    char* const aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(start), kBlock));
    if (aligned > start) munmap(start, size_t(aligned - start));
    munmap(aligned + bytes, size_t(start + padded - (aligned + bytes)));
    madvise(aligned, bytes, MADV_HUGEPAGE);  // advice only: without it the pages are small
    return aligned;
}

struct Span {
    size_t offset;
    size_t size;
};

// One block and its free spans, sorted by offset and never adjacent.
struct Block {
    char* base;
    std::vector<Span> free;

    void* Take(size_t bytes) {
        auto span = std::find_if(free.begin(), free.end(), [&](const Span& s) { return s.size >= bytes; });
        if (span == free.end()) return nullptr;
        char* const p = base + span->offset;
        ASAN_UNPOISON_MEMORY_REGION(p, bytes - kRedZone);
        span->offset += bytes;
        span->size -= bytes;
        if (span->size == 0) free.erase(span);
        return p;
    }

    void Give(size_t offset, size_t bytes) {
        ASAN_POISON_MEMORY_REGION(base + offset, bytes);
        auto next = std::lower_bound(free.begin(), free.end(), offset, [](const Span& s, size_t o) { return s.offset < o; });
        if (next != free.begin() && std::prev(next)->offset + std::prev(next)->size == offset) {
            --next;
            next->size += bytes;
        } else {
            next = free.insert(next, Span{offset, bytes});
        }
        auto after = std::next(next);
        if (after != free.end() && next->offset + next->size == after->offset) {
            next->size += after->size;
            free.erase(after);
        }
    }

    bool Empty() const { return free.size() == 1 && free.front().size == kBlock; }
};

struct Blocks {
    std::mutex lock;
    std::vector<Block> blocks;
};

Blocks& Pool() {
    static Blocks* pool = new Blocks;  // outlives every static surface
    return *pool;
}

void* TakeFromBlocks(size_t bytes) {
    Blocks& pool = Pool();
    const std::lock_guard<std::mutex> held(pool.lock);
    for (Block& block : pool.blocks)
        if (void* p = block.Take(bytes)) return p;
    char* const base = MapAligned(kBlock);
    ASAN_POISON_MEMORY_REGION(base, kBlock);
    pool.blocks.push_back(Block{base, {Span{0, kBlock}}});
    return pool.blocks.back().Take(bytes);
}

void GiveToBlocks(void* p, size_t bytes) {
    Blocks& pool = Pool();
    const std::lock_guard<std::mutex> held(pool.lock);
    char* const at = static_cast<char*>(p);
    auto block = std::find_if(pool.blocks.begin(), pool.blocks.end(),
                              [&](const Block& b) { return at >= b.base && at < b.base + kBlock; });
    if (block == pool.blocks.end()) std::abort();  // not ours: freeing it would corrupt memory
    block->Give(size_t(at - block->base), bytes);
    if (block->Empty()) {
        ASAN_UNPOISON_MEMORY_REGION(block->base, kBlock);  // the next mapping there starts clean
        munmap(block->base, kBlock);
        pool.blocks.erase(block);
    }
}

size_t MappingSize(size_t bytes) { return RoundUp(bytes, size_t(sysconf(_SC_PAGESIZE))); }
// What a buffer takes of a block, or more than a block for one that needs its own mapping.
size_t Carved(size_t bytes) { return RoundUp(bytes, kGranule) + kRedZone; }
#endif

}  // namespace

void* AllocatePixelMemory(size_t bytes) {
#ifdef ORVALE_PIXEL_BLOCKS
    if (bytes >= kSmallest && Carved(bytes) > kBlock) {
        char* const p = MapAligned(MappingSize(bytes));
        ASAN_POISON_MEMORY_REGION(p + bytes, MappingSize(bytes) - bytes);
        return p;
    }
    if (bytes >= kSmallest) return TakeFromBlocks(Carved(bytes));
#endif
    return ::operator new(bytes);
}

void FreePixelMemory(void* p, [[maybe_unused]] size_t bytes) noexcept {
    if (!p) return;
#ifdef ORVALE_PIXEL_BLOCKS
    if (bytes >= kSmallest && Carved(bytes) > kBlock) {
        ASAN_UNPOISON_MEMORY_REGION(p, MappingSize(bytes));
        munmap(p, MappingSize(bytes));
        return;
    }
    if (bytes >= kSmallest) return GiveToBlocks(p, Carved(bytes));
#endif
    ::operator delete(p);
}

size_t PixelMemoryBlocks() {
#ifdef ORVALE_PIXEL_BLOCKS
    Blocks& pool = Pool();
    const std::lock_guard<std::mutex> held(pool.lock);
    return pool.blocks.size();
#else
    return 0;
#endif
}

}  // namespace gdi
