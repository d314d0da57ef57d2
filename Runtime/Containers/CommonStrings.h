#pragma once
// The common string block: type and field names that cost no memory when used as object names and
// that type trees refer to by offset.

#include <cstddef>

constexpr size_t kCommonStringBufferSize = 1153;
extern const char kCommonStringBuffer[kCommonStringBufferSize];

// Offsets of a few names the engine refers to directly.
constexpr size_t kCommonStringTransform = 884;
constexpr size_t kCommonStringGameObject = 172;
constexpr size_t kCommonStringName = 427; // "m_Name"
constexpr size_t kCommonStringEmpty = 1152;

inline const char* GetCommonStringEmpty()
{
    return kCommonStringBuffer + kCommonStringEmpty;
}

// True when text points into the block.
inline bool IsCommonString(const char* text)
{
    return text >= kCommonStringBuffer && text < kCommonStringBuffer + kCommonStringBufferSize;
}
