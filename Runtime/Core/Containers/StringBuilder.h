#pragma once
// ChunkedStringBuilder collects text of any length without ever moving what was already written:
// bytes go into fixed-size chunks and ToString makes the one final copy. The chunk array, every
// chunk and the resulting string use the builder's memory label.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ChunkedStringBuilder
{
public:
    ChunkedStringBuilder(size_t chunkSize, MemLabelId label);
    ~ChunkedStringBuilder();
    ChunkedStringBuilder(const ChunkedStringBuilder&) = delete;
    ChunkedStringBuilder& operator=(const ChunkedStringBuilder&) = delete;

    ChunkedStringBuilder& Append(const char* bytes, size_t length);
    ChunkedStringBuilder& Append(const char* text);
    ChunkedStringBuilder& Append(const core::string& text) { return Append(text.data(), text.size()); }

    core::string ToString() const;
    size_t GetLength() const;
    size_t GetChunkCount() const { return m_Chunks.size(); }

    // Hands out the span to write into. `position` (in) is where the caller stopped writing in the
    // current span, or null at the first call; on return `position` and `spanEnd` bound the next
    // span. Without moreRoom it only records the position.
    void GetWritableSpan(char*& position, char*& spanEnd, bool moreRoom);
    void AddChunk(char* data, size_t used, size_t capacity);

private:
    struct Chunk
    {
        char* data;
        uint64_t used;
        uint64_t capacity;
    };

    uint64_t m_Total;
    uint64_t m_ChunkSize;
    dynamic_array<Chunk> m_Chunks;
};
