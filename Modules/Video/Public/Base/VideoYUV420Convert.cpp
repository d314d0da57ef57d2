/*
 * Converts decoded YCbCr frames to RGBA, on the CPU for plain memory planes or through passes of a
 * built-in shader for textures, and draws a finished texture as a composite quad. The shader side
 * rests on file-level state: a table from slot to pass and a composite material, both built on
 * first use. The plane converters set their extra textures on the shared material and then blit,
 * in that order. ReleaseVideoDecodeMaterials clears this state, and the next use builds it again.
 */
#include "Modules/Video/Public/Base/VideoYUV420Convert.h"

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <mutex>

namespace
{
inline uint8_t ClampVideoByte(int32_t value)
{
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Fixed-point conversion with 6 fraction bits. The constants fold in the offsets of 16 for luma
// and 128 for chroma: 74 * 16 + 102 * 128 = 14240. So y 16 with neutral chroma gives 0, and y 235
// gives 16206 >> 6 = 253. Strong chroma can leave the byte range, hence the clamp: y 235 with cr
// 240 gives 431 for red, stored as 255.
inline void WriteYUVPixel(uint8_t* out, int32_t y, int32_t cb, int32_t cr, uint8_t alpha)
{
    const int32_t luma = 74 * y;
    out[0] = ClampVideoByte((luma + 102 * cr - 14240) >> 6);
    out[1] = ClampVideoByte((luma - 52 * cr - 25 * cb + 8672) >> 6);
    out[2] = ClampVideoByte((luma + 127 * cb - 17440) >> 6);
    out[3] = alpha;
}
} // namespace

void ConvertYUV420ToRGBA32(const VideoYUVPlanes& source, const ImageReference& target)
{
    const int32_t width = target.GetWidth();
    const int32_t height = target.GetHeight();
    for (int32_t row = 0; row < height; ++row)
    {
        // Widened to 64 bits before multiplying, so a large row times stride cannot overflow an
        // int.
        const uint8_t* luma = source.y + int64_t(row) * source.yStride;
        // Two rows share a chroma row: rows 4 and 5 both read chroma row 2.
        const uint8_t* cb = source.u + int64_t(row / 2) * source.uStride;
        const uint8_t* cr = source.v + int64_t(row / 2) * source.vStride;
        // A separate alpha plane takes precedence. Alpha beside luma starts width bytes into the
        // same row, so that row must hold twice the target width. With neither, pixels are opaque.
        const uint8_t* alpha = source.alpha != nullptr ? source.alpha + int64_t(row) * source.alphaStride
                               : source.alphaBesideLuma ? luma + width
                                                        : nullptr;
        uint8_t* out = target.GetRowPtr(row);
        int32_t x = 0;
        // Two pixels share one chroma sample.
        for (; x + 1 < width; x += 2)
        {
            const int32_t u = cb[x / 2], v = cr[x / 2];
            WriteYUVPixel(out + x * 4, luma[x], u, v, alpha != nullptr ? alpha[x] : 255);
            WriteYUVPixel(out + x * 4 + 4, luma[x + 1], u, v, alpha != nullptr ? alpha[x + 1] : 255);
        }
        // Last pixel of an odd width: at width 5, x is 4 and reads chroma sample 2, so a chroma
        // row needs (width + 1) / 2 samples.
        if (x < width)
            WriteYUVPixel(out + x * 4, luma[x], cb[x / 2], cr[x / 2], alpha != nullptr ? alpha[x] : 255);
    }
}

namespace
{
// A built-in shader found by name and the material made for it. The material is held by instance ID: whoever
// destroys every material (a scene teardown) leaves a holder that resolves to nothing instead of dangling.
struct VideoDecodeMaterial
{
    BuiltinShaderSettings settings;
    InstanceID material = kInstanceIDNone;

    Material* GetMaterial() const { return object_cast<Material>(Object::IDToPointer(material)); }
};

VideoDecodeMaterial* s_DecodeHolder = nullptr;
VideoDecodeMaterial* s_CompositeHolder = nullptr;
VideoDecodePass s_DecodeTable[kVideoDecodePassCount];
int32_t s_CompositePass = -1;
bool s_TableBuilt = false;
std::once_flag* s_CompositeOnce = nullptr;

// Indexed by slot in BuildDecodeTable, so the order must follow the slot numbers.
const char* const kDecodePassNames[] = {
    "YCbCr_TO_RGB1",          "YCbCrA_TO_RGBAFull",           "YCbCrA_TO_RGBA",
    "Flip_RGBA_To_RGBA",      "Flip_RGBASplit_To_RGBA",       "Flip_SemiPlanarYCbCr_To_RGB1",
    "Flip_SemiPlanarYCbCrA_To_RGBA",
};

// Returns a holder even when no material could be made. The failure is then remembered and logged
// once, rather than looked up again on every use; GetMaterial on such a holder finds nothing to
// draw with.
VideoDecodeMaterial* MakeDecodeMaterial(const char* shaderName)
{
    VideoDecodeMaterial* holder = ZORVA_NEW(VideoDecodeMaterial, kMemVideo)();
    ScriptMapper* mapper = GetScriptMapperPtr();
    holder->settings.m_Mode = 1;
    holder->settings.m_Shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    Material* material = nullptr;
    GraphicsSettings::PrepareBuiltinShaderMaterial(holder->settings.m_Shader, material, 1);
    if (material == nullptr)
    {
        ErrorStringMsg("Could not find material %s", shaderName);
        return holder;
    }
    holder->material = material->GetInstanceID();
    Shader* shader = material->GetShader();
    if (shader == nullptr)
        ErrorStringMsg("Material %s contains no shader.", material->GetName());
    else if (shader->GetShaderImpl() == nullptr)
        ErrorStringMsg("Shader %s in material %s contains no internal shader.", shader->GetName(), shaderName);
    return holder;
}

// Null also for a shader without subshaders, so callers may take subshader 0 unchecked.
ShaderImpl* ParsedShader(Material* material)
{
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    return impl != nullptr && impl->GetSubShaderCount() > 0 ? impl : nullptr;
}

bool SameNameInUpperCase(const core::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (ToUpper(a[i]) != ToUpper(b[i]))
            return false;
    // Both strings must end together: "Default" matches "DEFAULT" but not "DEFAULTS".
    return i == a.size() && b[i] == '\0';
}

// Searches the first subshader and takes the first pass whose name matches, ignoring case. The
// index is valid for that subshader alone. A miss is logged and gives an empty pass.
VideoDecodePass FindDecodePass(const VideoDecodeMaterial& holder, const char* passName)
{
    Material* material = holder.GetMaterial();
    if (ShaderImpl* impl = ParsedShader(material))
    {
        SubShader& subShader = impl->GetSubShader(0);
        for (int32_t index = 0; index < subShader.GetPassCount(); ++index)
            if (SameNameInUpperCase(subShader.GetPass(index)->GetName(), passName))
                return {index, material};
    }
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    ErrorStringMsg("Could not find video decode shader pass %s in shader %s", passName,
                   shader != nullptr ? shader->GetName() : "<not found>");
    return {};
}

void BuildDecodeTable()
{
    if (s_TableBuilt)
        return;
    if (s_DecodeHolder == nullptr)
        s_DecodeHolder = MakeDecodeMaterial("Hidden/VideoDecode");
    // Seven names exist, so slots from 7 on stay empty and must not index the name array.
    for (int32_t slot = 0; slot < kVideoDecodePassCount; ++slot)
        s_DecodeTable[slot] = slot < 7 ? FindDecodePass(*s_DecodeHolder, kDecodePassNames[slot]) : VideoDecodePass();
    // Set even when lookups failed, so they are not repeated until the materials are released.
    s_TableBuilt = true;
}

void BuildComposite()
{
    s_CompositeHolder = MakeDecodeMaterial("Hidden/VideoComposite");
    s_CompositePass = FindDecodePass(*s_CompositeHolder, "Default").pass;
}

Material* CompositeMaterial()
{
    // A once_flag cannot be reset, so it lives on the heap: releasing the materials deletes it,
    // and a new one here lets BuildComposite run again.
    if (s_CompositeOnce == nullptr)
        s_CompositeOnce = ZORVA_NEW(std::once_flag, kMemVideo)();
    std::call_once(*s_CompositeOnce, &BuildComposite);
    // Looked up through the instance ID on each call, so a material destroyed elsewhere comes back
    // as null.
    return s_CompositePass >= 0 ? s_CompositeHolder->GetMaterial() : nullptr;
}

// A slot whose material went away is empty from then on.
VideoDecodePass ResolvedSlot(int32_t slot)
{
    VideoDecodePass pass = GetVideoDecodePass(slot);
    // The stored pointer may be stale, so it is compared with a fresh lookup and not dereferenced.
    // A slot with a material implies that the holder exists, because the table was filled from it.
    if (pass.material != nullptr && s_DecodeHolder->GetMaterial() != pass.material)
        s_DecodeTable[slot] = pass = VideoDecodePass();
    return pass;
}

int32_t PropertyID(const char* name, int32_t& cached)
{
    // A negative value means not looked up yet; the reference writes the ID back to the caller's
    // static.
    if (cached < 0)
        cached = GetPropertyID(name);
    return cached;
}
int32_t s_MainTex = -1, s_SecondTex = -1, s_ThirdTex = -1, s_AlphaParam = -1, s_RightEyeUVOffset = -1;
} // namespace

VideoDecodePass GetVideoDecodePass(int32_t slot)
{
    if (slot < 0 || slot >= kVideoDecodePassCount)
        return {};
    BuildDecodeTable();
    return s_DecodeTable[slot];
}

// Creates the decode material and fills the table if that has not happened yet, so the first call
// can be costly.
bool IsVideoDecodeAvailable()
{
    return GetVideoDecodePass(kVideoDecodeYCbCrToRGB1).material != nullptr;
}

bool BlitVideoDecodePass(int32_t slot, Texture* source, RenderTexture* target)
{
    const VideoDecodePass pass = ResolvedSlot(slot);
    if (pass.material == nullptr || pass.pass < 0)
        return false;
    // The blit replaces the old contents, so they need not be preserved. A null target is passed
    // on to the blit as it is.
    if (target != nullptr)
        target->DiscardContents(true, true);
    // The blit changes the render target, so the active one is remembered and put back for the
    // caller.
    RenderTexture* active = RenderTexture::GetActive(0);
    ImageFilters::Blit(GetGlobalPassContext(), source, target, 0, pass.material, pass.pass,
                       ImageFilters::kBlitSetRenderTarget | ImageFilters::kBlitSetMainTexture, -1, Vector2f(1, 1),
                       Vector2f(0, 0));
    RenderTexture::SetActive(active, 0, -1, 0);
    return true;
}

bool ConvertPlanes(int32_t slot, Texture* luma, Texture* second, RenderTexture* target)
{
    const VideoDecodePass pass = ResolvedSlot(slot);
    if (pass.material == nullptr)
        return false;
    // Must be set before the blit, which draws with this same material and sets just the main
    // texture itself.
    pass.material->SetTexture(PropertyID("_SecondTex", s_SecondTex), second);
    return BlitVideoDecodePass(slot, luma, target);
}

bool ConvertPlanes3(int32_t slot, Texture* luma, Texture* cb, Texture* cr, RenderTexture* target)
{
    const VideoDecodePass pass = ResolvedSlot(slot);
    if (pass.material == nullptr)
        return false;
    // Slots above this one do not use a third plane, and cr is ignored for them. The cb plane
    // travels on as the second texture.
    if (slot <= kVideoDecodeYCbCrAToRGBA)
        pass.material->SetTexture(PropertyID("_ThirdTex", s_ThirdTex), cr);
    return ConvertPlanes(slot, luma, cb, target);
}

// Does the shader lookups and material creation ahead of time, so the first frame does not pay for
// them.
void WarmUpVideoDecode()
{
    BuildDecodeTable();
    CompositeMaterial();
}

Material* GetVideoCompositeMaterial()
{
    return CompositeMaterial();
}

// Draws one quad from corner (x0, y0) to (x1, y1) with matching texture corners. True means that
// the material and device were there; when the pass cannot be set, the quad is skipped and the
// result is still true.
bool DrawVideoComposite(Texture* texture, float x0, float y0, float x1, float y1, float z, float s0, float t0, float s1,
                        float t1)
{
    Material* material = CompositeMaterial();
    if (material == nullptr || !HasGfxDevice())
        return false;
    const int32_t mainTex = PropertyID("_MainTex", s_MainTex);
    material->SetTexture(mainTex, texture);
    // Set for each draw, since GetVideoCompositeMaterial hands out this same material and its
    // users may leave other values behind.
    material->SetFloat(PropertyID("_AlphaParam", s_AlphaParam), 1.0f);
    material->SetVector(PropertyID("_RightEyeUVOffset", s_RightEyeUVOffset), Vector4f(0, 0, 0, 0));
    Shader* shader = material->GetShader();
    ShaderImpl* impl = ParsedShader(material);
    const int32_t channels =
        impl != nullptr ? material->SetPassWithShader(*impl->GetSubShader(0).GetPass(s_CompositePass),
                                                      GetGlobalPassContext(), shader, s_CompositePass)
                        : -1;
    if (channels >= 0)
    {
        GfxDevice& device = GetGfxDevice();
        // A channel result of 0 is raised to 1, so the batch does not begin with an empty channel
        // set.
        device.ImmediateBegin(kDynamicVBOQuads, channels > 0 ? uint32_t(channels) : 1u);
        device.ImmediateColor(1, 1, 1, 1);
        // A texture coordinate applies to the vertex that follows it, so the pairs must stay in
        // this order. The corners run round the edge of the quad; swapping two would make the
        // sides cross.
        device.ImmediateTexCoordAll(s0, t0, 0);
        device.ImmediateVertex(x0, y0, z);
        device.ImmediateTexCoordAll(s0, t1, 0);
        device.ImmediateVertex(x0, y1, z);
        device.ImmediateTexCoordAll(s1, t1, 0);
        device.ImmediateVertex(x1, y1, z);
        device.ImmediateTexCoordAll(s1, t0, 0);
        device.ImmediateVertex(x1, y0, z);
        device.ImmediateEnd();
    }
    // The material outlives the draw, so it must not keep pointing at a texture the caller may
    // destroy.
    material->SetTexture(mainTex, nullptr);
    return true;
}

void ReleaseVideoDecodeMaterials()
{
    for (VideoDecodeMaterial** holder : {&s_DecodeHolder, &s_CompositeHolder})
    {
        if (*holder == nullptr)
            continue;
        // Null when something else has destroyed the material already; the holder is still freed.
        if (Material* material = (*holder)->GetMaterial())
            DestroyObjectHighLevel(material);
        ZORVA_DELETE(*holder, kMemVideo);
        *holder = nullptr;
    }
    // The entries hold bare pointers to the material just destroyed. Clearing them together with
    // the built flag makes the next lookup start afresh. The cached property IDs stay, as they do
    // not depend on a material.
    for (VideoDecodePass& pass : s_DecodeTable)
        pass = VideoDecodePass();
    s_TableBuilt = false;
    s_CompositePass = -1;
    if (s_CompositeOnce != nullptr)
        ZORVA_DELETE(s_CompositeOnce, kMemVideo);
    s_CompositeOnce = nullptr;
}
