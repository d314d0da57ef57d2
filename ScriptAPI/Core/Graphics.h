#pragma once
// ZorvaEngine.Graphics: the static drawing helpers; its static initialisation reads the instancing limit.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class Texture;

class Graphics final : public Tarvik::Object
{
    TARVIK_CLASS(Graphics, Tarvik::Object)

public:
    static void InitializeClass();
    // A rectangle of one element and mip into another texture, on the device without a draw.
    static void CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY,
                            int32_t width, int32_t height, Texture* destination, int32_t destinationElement,
                            int32_t destinationMip, int32_t destinationX, int32_t destinationY);

    // The most instances one instanced draw takes; stored by the static initialisation.
    static int32_t maxDrawMeshInstanceCount;
};
} // namespace ZorvaEngine
