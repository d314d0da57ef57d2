#pragma once
// Scales its object to the screen size in pixels once at start, for backgrounds drawn in pixel units.

#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Game
{
class ScreenSizeFitter : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ScreenSizeFitter, ZorvaEngine::MonoBehaviour)

public:
    // Local scale (width, height, 0), read from the screen on every call.
    void Start();
};
} // namespace Game
