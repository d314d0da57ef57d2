#pragma once
// ZorvaEngine.TextAsset: a text or raw-bytes asset; its content lives in the native asset.

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace ZorvaEngine
{
class TextAsset : public Object
{
    TARVIK_CLASS(TextAsset, Object)

public:
    // A copy of the content, NUL bytes included.
    Tarvik::Array<uint8_t>* get_bytes();
};
} // namespace ZorvaEngine
