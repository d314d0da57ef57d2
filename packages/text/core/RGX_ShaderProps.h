#pragma once
// The text shaders' material properties by role: their identifiers (resolved once from the names the shipped
// text shaders use), the keywords that switch the optional effects and clipping on, the two cached text
// shaders, and the computations on a material: the scale ratios that keep the effects inside the atlas's
// spread, the padding in atlas texels a glyph quad needs, and whether the material clips. Main thread only.

#include "packages/text/core/TextImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Material;
class Shader;
struct Vector4;
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_ShaderProps final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_ShaderProps, Tarvik::Object)

public:
    // The names of the shipped text shaders.
    static constexpr const char* kDistanceFieldShaderName = "Zorva Text/Distance Field";
    static constexpr const char* kBitmapShaderName = "Zorva Text/Bitmap";

    static ZorvaEngine::Shader* DistanceFieldShader();
    static ZorvaEngine::Shader* BitmapShader();
    static void InitPropertyIds();
    // System.NullReferenceException for no material.
    static void UpdateScaleRatios(ZorvaEngine::Material* material);
    static ZorvaEngine::Vector4 EmptyExtent();
    static bool IsClippingEnabled(ZorvaEngine::Material* material);
    // The bold flag is accepted and not read.
    static float ComputePadding(ZorvaEngine::Material* material, bool extraPadding, bool bold);
    // Values a later material lacks carry over from an earlier one; the first material's spread scales the
    // result. System.IndexOutOfRangeException for an empty array.
    static float ComputePaddingForAll(Tarvik::Array<ZorvaEngine::Material*>* materials, bool extraPadding, bool bold);

    static void InitializeClass();

    static int32_t PropAtlas, PropFaceColor, PropFaceDilation, PropUnderlayOffsetX, PropUnderlayOffsetY,
        PropUnderlayDilation, PropUnderlaySoftness, PropWeightRegular, PropWeightBold, PropOutlineWidth,
        PropOutlineSoftness, PropOutlineColor, PropBitmapPadding, PropSpread, PropPerspectiveFilter, PropAtlasWidth,
        PropAtlasHeight, PropGlowOffset, PropGlowOuter, PropEnvMap, PropEnvMatrix, PropEnvRotation, PropClipRect,
        PropClipSoftnessX, PropClipSoftnessY, PropStencilRef, PropStencilCompare, PropRatioFace, PropRatioGlow,
        PropRatioUnderlay;
    static Tarvik::String* KwGlow;
    static Tarvik::String* KwUnderlay;
    static Tarvik::String* KwFixedRatios;
    static Tarvik::String* KwClipA;
    static Tarvik::String* KwClipB;
    static Tarvik::String* KwClipC;
    static Tarvik::String* PropNameDepthTest;
    static Tarvik::String* PropNameCulling;
    static float SpreadMargin;
    static bool IdsReady;
    static ZorvaEngine::Shader* s_DistanceFieldShader;
    static ZorvaEngine::Shader* s_BitmapShader;

private:
    static void ResolveIds();
};
} // namespace Zorva::Text
