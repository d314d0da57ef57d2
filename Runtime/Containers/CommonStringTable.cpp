/*
 * Indexes the common string block so that a text can be exchanged for the block's own copy. The
 * constructor hashes each string into a bucket, and Find hashes its input the same way and
 * compares within that one bucket. Entries point into the static block, so results stay valid
 * without being freed.
 */
#include "Runtime/Containers/CommonStringTable.h"

#include "Runtime/Containers/CommonStrings.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>

uint32_t HashFNV1a32(const char* bytes, size_t length)
{
    uint32_t hash = 0x811C9DC5u;
    for (size_t i = 0; i < length; ++i)
    {
        // Plain char may be signed; without the cast, bytes above 127 would sign-extend and alter
        // the upper hash bits.
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 16777619u;
    }
    return hash;
}

CommonStringTable::CommonStringTable(MemLabelId label) : m_Label(label)
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.set_memory_label(label);
    const char* end = kCommonStringBuffer + kCommonStringBufferSize;
    // The last string is empty, so its step of 1 goes from offset 1152 to 1153, exactly the end.
    for (const char* text = kCommonStringBuffer; text < end; text += std::strlen(text) + 1)
    {
        const uint32_t hash = HashFNV1a32(text, std::strlen(text));
        m_Buckets[hash % kBucketCount].push_back(Entry{hash, text});
    }
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.shrink_to_fit();
}

const char* CommonStringTable::Find(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    return Find(text, std::strlen(text));
}

const char* CommonStringTable::Find(const char* text, size_t length) const
{
    if (text == nullptr)
        return nullptr;
    // A pointer into the block is its own answer only when it names a whole entry of that length; a
    // shorter view of a block string is looked up like any other text.
    if (IsCommonString(text) && text + length < kCommonStringBuffer + kCommonStringBufferSize && text[length] == 0)
        return text;
    const uint32_t hash = HashFNV1a32(text, length);
    for (const Entry& entry : m_Buckets[hash % kBucketCount])
    {
        // The input may lack a terminator, so its length decides: "Transformer" with length 9
        // finds "Transform".
        if (entry.hash == hash && std::strlen(entry.text) == length && std::memcmp(entry.text, text, length) == 0)
            return entry.text;
    }
    return nullptr;
}

namespace
{
RuntimeStatic<CommonStringTable> s_CommonStringTable(kMemString);
} // namespace

const CommonStringTable& CommonStringTable::Get()
{
    return *s_CommonStringTable;
}
