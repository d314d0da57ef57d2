#pragma once
// ZorvaEngine.GUIElement and ZorvaEngine.GUILayer: the legacy screen-space GUI elements and the camera
// component that draws them and tells which one lies under a screen point.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace ZorvaEngine
{
class GUIElement : public Behaviour
{
    TARVIK_CLASS(GUIElement, Behaviour)

public:
    GUIElement() = default;
};

class GUILayer final : public Behaviour
{
    TARVIK_CLASS(GUILayer, Behaviour)

public:
    GUILayer() = default;

    // The element under the point with the greatest z, null outside the camera's viewport.
    GUIElement* HitTest(Vector3 screenPosition) { return HitTest(Vector2(screenPosition.x, screenPosition.y)); }
    GUIElement* HitTest(Vector2 screenPosition);
};
} // namespace ZorvaEngine
