#pragma once
// ZorvaEngine.Transform: a game object's position, rotation and scale, and its place in the hierarchy.

#include "ScriptAPI/Core/Component.h"

namespace ZorvaEngine
{
class Transform : public Component
{
    TARVIK_CLASS(Transform, Component)
};
} // namespace ZorvaEngine
