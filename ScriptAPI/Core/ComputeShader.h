#pragma once
// ZorvaEngine.ComputeShader: kernels are found by name; a name that no kernel has raises
// System.ArgumentException from the engine.

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class ComputeShader final : public Object
{
    TARVIK_CLASS(ComputeShader, Object)

public:
    ComputeShader() = default;

    int32_t FindKernel(Tarvik::String* name);
};
} // namespace ZorvaEngine
