/*
 * Pools kBytes buffers aligned to the huge-page size, with one mutex guarding the kept list. take
 * reuses the last kept buffer, or else allocates a fresh one and advises huge pages. give keeps a
 * buffer while the pool is under kKeptBytes, or else frees it. releaseKept empties the list under
 * the lock and frees the buffers after releasing it.
 */
#include "ChunkedVector.h"

#include <mutex>
#include <new>

namespace rw::ChunkPool {

namespace {
std::mutex &lock() {
    static std::mutex m;
    return m;
}
// The kept buffers, freed at exit with the list that holds them.
struct Kept {
    std::vector<void *> chunks;
    ~Kept() {
        for (void *chunk : chunks)
            ::operator delete(chunk, std::align_val_t(kHugePageSize));
    }
};

std::vector<void *> &kept() {
    static Kept kept;
    return kept.chunks;
}
} // namespace

void *take() {
    {
        const std::lock_guard<std::mutex> guard(lock());
        if (!kept().empty()) {
            void *chunk = kept().back();
            kept().pop_back();
            return chunk;
        }
    }
    // The fresh allocation happens outside the lock, so other threads can take and give meanwhile.
    void *chunk = ::operator new(kBytes, std::align_val_t(kHugePageSize));
    adviseHugePages(chunk, kBytes);
    return chunk;
}

void give(void *chunk) {
    {
        const std::lock_guard<std::mutex> guard(lock());
        // With kKeptBytes at 256 MiB, a buffer is kept while those already kept total less than
        // that.
        if (kept().size() * kBytes < kKeptBytes) {
            kept().push_back(chunk);
            return;
        }
    }
    ::operator delete(chunk, std::align_val_t(kHugePageSize));
}

void releaseKept() {
    std::vector<void *> chunks;
    {
        const std::lock_guard<std::mutex> guard(lock());
        // Swapping the list out lets the frees run without holding the lock; each delete passes
        // the same alignment that new used.
        chunks.swap(kept());
    }
    for (void *chunk : chunks)
        ::operator delete(chunk, std::align_val_t(kHugePageSize));
}

} // namespace rw::ChunkPool
