#pragma once
// ZorvaEngine.Yoga.Native: the release of native layout nodes, and the entries through which the native layout
// asks a script node for its size and baseline. A node without the function asked for raises
// System.InvalidOperationException into the layout.

#include "ScriptAPI/UIElements/LayoutNode.h"

#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine::Yoga
{
class Native final : public Tarvik::Object
{
    TARVIK_CLASS(Native, Tarvik::Object)

public:
    // Nothing for a zero handle.
    static void YGNodeFree(void* nodeHandle);

    // Write their answers at the layout's address: the size as two floats (width, height), the baseline as one.
    static void MeasureEntry(LayoutNode* node, float width, int32_t widthMode, float height, int32_t heightMode,
                             void* result);
    static void BaselineEntry(LayoutNode* node, float width, float height, void* result);

    static LayoutSize MeasureInternal(LayoutNode* node, float width, int32_t widthMode, float height,
                                      int32_t heightMode);
    static float BaselineInternal(LayoutNode* node, float width, float height);
};
} // namespace ZorvaEngine::Yoga
