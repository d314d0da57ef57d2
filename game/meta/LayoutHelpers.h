#pragma once
// Small layout helpers of the screens and board views.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine
{
class RectTransform;
}

namespace Game
{
class LayoutHelpers final : public Tarvik::Object
{
    TARVIK_CLASS(LayoutHelpers, Tarvik::Object)

public:
    // The source's anchors, pivot, local scale and anchored position, in that order, onto the target; the
    // target keeps its size.
    static void CopyRectLayout(ZorvaEngine::RectTransform* target, ZorvaEngine::RectTransform* source);
};
} // namespace Game
