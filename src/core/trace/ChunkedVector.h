#pragma once

#include "core/memory/HugePages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rw {

// Buffers of kHugePagesFrom bytes for chunked vectors, kept when a vector lets them go so that the next
// one writes into memory already paged in: on a virtual machine, writing fresh memory costs several
// times the writing itself, and a debugger records a new trace at every change of the pattern. At most
// kKeptBytes are kept; thread-safe.
namespace ChunkPool {
inline constexpr std::size_t kBytes = kHugePagesFrom;
inline constexpr std::size_t kKeptBytes = std::size_t(256) << 20;
void *take();
void give(void *chunk);
// Frees the kept buffers (the debugger closed: no trace is coming soon).
void releaseKept();
} // namespace ChunkPool

// A vector that grows in chunks of a few megabytes and never moves what it holds: a trace of tens of
// millions of steps is written once, without the copies a doubling vector makes, and holds at most one
// chunk more than it uses. The first chunk grows as a vector does, so a short trace stays small.
template <class T>
class ChunkedVector {
public:
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static constexpr std::size_t kChunk = ChunkPool::kBytes / sizeof(T);

    ChunkedVector() = default;
    ChunkedVector(const ChunkedVector &) = delete;
    ChunkedVector &operator=(const ChunkedVector &) = delete;
    ~ChunkedVector() {
        for (T *chunk : m_chunks)
            ChunkPool::give(chunk);
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    void push_back(const T &value) {
        if (m_size < kChunk) {
            m_first.push_back(value);
        } else {
            const std::size_t at = m_size % kChunk;
            if (at == 0)
                m_chunks.push_back(static_cast<T *>(ChunkPool::take()));
            m_chunks.back()[at] = value;
        }
        ++m_size;
    }

    const T &operator[](std::size_t i) const {
        return i < kChunk ? m_first[i] : m_chunks[i / kChunk - 1][i % kChunk];
    }
    T &operator[](std::size_t i) { return i < kChunk ? m_first[i] : m_chunks[i / kChunk - 1][i % kChunk]; }
    T &back() { return (*this)[m_size - 1]; }

    // The first index whose value is greater than value (size() when none); the values must be ascending.
    std::size_t upperBound(const T &value) const {
        std::size_t low = 0;
        std::size_t high = m_size;
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (value < (*this)[mid])
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    }
    // The first index whose value is not less than value.
    std::size_t lowerBound(const T &value) const {
        std::size_t low = 0;
        std::size_t high = m_size;
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if ((*this)[mid] < value)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

    std::size_t bytesUsed() const {
        return m_first.capacity() * sizeof(T) + m_chunks.size() * ChunkPool::kBytes +
               m_chunks.capacity() * sizeof(T *);
    }

private:
    std::vector<T> m_first;
    std::vector<T *> m_chunks;
    std::size_t m_size = 0;
};

} // namespace rw
