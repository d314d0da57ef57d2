#pragma once
// ZorvaEngine.GridLayout: the grid module's script side, one method without a body and no engine call.

#include "ScriptAPI/Core/Component.h"

namespace ZorvaEngine
{
constexpr const char* kGridModuleImage = "ZorvaEngine.GridModule.dll";

class GridLayout : public Behaviour
{
    TARVIK_CLASS(GridLayout, Behaviour)

public:
    GridLayout() = default;

    void DoNothing() {}
};
} // namespace ZorvaEngine
