/*
 * Manages a single pointer that is null, points into the common string block, or points at the
 * text of a counted heap copy. The pointer alone tells the three apart, and the reference helpers
 * do nothing for the first two. New text goes through MakeValue, which returns a value already
 * holding the caller's reference. Separately assigned uncommon texts get separate copies, so
 * equality has to fall back on comparing characters.
 */
#include "Runtime/Containers/ConstantString.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Containers/CommonStrings.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{
// A heap copy: the count and the label sit in the 8 bytes before the text.
struct HeapHeader
{
    std::atomic<int32_t> refCount;
    MemLabelIdentifier label;
};
static_assert(sizeof(HeapHeader) == 8, "the text starts 8 bytes into its block");

// Valid for heap copies alone; in front of a common string there is no header.
inline HeapHeader* HeaderOf(const char* text)
{
    return reinterpret_cast<HeapHeader*>(const_cast<char*>(text) - sizeof(HeapHeader));
}

inline bool IsHeapCopy(const char* text)
{
    return text != nullptr && !IsCommonString(text);
}

inline void AddReference(const char* text)
{
    // Relaxed order is enough, since the caller already holds a reference that keeps the copy
    // alive.
    if (IsHeapCopy(text))
        HeaderOf(text)->refCount.fetch_add(1, std::memory_order_relaxed);
}

void DropReference(const char* text)
{
    if (!IsHeapCopy(text))
        return;
    HeapHeader* header = HeaderOf(text);
    // fetch_sub returns the old count, so 1 means this was the last reference. Acquire-release
    // order makes other threads' earlier use of the text happen before the free.
    if (header->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Copy the label out first, because it lives in the block about to be freed.
        const MemLabelId label(header->label);
        header->~HeapHeader();
        FreeWithLabel(header, label);
    }
}

// The common copy of the text, or a new heap copy holding one reference.
const char* MakeValue(const char* text, size_t length, MemLabelId label)
{
    if (const char* common = CommonStringTable::Get().Find(text, length))
        return common;
    // Header, text and terminator share one block: "Player Ship" takes 8 + 11 + 1 = 20 bytes.
    char* block = static_cast<char*>(ZORVA_MALLOC_ALIGNED(label, sizeof(HeapHeader) + length + 1, 16));
    HeapHeader* header = new (block) HeapHeader;
    header->refCount.store(1, std::memory_order_relaxed);
    header->label = label.identifier;
    char* copy = block + sizeof(HeapHeader);
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}
} // namespace

ConstantString::ConstantString() : m_Buffer(GetCommonStringEmpty()) {}

ConstantString::ConstantString(const char* text, MemLabelId label) : m_Buffer(nullptr)
{
    assign(text, label);
}

ConstantString::ConstantString(const ConstantString& other) : m_Buffer(other.m_Buffer)
{
    AddReference(m_Buffer);
}

ConstantString::ConstantString(ConstantString&& other) noexcept : m_Buffer(other.m_Buffer)
{
    other.m_Buffer = GetCommonStringEmpty();
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    // Take the new reference before dropping the old one: assigning a value its own text keeps it.
    AddReference(other.m_Buffer);
    DropReference(m_Buffer);
    m_Buffer = other.m_Buffer;
    return *this;
}

ConstantString& ConstantString::operator=(ConstantString&& other) noexcept
{
    // Moving a value onto itself must do nothing, or it would drop its own text and end up empty.
    if (this != &other)
    {
        DropReference(m_Buffer);
        m_Buffer = other.m_Buffer;
        other.m_Buffer = GetCommonStringEmpty();
    }
    return *this;
}

void ConstantString::assign(const char* text, MemLabelId label)
{
    if (text == nullptr)
    {
        Release();
        return;
    }
    assign(text, std::strlen(text), label);
}

void ConstantString::assign(const char* text, size_t length, MemLabelId label)
{
    // Being given its whole own text changes nothing; a shorter length falls through and makes a
    // new value.
    if (text == m_Buffer && m_Buffer != nullptr && std::strlen(m_Buffer) == length)
        return;
    // The text may lie inside this value's own copy: take the new value before releasing the old.
    const char* value = MakeValue(text, length, label);
    DropReference(m_Buffer);
    m_Buffer = value;
}

void ConstantString::Release()
{
    DropReference(m_Buffer);
    m_Buffer = nullptr;
}

void ConstantString::Reset()
{
    DropReference(m_Buffer);
    m_Buffer = GetCommonStringEmpty();
}

bool ConstantString::IsCommon() const
{
    return IsCommonString(m_Buffer);
}

int ConstantString::GetRefCount() const
{
    return IsHeapCopy(m_Buffer) ? HeaderOf(m_Buffer)->refCount.load(std::memory_order_relaxed) : 0;
}

bool ConstantString::operator==(const char* text) const
{
    // A null argument counts as empty text, so it equals both a released and a reset value.
    return std::strcmp(c_str(), text != nullptr ? text : "") == 0;
}

bool ConstantString::operator==(const ConstantString& other) const
{
    return m_Buffer == other.m_Buffer || std::strcmp(c_str(), other.c_str()) == 0;
}
