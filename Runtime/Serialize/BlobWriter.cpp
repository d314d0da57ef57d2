/*
 * Lays structures out in one byte array with the help of a stack of open blocks. Push adds a
 * zeroed block at the array's end, fields land at the top block's cursor, and Pop returns to the
 * enclosing block, whose cursor stands where it was left. WriteOffsetPtr stores the distance to a
 * target before that target exists, so the target's block has to be pushed next.
 */
#include "Runtime/Serialize/BlobWriter.h"

#include "Runtime/Utilities/LogAssert.h"

BlobWriter::BlobWriter(dynamic_array<uint8_t>& output, uint32_t flags, int targetPlatform)
    : m_FlagWord(flags), m_Output(output), m_TargetPlatform(targetPlatform),
      m_WideOffsets(targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25 || targetPlatform == -2),
      m_Blocks(kMemSerialization)
{
    (void)m_FlagWord;
    m_Blocks.reserve(16);
}

void BlobWriter::Push(size_t size, size_t alignment)
{
    const size_t start = RoundUp(m_Output.size(), alignment);
    m_Blocks.push_back(Block{start, 0});
    m_Output.resize_initialized(start + size, 0);
    // Structures nested by value now go inline into this block, until WriteOffsetPtr announces a
    // target and sets the flag again.
    m_OpenOwnBlock = false;
}

void BlobWriter::Pop()
{
    if (!m_Blocks.empty())
        m_Blocks.pop_back();
}

void BlobWriter::Seek(size_t cursor)
{
    if (!m_Blocks.empty())
        m_Blocks.back().cursor = cursor;
}

void BlobWriter::AlignCursor(size_t alignment)
{
    if (!m_Blocks.empty())
        m_Blocks.back().cursor = RoundUp((size_t)m_Blocks.back().cursor, alignment);
}

void BlobWriter::WriteBytes(const void* bytes, size_t size)
{
    if (m_Blocks.empty())
    {
        AssertMsg(false, "BlobWriter: a field written outside any block");
        return;
    }
    Block& block = m_Blocks.back();
    const size_t at = static_cast<size_t>(block.start + block.cursor);
    // The block was sized by its structure; a field past it is a transfer function out of step with it.
    if (at + size > m_Output.size())
        m_Output.resize_initialized(at + size, 0);
    std::memcpy(m_Output.data() + at, bytes, size);
    block.cursor += size;
}

void BlobWriter::WriteOffsetPtr(bool hasTarget, BlobOffsetPtrRecord* record, size_t alignment)
{
    m_OpenOwnBlock = hasTarget;
    AlignCursor(8);
    // This is the place the following Push will choose, provided it uses the same alignment and
    // nothing is appended in between. With 24 bytes in the array, a field at 8 and alignment 16,
    // the target is 32 and the stored value 24; 0 stands for null.
    const size_t target = RoundUp(m_Output.size(), alignment);
    const size_t field = m_Blocks.empty() ? 0 : static_cast<size_t>(m_Blocks.back().start + m_Blocks.back().cursor);
    const int64_t value = hasTarget ? static_cast<int64_t>(target) - static_cast<int64_t>(field) : 0;
    if (m_WideOffsets)
        WriteBytes(&value, 8);
    else
    {
        const int32_t narrow = static_cast<int32_t>(value);
        WriteBytes(&narrow, 4);
        AlignCursor(8);
    }
    if (record != nullptr)
        *record = hasTarget ? BlobOffsetPtrRecord{field, target, m_Output.size()} : BlobOffsetPtrRecord{};
}

void BlobWriter::ReduceCopy(const BlobOffsetPtrRecord& record, size_t alignment)
{
    if (!m_Deduplicate || record.target == BlobOffsetPtrRecord::kNone || record.target == 0 ||
        record.target > m_Output.size())
        return;
    // The length runs to the array's end, so blocks opened while the target was written are
    // compared too. Call this before anything else is appended.
    const size_t length = m_Output.size() - record.target;
    const size_t step = alignment > 0 ? alignment : 1;
    // A candidate must lie wholly in what stays: one overlapping the dropped copy would lose its tail.
    for (size_t candidate = 0; candidate + length <= record.length; candidate += step)
    {
        if (std::memcmp(m_Output.data() + candidate, m_Output.data() + record.target, length) != 0)
            continue;
        const int64_t value = static_cast<int64_t>(candidate) - static_cast<int64_t>(record.field);
        if (m_WideOffsets)
            std::memcpy(m_Output.data() + record.field, &value, 8);
        else
        {
            const int32_t narrow = static_cast<int32_t>(value);
            std::memcpy(m_Output.data() + record.field, &narrow, 4);
        }
        // Cuts back to the length before the target, padding included: a target at 48 placed after
        // 40 bytes leaves 40.
        m_Output.resize_uninitialized(record.length);
        return;
    }
}
