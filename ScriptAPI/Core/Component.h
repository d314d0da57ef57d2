#pragma once
// The script-side component classes: ZorvaEngine.Component, its switchable ZorvaEngine.Behaviour, and
// ZorvaEngine.MonoBehaviour, the base of every script component. Their native peers hold the state; the
// engine calls a script component's message methods (Awake, Update, ...) through its method cache.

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

class MonoBehaviour : public Behaviour
{
    TARVIK_CLASS(MonoBehaviour, Behaviour)
};
} // namespace ZorvaEngine
