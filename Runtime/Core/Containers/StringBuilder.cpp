/*
 * Collects text in a list of chunks and joins them into one string at the end. Append copies
 * straight into the last chunk when the bytes fit and otherwise walks through spans from
 * GetWritableSpan, which adds a chunk once the last is full. m_Total sums the used bytes of the
 * chunks before the last, whose own count may still grow, so the length is that sum plus the last
 * count. Capacity 0 marks memory that belongs to someone else, which the destructor leaves alone.
 */
#include "Runtime/Core/Containers/StringBuilder.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

// A size of 0 becomes 1, because a chunk of capacity 0 would count as foreign memory and give
// Append no room to progress.
ChunkedStringBuilder::ChunkedStringBuilder(size_t chunkSize, MemLabelId label)
    : m_Total(0), m_ChunkSize(chunkSize != 0 ? chunkSize : 1), m_Chunks(label)
{
}

ChunkedStringBuilder::~ChunkedStringBuilder()
{
    for (const Chunk& chunk : m_Chunks)
    {
        if (chunk.capacity != 0)
            FreeWithLabel(chunk.data, m_Chunks.get_memory_label());
    }
}

void ChunkedStringBuilder::AddChunk(char* data, size_t used, size_t capacity)
{
    if (!m_Chunks.empty())
        m_Total += m_Chunks.back().used;
    m_Chunks.push_back(Chunk{data, used, capacity});
}

void ChunkedStringBuilder::GetWritableSpan(char*& position, char*& spanEnd, bool moreRoom)
{
    if (!m_Chunks.empty())
    {
        Chunk& last = m_Chunks.back();
        // The count must be stored before AddChunk below folds it into m_Total.
        if (position != nullptr)
            last.used = static_cast<uint64_t>(position - last.data);
        if (!moreRoom || (last.used != last.capacity && last.capacity != 0))
        {
            position = last.data + last.used;
            spanEnd = last.data + last.capacity;
            return;
        }
    }
    char* data = static_cast<char*>(ZORVA_MALLOC_ALIGNED(m_Chunks.get_memory_label(), m_ChunkSize, 16));
    AddChunk(data, 0, m_ChunkSize);
    position = data;
    spanEnd = data + m_ChunkSize;
}

ChunkedStringBuilder& ChunkedStringBuilder::Append(const char* bytes, size_t length)
{
    if (length == 0)
        return *this;
    // Most appends fit the last chunk: copy and record the position without the span steps.
    if (!m_Chunks.empty())
    {
        Chunk& last = m_Chunks.back();
        if (last.capacity != 0 && last.capacity - last.used >= length)
        {
            std::memcpy(last.data + last.used, bytes, length);
            last.used += length;
            return *this;
        }
    }
    char* position = nullptr;
    char* spanEnd = nullptr;
    GetWritableSpan(position, spanEnd, true);
    for (;;)
    {
        const size_t room = static_cast<size_t>(spanEnd - position);
        const size_t count = length < room ? length : room;
        std::memcpy(position, bytes, count);
        position += count;
        bytes += count;
        length -= count;
        // Leaving before asking for another span keeps an exact fill from adding an empty chunk.
        if (length == 0)
            break;
        GetWritableSpan(position, spanEnd, true);
    }
    // Records the final position as the last chunk's used count; without it GetLength would miss
    // the bytes just copied.
    GetWritableSpan(position, spanEnd, false);
    return *this;
}

ChunkedStringBuilder& ChunkedStringBuilder::Append(const char* text)
{
    return text != nullptr ? Append(text, std::strlen(text)) : *this;
}

size_t ChunkedStringBuilder::GetLength() const
{
    return static_cast<size_t>(m_Total + (m_Chunks.empty() ? 0 : m_Chunks.back().used));
}

core::string ChunkedStringBuilder::ToString() const
{
    core::string result(m_Chunks.get_memory_label());
    result.resize(GetLength(), false);
    char* out = result.data_mutable();
    for (const Chunk& chunk : m_Chunks)
    {
        std::memcpy(out, chunk.data, chunk.used);
        out += chunk.used;
    }
    return result;
}
