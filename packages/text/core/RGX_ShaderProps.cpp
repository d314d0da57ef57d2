/*
 * Turns a text material's settings into scale ratios, quad padding and a clipping answer. Public
 * methods that depend on class state first run the class initialiser, which makes the keyword
 * strings and resolves the property identifiers. Both padding methods go through
 * AddMaterialPadding for distance field materials, and that calls UpdateScaleRatios, so asking for
 * padding also writes the ratio properties into the material. Effects are added up as fractions of
 * the spread and multiplied by it at the end. Identifiers, keywords and the two shader caches are
 * static and shared by all callers.
 */
#include "packages/text/core/RGX_ShaderProps.h"

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Vector4.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>

namespace Zorva::Text
{
using ZorvaEngine::Material;
using ZorvaEngine::Shader;

// All zero until ResolveIds has run, so no material may be read through them before that.
int32_t RGX_ShaderProps::PropAtlas, RGX_ShaderProps::PropFaceColor, RGX_ShaderProps::PropFaceDilation,
    RGX_ShaderProps::PropUnderlayOffsetX, RGX_ShaderProps::PropUnderlayOffsetY, RGX_ShaderProps::PropUnderlayDilation,
    RGX_ShaderProps::PropUnderlaySoftness, RGX_ShaderProps::PropWeightRegular, RGX_ShaderProps::PropWeightBold,
    RGX_ShaderProps::PropOutlineWidth, RGX_ShaderProps::PropOutlineSoftness, RGX_ShaderProps::PropOutlineColor,
    RGX_ShaderProps::PropBitmapPadding, RGX_ShaderProps::PropSpread, RGX_ShaderProps::PropPerspectiveFilter,
    RGX_ShaderProps::PropAtlasWidth, RGX_ShaderProps::PropAtlasHeight, RGX_ShaderProps::PropGlowOffset,
    RGX_ShaderProps::PropGlowOuter, RGX_ShaderProps::PropEnvMap, RGX_ShaderProps::PropEnvMatrix,
    RGX_ShaderProps::PropEnvRotation, RGX_ShaderProps::PropClipRect, RGX_ShaderProps::PropClipSoftnessX,
    RGX_ShaderProps::PropClipSoftnessY, RGX_ShaderProps::PropStencilRef, RGX_ShaderProps::PropStencilCompare,
    RGX_ShaderProps::PropRatioFace, RGX_ShaderProps::PropRatioGlow, RGX_ShaderProps::PropRatioUnderlay;
Tarvik::String* RGX_ShaderProps::KwGlow = nullptr;
Tarvik::String* RGX_ShaderProps::KwUnderlay = nullptr;
Tarvik::String* RGX_ShaderProps::KwFixedRatios = nullptr;
Tarvik::String* RGX_ShaderProps::KwClipA = nullptr;
Tarvik::String* RGX_ShaderProps::KwClipB = nullptr;
Tarvik::String* RGX_ShaderProps::KwClipC = nullptr;
Tarvik::String* RGX_ShaderProps::PropNameDepthTest = nullptr;
Tarvik::String* RGX_ShaderProps::PropNameCulling = nullptr;
float RGX_ShaderProps::SpreadMargin = 1.0f;
bool RGX_ShaderProps::IdsReady = false;
Shader* RGX_ShaderProps::s_DistanceFieldShader = nullptr;
Shader* RGX_ShaderProps::s_BitmapShader = nullptr;

namespace
{
// The class's initialiser sets the names; C++ callers reach it through here.
void EnsureInitialized()
{
    Tarvik::EnsureClassInitialized<RGX_ShaderProps>();
}

// The cache is passed by reference and filled in place. A lookup that finds nothing leaves it
// empty, so the next call searches again.
Shader* Cached(Shader*& cache, const char* name)
{
    if (!ZorvaEngine::Object::op_Implicit(cache))
        cache = Shader::Find(Tarvik::String::New(name));
    return cache;
}

// Compares the text of the strings, not their addresses, since the material's keywords are
// separate string objects. No keyword array counts as no keywords.
bool Has(Tarvik::Array<Tarvik::String*>* keywords, Tarvik::String* keyword)
{
    if (keywords == nullptr)
        return false;
    for (int32_t i = 0; i < keywords->Length(); ++i)
        if (Tarvik::String::Equals((*keywords)[i], keyword))
            return true;
    return false;
}


int32_t Id(const char* name)
{
    return Shader::PropertyToID(Tarvik::String::New(name));
}

// Face, outline, glow and underlay terms of one material into `padding` (left, bottom, right, top),
// then the uniform term and the extra padding, each side clamped to 1. The carried values start at 0 for a
// single material; the several-materials form keeps them across materials.
struct PaddingTerms
{
    // A term is overwritten only when the material has the property for it, so what an earlier
    // material left here still counts for a later one.
    float ratioFace = 0, dilation = 0, softness = 0, width = 0, ratioGlow = 0, glowOffset = 0, glowOuter = 0,
          ratioUnderlay = 0;
};

void AddMaterialPadding(Material* material, float extra, PaddingTerms& t, float (&padding)[4])
{
    // Has to come first: the ratios read below are the ones this call stores in the material.
    RGX_ShaderProps::UpdateScaleRatios(material);
    Tarvik::Array<Tarvik::String*>* keywords = material->get_shaderKeywords();
    using P = RGX_ShaderProps;
    // Read before the dilation, softness and width, which are all multiplied by it.
    if (material->HasProperty(P::PropRatioFace))
        t.ratioFace = material->GetFloat(P::PropRatioFace);
    if (material->HasProperty(P::PropFaceDilation))
        t.dilation = material->GetFloat(P::PropFaceDilation) * t.ratioFace;
    if (material->HasProperty(P::PropOutlineSoftness))
        t.softness = material->GetFloat(P::PropOutlineSoftness) * t.ratioFace;
    if (material->HasProperty(P::PropOutlineWidth))
        t.width = material->GetFloat(P::PropOutlineWidth) * t.ratioFace;
    // What all four sides need alike. Scaled dilation 0.1, softness 0.05 and width 0.2 give 0.35.
    float uniform = t.dilation + (t.softness + t.width);
    // The property alone is not enough; the keyword must be on as well, so glow values left on a
    // material with glow switched off add nothing of their own.
    if (material->HasProperty(P::PropGlowOffset) && Has(keywords, P::KwGlow))
    {
        if (material->HasProperty(P::PropRatioGlow))
            t.ratioGlow = material->GetFloat(P::PropRatioGlow);
        t.glowOffset = material->GetFloat(P::PropGlowOffset) * t.ratioGlow;
        t.glowOuter = material->GetFloat(P::PropGlowOuter) * t.ratioGlow;
    }
    // Glow competes with the outline rather than adding to it. With dilation 0.1, glow offset 0.1
    // and outer glow 0.3 the glow needs 0.5 and wins over an outline total of 0.35.
    uniform = std::max(uniform, t.glowOuter + (t.dilation + t.glowOffset));
    if (material->HasProperty(P::PropUnderlaySoftness) && Has(keywords, P::KwUnderlay))
    {
        if (material->HasProperty(P::PropRatioUnderlay))
            t.ratioUnderlay = material->GetFloat(P::PropRatioUnderlay);
        const float x = material->GetFloat(P::PropUnderlayOffsetX) * t.ratioUnderlay;
        const float y = material->GetFloat(P::PropUnderlayOffsetY) * t.ratioUnderlay;
        const float u = material->GetFloat(P::PropUnderlayDilation) * t.ratioUnderlay;
        const float v = material->GetFloat(P::PropUnderlaySoftness) * t.ratioUnderlay;
        // The reach of the underlay before it is shifted. With s = 0.3 and x = 0.2 the left side
        // needs 0.1 and the right side 0.5, so an offset widens one side and narrows the other.
        const float s = (t.dilation + u) + v;
        padding[0] = std::max(padding[0], s - x);
        padding[1] = std::max(padding[1], s - y);
        padding[2] = std::max(padding[2], x + s);
        padding[3] = std::max(padding[3], y + s);
    }
    // The maximum keeps what earlier materials needed, so without extra padding a side never
    // shrinks from one material to the next. The cap of 1 limits a side to one full spread once it
    // is multiplied.
    for (float& side : padding)
        side = std::min(std::max(side, uniform) + extra, 1.0f);
}

float Largest(const float (&padding)[4])
{
    return std::max(std::max(std::max(padding[0], padding[1]), padding[2]), padding[3]);
}
} // namespace

void RGX_ShaderProps::InitializeClass()
{
    // The keyword texts must match those set on the materials exactly, because Has looks for equal
    // strings.
    KwGlow = Tarvik::String::New("ZORVA_TEXT_GLOW");
    KwUnderlay = Tarvik::String::New("ZORVA_TEXT_UNDERLAY");
    KwFixedRatios = Tarvik::String::New("ZORVA_TEXT_FIXED_RATIOS");
    KwClipA = Tarvik::String::New("ZORVA_TEXT_CLIP_SOFT");
    KwClipB = Tarvik::String::New("ZORVA_TEXT_CLIP_RECT");
    KwClipC = Tarvik::String::New("ZORVA_TEXT_CLIP_ALPHA");
    // The canvas pass's own depth test (always over overlays, less-equal in cameras) unless a text's material
    // sets one: the text shaders declare no default of their own, so the UI package's global decides.
    PropNameDepthTest = Tarvik::String::New("zorva_GUIZTestMode");
    PropNameCulling = Tarvik::String::New("_CullMode");
    SpreadMargin = 1.0f;
    IdsReady = false;
    // A new domain starts without the shaders of the last one.
    s_DistanceFieldShader = nullptr;
    s_BitmapShader = nullptr;
    // Calls ResolveIds directly, as InitPropertyIds would first ask for the initialisation that is
    // running here. IdsReady was cleared above, so the identifiers are really looked up.
    ResolveIds();
}

Shader* RGX_ShaderProps::DistanceFieldShader()
{
    EnsureInitialized();
    return Cached(s_DistanceFieldShader, kDistanceFieldShaderName);
}

Shader* RGX_ShaderProps::BitmapShader()
{
    EnsureInitialized();
    return Cached(s_BitmapShader, kBitmapShaderName);
}

void RGX_ShaderProps::InitPropertyIds()
{
    EnsureInitialized();
    ResolveIds();
}

// Does its work once for each time IdsReady is cleared. It ends by filling both shader caches; a
// shader not found at that point is looked for again by its accessor.
void RGX_ShaderProps::ResolveIds()
{
    if (IdsReady)
        return;
    IdsReady = true;
    PropAtlas = Id("_MainTex");
    PropFaceColor = Id("_FaceColor");
    PropFaceDilation = Id("_FaceDilate");
    PropUnderlayOffsetX = Id("_UnderlayOffsetX");
    PropUnderlayOffsetY = Id("_UnderlayOffsetY");
    PropUnderlayDilation = Id("_UnderlayDilate");
    PropUnderlaySoftness = Id("_UnderlaySoftness");
    PropWeightRegular = Id("_WeightRegular");
    PropWeightBold = Id("_WeightBold");
    PropOutlineWidth = Id("_OutlineWidth");
    PropOutlineSoftness = Id("_OutlineSoftness");
    PropOutlineColor = Id("_OutlineColor");
    PropBitmapPadding = Id("_BitmapPadding");
    PropSpread = Id("_Spread");
    PropPerspectiveFilter = Id("_PerspectiveFilter");
    PropAtlasWidth = Id("_AtlasWidth");
    PropAtlasHeight = Id("_AtlasHeight");
    PropGlowOffset = Id("_GlowOffset");
    PropGlowOuter = Id("_GlowOuter");
    PropEnvMap = Id("_EnvMap");
    PropEnvMatrix = Id("_EnvMatrix");
    PropEnvRotation = Id("_EnvRotation");
    PropClipRect = Id("_ClipRect");
    PropClipSoftnessX = Id("_ClipSoftnessX");
    PropClipSoftnessY = Id("_ClipSoftnessY");
    PropStencilRef = Id("_Stencil");
    PropStencilCompare = Id("_StencilComp");
    PropRatioFace = Id("_RatioFace");
    PropRatioGlow = Id("_RatioGlow");
    PropRatioUnderlay = Id("_RatioUnderlay");
    Cached(s_DistanceFieldShader, kDistanceFieldShaderName);
    Cached(s_BitmapShader, kBitmapShaderName);
}

// Stores in the material the factors that shrink face, glow and underlay so that they fit into the
// spread less SpreadMargin. Glow and underlay ratios are written only if the material has the
// matching offset property.
void RGX_ShaderProps::UpdateScaleRatios(Material* material)
{
    EnsureInitialized();
    if (material == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // With this keyword each ratio that is written becomes 1, so the effects keep their unscaled
    // size.
    const bool fixed = Has(material->get_shaderKeywords(), KwFixedRatios);
    // Unconditional reads: a missing property reads 0 and is reported by the material.
    const float spread = material->GetFloat(PropSpread);
    const float dilation = material->GetFloat(PropFaceDilation);
    const float width = material->GetFloat(PropOutlineWidth);
    const float softness = material->GetFloat(PropOutlineSoftness);
    // The heavier weight is used, so one ratio serves both regular and bold glyphs.
    const float weight = std::max(material->GetFloat(PropWeightRegular), material->GetFloat(PropWeightBold));
    // With dilation 0.1 and weights 0 and 0.6 this is 0.1 + 0.6 * 0.25 = 0.25.
    const float t = dilation + weight * 0.25f;

    // The floor of 1 keeps small effects from being enlarged to fill the spread.
    float range = std::max(1.0f, softness + (width + t));
    // With spread 10 and margin 1, effects adding up to 0.5 give 9 / 10 = 0.9, and effects adding
    // up to 1.5 give 9 / 15 = 0.6.
    material->SetFloat(PropRatioFace, fixed ? 1.0f : (spread - SpreadMargin) / (spread * range));
    if (material->HasProperty(PropGlowOffset))
    {
        range = std::max(1.0f, material->GetFloat(PropGlowOffset) + material->GetFloat(PropGlowOuter));
        const float inner = spread - SpreadMargin;
        // Glow gets only the room the face leaves over. With spread 10, margin 1, t = 0.25 and
        // range 1 that is (9 - 2.25) / 10 = 0.675; from t = 1 upwards nothing is left and the
        // ratio is 0.
        material->SetFloat(PropRatioGlow, fixed ? 1.0f : std::max(0.0f, inner - t * inner) / (spread * range));
    }
    if (material->HasProperty(PropUnderlayOffsetX))
    {
        const float x = material->GetFloat(PropUnderlayOffsetX);
        const float y = material->GetFloat(PropUnderlayOffsetY);
        // Absolute values, because an offset to the left takes as much room as one to the right.
        // Offsets -0.5 and 0.3 with dilation 0.4 and softness 0.3 give 0.5 + 0.7 = 1.2.
        range = std::max(1.0f, std::max(std::fabs(x), std::fabs(y)) + material->GetFloat(PropUnderlayDilation) +
                                   material->GetFloat(PropUnderlaySoftness));
        const float inner = spread - SpreadMargin;
        material->SetFloat(PropRatioUnderlay, fixed ? 1.0f : std::max(0.0f, inner - t * inner) / (spread * range));
    }
}

ZorvaEngine::Vector4 RGX_ShaderProps::EmptyExtent()
{
    return ZorvaEngine::Vector4(0, 0, 0, 0);
}

// Any one of the three clip keywords is enough, but only on a material that has the clip rectangle
// property. A null or destroyed material counts as not clipping.
bool RGX_ShaderProps::IsClippingEnabled(Material* material)
{
    EnsureInitialized();
    if (!Alive(material) || !material->HasProperty(PropClipRect))
        return false;
    if (Has(material->get_shaderKeywords(), KwClipA))
        return true;
    if (Has(material->get_shaderKeywords(), KwClipB))
        return true;
    return Has(material->get_shaderKeywords(), KwClipC);
}

// Returns the largest side, so one padding value covers the whole glyph quad. A null or destroyed
// material gives 0 instead of an exception.
float RGX_ShaderProps::ComputePadding(Material* material, bool extraPadding, bool)
{
    EnsureInitialized();
    // The initialiser has already resolved the identifiers, so this acts only if the flag was
    // cleared afterwards.
    if (!IdsReady)
        InitPropertyIds();
    if (!Alive(material))
        return 0.0f;
    int32_t extra = extraPadding ? 4 : 0;
    // Without a spread there are no distance field effects to measure. The bitmap padding is cut
    // to a whole number: 2.7 with extra padding gives 2 + 4 = 6.
    if (!material->HasProperty(PropSpread))
    {
        if (material->HasProperty(PropBitmapPadding))
            extra += int32_t(material->GetFloat(PropBitmapPadding));
        return float(extra);
    }
    float padding[4] = {0, 0, 0, 0};
    PaddingTerms terms;
    AddMaterialPadding(material, float(extra), terms, padding);
    const float spread = material->GetFloat(PropSpread);
    // Turns fractions of the spread into texels: a largest side of 0.2 at spread 10 becomes 2, and
    // the result 3.25.
    for (float& side : padding)
        side *= spread;
    return Largest(padding) + 1.25f;
}

// One padding value that fits all materials of a text. A null array gives 0, but a null entry
// throws, unlike the null material in ComputePadding.
float RGX_ShaderProps::ComputePaddingForAll(Tarvik::Array<Material*>* materials, bool extraPadding, bool)
{
    EnsureInitialized();
    if (!IdsReady)
        InitPropertyIds();
    if (materials == nullptr)
        return 0.0f;
    const float extra = extraPadding ? 4.0f : 0.0f;
    Material* first = (*materials)[0];
    if (first == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // The first material decides for the whole array: if it has a bitmap padding, that value is
    // returned unrounded and the other materials are not looked at.
    if (first->HasProperty(PropBitmapPadding))
        return first->GetFloat(PropBitmapPadding) + extra;
    // Declared outside the loop so that sides and terms build up over the materials.
    float padding[4] = {0, 0, 0, 0};
    PaddingTerms terms;
    for (int32_t i = 0; i < materials->Length(); ++i)
    {
        Material* material = (*materials)[i];
        if (material == nullptr)
            Tarvik::Throw<Tarvik::NullReferenceException>();
        AddMaterialPadding(material, extra, terms, padding);
    }
    const float spread = first->GetFloat(PropSpread);
    for (float& side : padding)
        side *= spread;
    // The fixed margin is 0.25 here and 1.25 in ComputePadding, so the two differ by 1 for the
    // same single distance field material.
    return Largest(padding) + 0.25f;
}
} // namespace Zorva::Text

using Zorva::Text::RGX_ShaderProps;

// Registers the initialiser, keywords, property names, state and methods; the integer property
// identifiers are left out and stay on the C++ side.
TARVIK_REGISTER(RGX_ShaderProps, Zorva::Text::kTextImage, "Zorva.Text", "RGX_ShaderProps")
{
    r.StaticConstructor(&RGX_ShaderProps::InitializeClass);
    r.StaticField("KwGlow", &RGX_ShaderProps::KwGlow);
    r.StaticField("KwUnderlay", &RGX_ShaderProps::KwUnderlay);
    r.StaticField("KwFixedRatios", &RGX_ShaderProps::KwFixedRatios);
    r.StaticField("KwClipA", &RGX_ShaderProps::KwClipA);
    r.StaticField("KwClipB", &RGX_ShaderProps::KwClipB);
    r.StaticField("KwClipC", &RGX_ShaderProps::KwClipC);
    r.StaticField("PropNameDepthTest", &RGX_ShaderProps::PropNameDepthTest);
    r.StaticField("PropNameCulling", &RGX_ShaderProps::PropNameCulling);
    r.StaticField("SpreadMargin", &RGX_ShaderProps::SpreadMargin);
    r.StaticField("IdsReady", &RGX_ShaderProps::IdsReady);
    r.StaticField("s_DistanceFieldShader", &RGX_ShaderProps::s_DistanceFieldShader);
    r.StaticField("s_BitmapShader", &RGX_ShaderProps::s_BitmapShader);
    r.Method("DistanceFieldShader", &RGX_ShaderProps::DistanceFieldShader);
    r.Method("BitmapShader", &RGX_ShaderProps::BitmapShader);
    r.Method("InitPropertyIds", &RGX_ShaderProps::InitPropertyIds);
    r.Method("UpdateScaleRatios", &RGX_ShaderProps::UpdateScaleRatios);
    r.Method("EmptyExtent", &RGX_ShaderProps::EmptyExtent);
    r.Method("IsClippingEnabled", &RGX_ShaderProps::IsClippingEnabled);
    r.Method("ComputePadding", &RGX_ShaderProps::ComputePadding);
    r.Method("ComputePaddingForAll", &RGX_ShaderProps::ComputePaddingForAll);
}
