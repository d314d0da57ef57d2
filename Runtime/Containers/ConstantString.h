#pragma once
// Immutable names that are cheap to copy. A common name (one of the common string block) points
// into the static block and costs nothing; any other text is one shared heap copy with an atomic
// reference count, so copies and releases may happen on any thread.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>

class ConstantString
{
public:
    // Holds the empty common string.
    ConstantString();
    ConstantString(const char* text, MemLabelId label);
    ConstantString(const ConstantString& other);
    ConstantString(ConstantString&& other) noexcept;
    ~ConstantString() { Release(); }

    ConstantString& operator=(const ConstantString& other);
    ConstantString& operator=(ConstantString&& other) noexcept;

    void assign(const char* text, MemLabelId label);
    void assign(const char* text, size_t length, MemLabelId label);
    // Drops the text; the value becomes null.
    void Release();
    // Drops the text; the value becomes the empty common string.
    void Reset();

    // Never null: a released value reads as the empty text.
    const char* c_str() const { return m_Buffer != nullptr ? m_Buffer : ""; }
    bool IsNull() const { return m_Buffer == nullptr; }
    bool empty() const { return c_str()[0] == 0; }
    // True when the text lives in the common string block.
    bool IsCommon() const;
    // References to the heap copy, 0 for a common or null value.
    int GetRefCount() const;

    bool operator==(const char* text) const;
    bool operator==(const ConstantString& other) const;

private:
    const char* m_Buffer;
};
