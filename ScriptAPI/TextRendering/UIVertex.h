#pragma once
// ZorvaEngine.UIVertex (76 bytes: position, normal, tangent, colour, four texture coordinates), and the
// records the text generator fills beside it: ZorvaEngine.UICharInfo (12 bytes) and ZorvaEngine.UILineInfo
// (16 bytes). The engine writes all three in place, so their layouts are the native ones.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kTextRenderingModuleImage = "ZorvaEngine.TextRenderingModule.dll";

struct UIVertex
{
    TARVIK_STRUCT(UIVertex)

    Vector3 position;
    Vector3 normal;
    Vector4 tangent;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector2 uv2;
    Vector2 uv3;

    // White, (1, 0, 0, -1), and the vertex at the origin facing -z with those and zero texture coordinates.
    static Color32 defaultColor;
    static Vector4 defaultTangent;
    static UIVertex plainVertex;
    static void InitializeClass();
};
static_assert(sizeof(UIVertex) == 76, "the generator writes 76-byte vertices");

struct UICharInfo
{
    TARVIK_STRUCT(UICharInfo)

    Vector2 cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12, "the generator writes 12-byte character records");

struct UILineInfo
{
    TARVIK_STRUCT(UILineInfo)

    int32_t startCharIdx;
    int32_t height;
    float topY;
    float leading;
};
static_assert(sizeof(UILineInfo) == 16, "the generator writes 16-byte line records");
} // namespace ZorvaEngine
