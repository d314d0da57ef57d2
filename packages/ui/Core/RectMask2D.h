#pragma once
// ZorvaEngine.UI.RectMask2D as the clipping of the canvas update uses it: the mask's rectangle in the space of
// its canvas (in its own space when no canvas is above).

#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/Rect.h"

namespace ZorvaEngine::UI
{
class RectMask2D : public UIBehaviour
{
    TARVIK_CLASS(RectMask2D, UIBehaviour)

public:
    RectMask2D() = default;

    Rect get_canvasRect();
};
} // namespace ZorvaEngine::UI
