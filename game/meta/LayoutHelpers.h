#pragma once
// Small layout helpers of the screens and board views.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include "ScriptAPI/Core/Vector3.h"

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
    // World points of the main camera, computed when asked: the horizontal middle 5 % above the bottom edge,
    // and 10 % from the left, 80 % up. Without a main camera, a null-reference error.
    static ZorvaEngine::Vector3 BottomCentreWorldPoint();
    static ZorvaEngine::Vector3 UpperLeftWorldPoint();
};
} // namespace Game
