#pragma once
// What the render loops read of one light-probe proxy volume: its two volume textures, the probe box and the
// mapping into it. The culling results keep one per volume of the camera's update.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <limits>

struct LightProbeProxyVolumeRenderData
{
    // As made, the default record of a volume without textures: an unbounded box (and the default volume
    // texture, set by the volume).
    TextureID combinedTexture = 0;
    TextureID realtimeTexture = 0;
    float texelWidth = 1.0f;
    Vector3f boxCenter = Vector3f(0, 0, 0);
    Vector3f boxHalfSize = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::infinity());
    Matrix4x4f worldToVolume = Matrix4x4f::identity;
    bool local = true;
    bool quality = true;
};

