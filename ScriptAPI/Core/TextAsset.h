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
    // The content decoded as UTF-8; ToString gives the same.
    Tarvik::String* get_text();
    Tarvik::String* ToString() override;
};
} // namespace ZorvaEngine
