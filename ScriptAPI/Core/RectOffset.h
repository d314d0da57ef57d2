#pragma once
// ZorvaEngine.RectOffset: four integer margins (left, right, top, bottom) in a native block. The object owns
// its block (made by the parameterless and the four-value constructor) and frees it in Destroy or its
// finalizer, or views a GUI style's block and then never frees it: the style owns the block, and the
// reference in m_SourceStyle keeps the style alive while the offset is reachable.

#include "ScriptAPI/Core/Rect.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class RectOffset final : public Tarvik::Object
{
    TARVIK_CLASS(RectOffset, Tarvik::Object)

public:
    RectOffset();
    // A view of a style's block: nothing is allocated.
    RectOffset(Tarvik::Object* sourceStyle, void* source);
    RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom);

    // Frees an owned block; the base finalizer runs in every case, before an exception of Destroy goes on.
    void Finalize() override;
    // Frees an owned block and clears the address; a second call does nothing, nor does a call on a style's view.
    void Destroy();
    Tarvik::String* ToString() override;

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    int32_t get_horizontal();
    int32_t get_vertical();
    // The rectangle shrunk by the margins (negative sizes are kept).
    Rect Remove(Rect rect);

    void* m_OffsetPtr = nullptr;
    Tarvik::Object* m_SourceStyle = nullptr;
};
} // namespace ZorvaEngine
