#pragma once
// The core module's value types as the engine reads them in place: plain structs whose fields follow each
// other without gaps, in the order and widths of the engine's own vectors, colours, rectangles, boxes and
// matrices. The vectors, rotations, matrices, colours and geometry types live in a file each; the rest are
// here.

#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/LayerMask.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Pose.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector2Int.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
struct BoundsInt
{
    TARVIK_STRUCT(BoundsInt)
    Vector3Int m_Position;
    Vector3Int m_Size;
};
struct PropertyName
{
    TARVIK_STRUCT(PropertyName)
    int32_t id;
};
namespace Rendering
{
// Nine coefficients per colour channel: red, then green, then blue.
struct SphericalHarmonicsL2
{
    TARVIK_STRUCT(SphericalHarmonicsL2)
    float shr0, shr1, shr2, shr3, shr4, shr5, shr6, shr7, shr8;
    float shg0, shg1, shg2, shg3, shg4, shg5, shg6, shg7, shg8;
    float shb0, shb1, shb2, shb3, shb4, shb5, shb6, shb7, shb8;
};
} // namespace Rendering
} // namespace ZorvaEngine
