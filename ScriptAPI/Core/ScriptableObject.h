#pragma once
// ZorvaEngine.ScriptableObject: the base of script classes whose instances are assets, hosted by a native
// behaviour without a game object.

#include "ScriptAPI/Core/Object.h"

namespace ZorvaEngine
{
class ScriptableObject : public Object
{
    TARVIK_CLASS(ScriptableObject, Object)
};
} // namespace ZorvaEngine
