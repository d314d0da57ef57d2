#pragma once
// ZorvaEngine.Graphics: the static drawing helpers; its static initialisation reads the instancing limit.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class Graphics final : public Tarvik::Object
{
    TARVIK_CLASS(Graphics, Tarvik::Object)

public:
    static void InitializeClass();

    // The most instances one instanced draw takes; stored by the static initialisation.
    static int32_t maxDrawMeshInstanceCount;
};
} // namespace ZorvaEngine
