#pragma once
// ZorvaEngine.ICanvasRaycastFilter: components that may refuse a hit on the graphics below them. The engine's
// canvas group is one too; the hit test asks it by its own class, as engine classes implement no package
// interface.

#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Vector2.h"

namespace ZorvaEngine::UI
{
class ICanvasRaycastFilter
{
    TARVIK_INTERFACE(ICanvasRaycastFilter)

public:
    virtual bool IsRaycastLocationValid(Vector2 sp, Camera* eventCamera) = 0;

protected:
    ~ICanvasRaycastFilter() = default;
};
} // namespace ZorvaEngine::UI
