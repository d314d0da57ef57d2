#pragma once
// The script-side component classes: ZorvaEngine.Component and its switchable ZorvaEngine.Behaviour, the
// base of ZorvaEngine.MonoBehaviour (MonoBehaviour.h). Their native peers hold the state.

#include "ScriptAPI/Core/Object.h"

namespace ZorvaEngine
{
class Component : public Object
{
    TARVIK_CLASS(Component, Object)
};

class Behaviour : public Component
{
    TARVIK_CLASS(Behaviour, Component)
};
} // namespace ZorvaEngine
