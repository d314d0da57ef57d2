/*
 * Builds a fixed set of small textures in code and keeps plain pointers to them in one file-level
 * set, which the getters, the name search and the device binding read. InitializeBuiltinTextures
 * drives the work: it makes the flat, table and pattern textures, then the default of each
 * dimension, then copies texture IDs into the default environments, and last writes the device's
 * built-in slots. That order matters, because the environments and slots take IDs by value and do
 * not follow a pointer replaced later. A texture the device cannot hold stays null and is handed
 * on as ID 0.
 */
#include "Runtime/Graphics/GeneratedTextures.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Length of the arrays indexed by texture dimension, so valid indices run from 0 to 6.
constexpr int32_t kDefaultTextureDimensions = 7;
// Neither shown nor saved; the pixel-function textures are also kept out of unloading passes.
constexpr uint32_t kPixelTextureHideFlags = 125;
// Equal to the flags above less the bit of value 64 (125 - 61).
constexpr uint32_t kObjectTextureHideFlags = 61;

// Pointers only: assigning a fresh set forgets the objects without destroying them. `defaults` is
// indexed by dimension, and its kTexDimAny entry ends up as a second pointer to the 2D default.
struct BuiltinTextureSet
{
    Texture2D* normalMap = nullptr;
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* randomRotation = nullptr;
    Texture2D* red = nullptr;
    Texture2D* grey = nullptr;
    Texture2D* linearGrey = nullptr;
    Texture2D* grayscaleRamp = nullptr;
    Texture2D* halo = nullptr;
    Texture2D* attenuation = nullptr;
    Cubemap* blackCube = nullptr;
    Texture2D* nhxRoughness = nullptr;
    Texture2D* ditherMask2D = nullptr;
    Texture3D* ditherMask3D = nullptr;
    Texture* defaults[kDefaultTextureDimensions] = {};
};

// The unset state, with texture ID 0. It must stay above the arrays below, which copy it while the
// file's globals are initialised, and it needs static storage because GetDefaultTexEnv returns a
// reference to it.
const ShaderTextureProperty kEmptyTexEnv = {0, kTexDimNone, kTexDimAny, 0, 0, -1, {-1, -1, -1}};

BuiltinTextureSet s_Textures;
ShaderTextureProperty s_DefaultTexEnvs[kDefaultTextureDimensions] = {
    kEmptyTexEnv, kEmptyTexEnv, kEmptyTexEnv, kEmptyTexEnv, kEmptyTexEnv, kEmptyTexEnv, kEmptyTexEnv};
ShaderTextureProperty s_SpecialTexEnv2D = kEmptyTexEnv;
// Makes a repeated initialisation drop the previous set first.
bool s_Initialized = false;

// Seeded once per run from 0 by next = previous x 1812433253 + 1; never reset, so every build differs.
uint32_t s_Random[4] = {0u, 1u, 1812433254u, 1900727103u};

// A 128-bit xorshift step: the oldest word is mixed into the newest and the other words move down
// one place. The state must never be all zero, or it would yield zero for ever; a single zero word
// is fine. On the first call the oldest word is 0, so t is 0 and the result is 1900727103 ^ 3625 =
// 1900725526.
uint32_t NextRotationRandom()
{
    uint32_t t = s_Random[0] ^ (s_Random[0] << 11);
    t ^= t >> 8;
    s_Random[0] = s_Random[1];
    s_Random[1] = s_Random[2];
    s_Random[2] = s_Random[3];
    s_Random[3] = s_Random[3] ^ (s_Random[3] >> 19) ^ t;
    return s_Random[3];
}

// Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128 and 1 gives 255. The input must already
// lie in 0 to 1, as nothing is clamped here and the cast wraps: 1.01 would become 258 and be
// stored as 2.
uint8_t TexelByte(float v)
{
    return uint8_t(int32_t(v * 255.0f + 0.5f));
}

// The 16-bit counterpart, with the same range rule: 0.5 gives 32768 and 1 gives 65535.
uint16_t TexelShort(float v)
{
    return uint16_t(int32_t(v * 65535.0f + 0.5f));
}

float TexelSaturate(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

uint32_t BuiltinColorFormat()
{
    return GetGraphicsCaps().GetDefaultFormat(0);
}

// Decides between 16-bit and 8-bit storage for the attenuation and roughness tables.
bool CanSampleR16()
{
    return GetGraphicsCaps().IsFormatSupported(kFormatR16_UNorm, kUsageSample, 0);
}

// Fills every texel of level 0 through `write`, which gets the texel and its bytes.
template <class Writer>
Texture2D* MakePixelTexture(const char* name, int32_t width, int32_t height, uint32_t format, bool mipChain,
                            Writer write)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    // Null comes back only when the object itself cannot be created. If its storage cannot be set
    // up below, the named object is returned without pixels, so a non-null result does not prove
    // that there is an image.
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kPixelTextureHideFlags);
    texture->SetName(name);
    // Small enough to keep their pixels: engine code and scripts read them back.
    texture->SetIsReadable(true);
    if (!texture->InitTextureFromGraphicsFormat(width, height, format, mipChain ? Texture2D::kMipmapFlag : 0))
        return texture;
    texture->GetSettings().m_Aniso = 0;
    ImageReference image;
    if (texture->GetWritableImageData(image, 0, 0))
    {
        // Block size equals texel size only for formats with 1 x 1 blocks, so a block-compressed
        // format must not be passed in.
        const int32_t bytesPerTexel = int32_t(GetBlockSize(format));
        for (int32_t y = 0; y < height; ++y)
        {
            // The row address is asked for on each line, so the image may have padding between
            // rows.
            uint8_t* row = image.GetRowPtr(y);
            for (int32_t x = 0; x < width; ++x)
                write(x, y, row + x * bytesPerTexel);
        }
    }
    // The writer fills level 0 only; with a mip chain the smaller levels have to be derived from
    // it before the upload.
    if (mipChain)
        texture->RebuildMipMapAndUpload();
    else
        texture->UploadTexture();
    return texture;
}

// The four bytes are copied in memory order into each texel, so the format must have texels of at
// least four bytes; a narrower one would be written past the end of its last row.
Texture2D* MakeSolidTexture(const char* name, uint32_t format, const uint8_t (&color)[4], bool mipChain = false)
{
    return MakePixelTexture(name, 4, 4, format, mipChain,
                            [&](int32_t, int32_t, uint8_t* texel) { std::memcpy(texel, color, 4); });
}

// Clamping matters for the lookup tables: with wrapping, filtering at one edge would blend in the
// opposite one, such as the bright start of the attenuation curve into its dark end. Null is
// accepted so that a builder's result can be passed straight in.
void ClampBuiltinTexture(Texture* texture)
{
    if (texture == nullptr)
        return;
    GLTextureSettings& settings = texture->GetSettings();
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = kTexWrapClamp;
    texture->ApplySettings();
}

// One texel per face is enough for a flat colour. As with the pixel textures, null means that no
// object was created, while a failed setup still returns the object.
Cubemap* MakeSolidCube(const char* name, const uint8_t (&color)[4])
{
    Cubemap* cube = CreateObjectFromCode<Cubemap>();
    if (cube == nullptr)
        return nullptr;
    cube->SetHideFlags(kObjectTextureHideFlags);
    cube->SetName(name);
    if (!cube->InitCubemap(1, 1, BuiltinColorFormat(), 0, 1, nullptr))
        return cube;
    for (int32_t face = 0; face < 6; ++face)
    {
        ImageReference image;
        if (cube->GetWritableImageData(image, face, 0))
            image.ClearImage(ColorRGBA32(color[0], color[1], color[2], color[3]));
    }
    cube->UploadTextureNoMips();
    ClampBuiltinTexture(cube);
    return cube;
}

// A one-texel image of the 32-bit RGBA layout cleared to the colour, copied into each texel of `pixels`.
void FillSolidTexels(uint8_t* pixels, uint32_t bytes, const uint8_t (&color)[4])
{
    // Stops before a partial texel: with 10 bytes, bytes 0 to 7 are filled and the last two stay
    // as they were.
    for (uint32_t at = 0; at + 4 <= bytes; at += 4)
        std::memcpy(pixels + at, color, 4);
}

// Falls off as 1 / (1 + 25t), and from t = 0.64 is also multiplied by a linear fade so that it
// reaches zero at t = 1 without a jump. At 0 the result is 1, just below 0.64 about 1/17 = 0.059,
// and at 0.82 the fade is one half, giving 1/21.5 x 0.5 = 0.023.
float AttenuationCurve(float t)
{
    if (t > 1.0f)
        return 0.0f;
    const float a = 1.0f / (1.0f + 25.0f * t);
    if (t < 0.64f)
        return a;
    return a * (1.0f - (t - 0.64000005f) / 0.35999995f);
}

Texture2D* MakeAttenuationTexture(uint32_t format)
{
    const int32_t width = 1024;
    Texture2D* texture = MakePixelTexture("ZorvaAttenuation", width, 1, format, false,
                                          [&](int32_t x, int32_t, uint8_t* texel)
                                          {
                                              // The last texel is forced to zero because clamped
                                              // lookups beyond the end keep reading it. The curve
                                              // at 1023/1024 is still about 0.0001, which R16
                                              // would store as 7.
                                              const float v =
                                                  x == width - 1 ? 0.0f : AttenuationCurve(float(x) / float(width));
                                              // These cases must cover what
                                              // ChooseAttenuationFormat can return; the default
                                              // branch serves its two one-byte formats, R8 and
                                              // Alpha8.
                                              switch (format)
                                              {
                                              case kFormatR16_UNorm:
                                              {
                                                  const uint16_t value = TexelShort(v);
                                                  std::memcpy(texel, &value, 2);
                                                  break;
                                              }
                                              case kFormatR16_SFloat:
                                              case kFormatRGBA16_SFloat:
                                              {
                                                  const uint16_t half = FloatToHalf(v);
                                                  // The four-channel format gets the same value in
                                                  // each channel, so a shader may read any of them.
                                                  for (int32_t c = 0; c < (format == kFormatR16_SFloat ? 1 : 4); ++c)
                                                      std::memcpy(texel + 2 * c, &half, 2);
                                                  break;
                                              }
                                              default:
                                                  texel[0] = TexelByte(v);
                                                  break;
                                              }
                                          });
    ClampBuiltinTexture(texture);
    return texture;
}

float NHxSRGBEncode(float v)
{
    if (v >= 1.0f)
        return 1.0f;
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

// Tabulates a normalised power lobe, with the cosine-like base along x and roughness along y. Both
// axes are remapped, so a reader of the table has to apply the inverse mappings.
Texture2D* MakeNHxRoughnessTexture()
{
    const int32_t width = 256, height = 64;
    const bool wide = CanSampleR16();
    Texture2D* texture =
        MakePixelTexture("ZorvaNHxRoughness", width, height, wide ? kFormatR16_UNorm : kFormatR8_UNorm, false,
                         [&](int32_t x, int32_t y, uint8_t* texel)
                         {
                             // The fourth root packs columns more closely near n = 1, where sharp
                             // lobes change fastest: the last step is about 0.001 instead of the
                             // 0.004 of even spacing.
                             const float n = std::pow(float(x) / float(width - 1), 0.25f);
                             // Dividing by 63.5 keeps r below 1: the last row has r = 0.992.
                             const float r = float(y) / (float(height) - 0.5f);
                             // The logarithm's argument lies between 0.03 and 0.998, so it is
                             // never zero and there is no division by zero. The result is
                             // negative, but only its square is used. The exponent p falls from
                             // about 3 million in row 0 to about 1.12 in row 63.
                             const float l = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
                             const float p = l * l * 0.25f;
                             float v = std::pow(n, p) * ((p + 2.0f) / (2.0f * 3.14159265f)) / 445.72195f;
                             // Saturation has to come before encoding and storing, since the
                             // sharpest rows go far above 1 at n = 1.
                             v = NHxSRGBEncode(TexelSaturate(v));
                             // Fades the peak column of the sharpest rows, y = 0 to 3, towards
                             // zero: row 0 is multiplied by 0, row 1 by about 0.31 and row 3 by
                             // about 0.94.
                             if (x >= width - 1 && r <= 0.05f)
                                 v *= r / 0.05f;
                             if (wide)
                             {
                                 const uint16_t value = TexelShort(v);
                                 std::memcpy(texel, &value, 2);
                             }
                             else
                                 texel[0] = TexelByte(v);
                         });
    ClampBuiltinTexture(texture);
    return texture;
}

// Starts from the empty state so that nothing of an earlier set survives. A missing texture gives
// ID 0 but keeps its dimension. The dimension is not checked here and must be a valid index.
void SetDefaultTexEnv(ShaderTextureProperty& env, int32_t dimension, int32_t name, bool flag)
{
    const Texture* texture = s_Textures.defaults[dimension];
    env = kEmptyTexEnv;
    env.Assign(texture != nullptr ? texture->GetTextureID() : 0, dimension, 0, flag ? 1 : 0, name);
}
} // namespace

namespace generatedtextures
{
// Level k of the lower half lights exactly k texels, because each threshold from 0 to 7 occurs
// once and a 9 is never exceeded. The upper half holds the complements, so level 15 - k lights 16
// - k: level 3 has 3 lit texels and level 12 the other 13. The count thus jumps from 7 at level 7
// to 9 at level 8, and level 15 is full.
void FillDitherLevels(uint8_t levels[256])
{
    static const uint8_t kThresholds[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int32_t k = 0; k < 8; ++k)
        for (int32_t j = 0; j < 16; ++j)
        {
            levels[k * 16 + j] = k > kThresholds[j] ? 255 : 0;
            // The complement is computed as an int, so the cast is needed to bring it back to 0 or
            // 255.
            levels[(15 - k) * 16 + j] = uint8_t(~levels[k * 16 + j]);
        }
}

// A format named by the device capabilities wins; 0 means no preference and selects R16 when it
// can be sampled, otherwise R8. A format added to the accepted list also needs a matching case in
// MakeAttenuationTexture.
uint32_t ChooseAttenuationFormat(uint32_t capsFormat, bool r16Samplable)
{
    const uint32_t format = capsFormat != 0 ? capsFormat : (r16Samplable ? kFormatR16_UNorm : kFormatR8_UNorm);
    switch (format)
    {
    case kFormatR16_UNorm:
    case kFormatR16_SFloat:
    case kFormatRGBA16_SFloat:
    case kFormatR8_UNorm:
    case kFormatAlpha8_UNorm:
        return format;
    default:
        WarningStringMsg("TextureFormat %d is not supported as attenuation texture, falling back to Alpha8",
                         int(format));
        return kFormatAlpha8_UNorm;
    }
}
} // namespace generatedtextures

void InitializeBuiltinTextures()
{
    if (s_Initialized)
        CleanupBuiltinTextures();
    s_Initialized = true;
    const uint32_t colorFormat = BuiltinColorFormat();

    // Uses a plain UNorm format so that no sRGB decoding bends the vector: unpacked as 2v - 1, the
    // texel gives about (-0.004, -0.004, 1), a normal pointing straight out of the surface.
    s_Textures.normalMap = MakeSolidTexture("ZorvaNormalMap", kFormatRGBA8_UNorm, {127, 127, 255, 255});
    s_Textures.white = MakeSolidTexture("ZorvaWhite", colorFormat, {255, 255, 255, 255});
    s_Textures.black = MakeSolidTexture("ZorvaBlack", colorFormat, {0, 0, 0, 0});
    s_Textures.randomRotation = MakePixelTexture("ZorvaRandomRotation", 16, 16, kFormatRGBA8_UNorm, false,
                                                 [](int32_t, int32_t, uint8_t* texel)
                                                 {
                                                     // Keeps 23 random bits, which a float holds exactly,
                                                     // and scales them to a fraction below 1, so the
                                                     // angle stays within one turn.
                                                     const float angle = float(NextRotationRandom() & 0x7FFFFF) *
                                                                         (1.0f / 8388608.0f) *
                                                                         (2.0f * 3.14159265358979f);
                                                     // Stores the rotation matrix (cos, -sin, sin, cos)
                                                     // moved from -1..1 to 0..1. Angle 0 gives the bytes
                                                     // 255, 128, 128, 255.
                                                     const float s = std::sin(angle), c = std::cos(angle);
                                                     texel[0] = TexelByte(TexelSaturate(0.5f * c + 0.5f));
                                                     texel[1] = TexelByte(TexelSaturate(0.5f - 0.5f * s));
                                                     texel[2] = TexelByte(TexelSaturate(0.5f * s + 0.5f));
                                                     texel[3] = texel[0];
                                                 });
    s_Textures.red = MakeSolidTexture("ZorvaRed", colorFormat, {255, 0, 0, 0}, true);
    s_Textures.grey = MakeSolidTexture("ZorvaGrey", colorFormat, {127, 127, 127, 127});
    s_Textures.linearGrey = MakeSolidTexture("ZorvaLinearGrey", kFormatRGBA8_UNorm, {127, 127, 127, 127});
    // Column x holds the value x in all four channels; the width of 256 makes each byte value
    // appear once per row.
    s_Textures.grayscaleRamp = MakePixelTexture("ZorvaGrayscaleRamp", 256, 2, kFormatRGBA8_UNorm, false,
                                                [](int32_t x, int32_t, uint8_t* texel) { std::memset(texel, x, 4); });
    s_Textures.halo = MakePixelTexture("ZorvaHalo", 64, 64, kFormatAlpha8_UNorm, false,
                                       [](int32_t x, int32_t y, uint8_t* texel)
                                       {
                                           const int32_t half = 32;
                                           // Measures from texel centres, so the halo is
                                           // symmetric: columns 31 and 32 lie at -1/64 and +1/64.
                                           // Beyond radius 1 the squared distance is capped at 1,
                                           // which gives 0 in the corners.
                                           const float dx = (float(x - half) + 0.5f) / float(half);
                                           const float dy = (float(y - half) + 0.5f) / float(half);
                                           // Truncated, so that the four centre texels hold 254.
                                           texel[0] = uint8_t((1.0f - std::min(dx * dx + dy * dy, 1.0f)) * 255.0f);
                                       });
    ClampBuiltinTexture(s_Textures.grayscaleRamp);
    ClampBuiltinTexture(s_Textures.halo);

    const GraphicsCaps& caps = GetGraphicsCaps();
    s_Textures.attenuation =
        MakeAttenuationTexture(generatedtextures::ChooseAttenuationFormat(caps.attenuationFormat, CanSampleR16()));
    s_Textures.blackCube = MakeSolidCube("ZorvaBlackCube", {0, 0, 0, 0});

    const uint8_t kMidGrey[4] = {128, 128, 128, 128};
    s_Textures.defaults[kTexDim2D] =
        MakePixelTexture("ZorvaDefault2D", 16, 16, colorFormat, false,
                         [&](int32_t, int32_t, uint8_t* texel) { std::memcpy(texel, kMidGrey, 4); });
    // Without support the entry stays null, and lookups for this dimension then give ID 0. The
    // array and cube array defaults below work the same way.
    if (caps.has3DTextures)
    {
        Texture3D* volume = CreateObjectFromCode<Texture3D>();
        if (volume != nullptr)
        {
            volume->SetHideFlags(kObjectTextureHideFlags);
            volume->SetName("ZorvaDefault3D");
            if (volume->InitTexture3D(1, 1, 1, colorFormat, false))
            {
                FillSolidTexels(volume->GetPixelData(), volume->GetDataSize(), kMidGrey);
                volume->Upload(false);
            }
            // Recorded even if the storage could not be set up, so the object can still be found
            // by name.
            s_Textures.defaults[kTexDim3D] = volume;
        }
    }
    if ((caps.shaderCaps & kShaderRequire2DArray) != 0)
    {
        Texture2DArray* slices = CreateObjectFromCode<Texture2DArray>();
        if (slices != nullptr)
        {
            slices->SetHideFlags(kObjectTextureHideFlags);
            slices->SetName("ZorvaDefault2DArray");
            if (slices->InitTexture(1, 1, 1, colorFormat, false))
            {
                FillSolidTexels(slices->GetPixelData(), slices->GetDataSize(), kMidGrey);
                slices->Apply(false);
            }
            s_Textures.defaults[kTexDim2DArray] = slices;
        }
    }
    if ((caps.shaderCaps & kShaderRequireCubeArray) != 0)
    {
        CubemapArray* cubes = CreateObjectFromCode<CubemapArray>();
        if (cubes != nullptr)
        {
            cubes->SetHideFlags(kObjectTextureHideFlags);
            cubes->SetName("ZorvaDefaultCubeArray");
            if (cubes->InitCubemapArray(1, 1, 1, colorFormat, false))
            {
                FillSolidTexels(cubes->GetPixelData(), cubes->GetDataSize(), kMidGrey);
                cubes->Upload(false);
            }
            s_Textures.defaults[kTexDimCubeArray] = cubes;
        }
    }
    s_Textures.defaults[kTexDimCube] = MakeSolidCube("ZorvaDefaultCube", kMidGrey);

    // Entry 1 is filled only after the environments: an "any" property left unset binds nothing.
    const int32_t name = GetPropertyID("default TexEnvs");
    // Must follow the creation of the defaults, because each environment copies the texture ID at
    // this moment.
    for (int32_t d = 0; d < kDefaultTextureDimensions; ++d)
        SetDefaultTexEnv(s_DefaultTexEnvs[d], d, name, false);
    SetDefaultTexEnv(s_SpecialTexEnv2D, kTexDim2D, name, true);

    // The dither masks and the roughness table must exist before the device slots are bound at the
    // end, or their slots would receive ID 0.
    CreateDitherMaskTextures();
    s_Textures.nhxRoughness = MakeNHxRoughnessTexture();
    // From here on GetDefaultTextureID gives the 2D texture for this dimension, while its
    // environment keeps ID 0.
    s_Textures.defaults[kTexDimAny] = s_Textures.defaults[kTexDim2D];
    SetDefaultTextureEnvironments();
}

// Leaves the device's slots as they were last bound, and the random state too. Until the next
// initialisation the getters return null or 0.
void CleanupBuiltinTextures()
{
    s_Textures = BuiltinTextureSet();
    for (ShaderTextureProperty& env : s_DefaultTexEnvs)
        env = kEmptyTexEnv;
    s_SpecialTexEnv2D = kEmptyTexEnv;
    s_Initialized = false;
}

void CreateDitherMaskTextures()
{
    uint8_t levels[256];
    generatedtextures::FillDitherLevels(levels);
    Texture2D* strip = CreateObjectFromCode<Texture2D>();
    if (strip != nullptr)
    {
        strip->SetHideFlags(kObjectTextureHideFlags);
        strip->SetName("ZorvaDitherMask2D");
        strip->SetIsReadable(true);
        ImageReference image;
        if (strip->InitTextureFromGraphicsFormat(4, 64, kFormatAlpha8_UNorm, 0, 1, 1))
        {
            strip->UnshareTextureData();
            // Row y starts at byte 4y, so level k fills rows 4k to 4k + 3: the second row of level
            // 3 is row 13, bytes 52 to 55.
            if (strip->GetWritableImageData(image, 0, 0))
                for (int32_t y = 0; y < 64; ++y)
                    std::memcpy(image.GetRowPtr(y), levels + y * 4, 4);
            strip->UploadTexture();
        }
        s_Textures.ditherMask2D = strip;
    }
    // The strip is already stored by now; the volume's pointer is left alone and its slot is bound
    // as ID 0 while that is null.
    if (!GetGraphicsCaps().has3DTextures)
        return;
    Texture3D* volume = CreateObjectFromCode<Texture3D>();
    if (volume == nullptr)
        return;
    volume->SetHideFlags(kObjectTextureHideFlags);
    volume->SetName("ZorvaDitherMask3D");
    // The 4 x 4 x 16 volume of one-byte texels has the same layout as the level array, with slice
    // z at byte 16z, so one copy fills it. The size check keeps that copy inside the buffer.
    if (volume->InitTexture3D(4, 4, 16, kFormatAlpha8_UNorm, false) && volume->GetDataSize() >= sizeof(levels))
    {
        std::memcpy(volume->GetPixelData(), levels, sizeof(levels));
        volume->Upload(false);
    }
    s_Textures.ditherMask3D = volume;
}

// Reads the current pointers on each call, so it can be run again after the set changes; the IDs
// already in the slots do not update themselves.
void SetDefaultTextureEnvironments()
{
    if (!HasGfxDevice())
        return;
    const Texture* white = s_Textures.white;
    const Texture* black = s_Textures.black;
    const Texture* grey = s_Textures.grey;
    const Texture* linearGrey = s_Textures.linearGrey;
    const Texture* ramp = s_Textures.grayscaleRamp;
    const Texture* blackCube = s_Textures.blackCube;
    // The position in this list is the slot number on the device, so entries must not be
    // reordered, and a texture serving several slots is simply repeated.
    const Texture* const bindings[] = {white,
                                       black,
                                       s_Textures.red,
                                       grey,
                                       grey,
                                       linearGrey,
                                       linearGrey,
                                       ramp,
                                       ramp,
                                       s_Textures.normalMap,
                                       blackCube,
                                       black,
                                       black,
                                       black,
                                       white,
                                       black,
                                       black,
                                       black,
                                       s_Textures.ditherMask3D,
                                       s_Textures.ditherMask2D,
                                       s_Textures.randomRotation,
                                       s_Textures.nhxRoughness,
                                       blackCube};
    static_assert(sizeof(bindings) / sizeof(bindings[0]) == 23, "environments 23 and 24 are not bound here");
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (size_t index = 0; index < sizeof(bindings) / sizeof(bindings[0]); ++index)
    {
        // Marks the values as changed along with the new words below.
        values.dirty = 1;
        const Texture* texture = bindings[index];
        // A slot holds the texture ID and its dimension; a missing texture clears both, so no
        // stale binding remains.
        values.texEnvs[index].words[0] = texture != nullptr ? texture->GetTextureID() : 0;
        values.texEnvs[index].words[1] = texture != nullptr ? uint64_t(texture->GetDimension()) : 0;
    }
}

// Like the getters below, returns null before initialisation and after cleanup. A pointer kept
// across a second initialisation still refers to the texture of the old set.
Texture2D* GetWhiteTexture()
{
    return s_Textures.white;
}

Texture2D* GetBlackTexture()
{
    return s_Textures.black;
}

Texture2D* GetRedTexture()
{
    return s_Textures.red;
}

Texture2D* GetNormalMapTexture()
{
    return s_Textures.normalMap;
}

Texture2D* GetAttenuationTexture()
{
    return s_Textures.attenuation;
}

Texture2D* GetHaloTexture()
{
    return s_Textures.halo;
}

Cubemap* GetBlackCubeTexture()
{
    return s_Textures.blackCube;
}

TextureID GetBlackTextureID()
{
    return s_Textures.black != nullptr ? s_Textures.black->GetTextureID() : 0;
}

TextureID GetBlackCubeTextureID()
{
    return s_Textures.blackCube != nullptr ? s_Textures.blackCube->GetTextureID() : 0;
}

// The range is tested before the array is read, so any integer may be passed.
TextureID GetDefaultTextureID(int32_t dimension)
{
    if (dimension < 0 || dimension >= kDefaultTextureDimensions || s_Textures.defaults[dimension] == nullptr)
        return 0;
    return s_Textures.defaults[dimension]->GetTextureID();
}

// With `special` set the dimension is ignored. The reference points to file-level storage whose
// contents change on cleanup and initialisation, so copy the value if it must outlast those.
const ShaderTextureProperty& GetDefaultTexEnv(int32_t dimension, bool special)
{
    if (special)
        return s_SpecialTexEnv2D;
    if (dimension < 0 || dimension >= kDefaultTextureDimensions)
        return kEmptyTexEnv;
    return s_DefaultTexEnvs[dimension];
}

// Compares names exactly, including case, and returns the first match; the name must not be null.
// Default entries 0 and 1 are left out: the first has no texture and the second repeats the 2D
// default.
Texture* FindBuiltinTexture(const char* name)
{
    Texture* const all[] = {
        s_Textures.normalMap,    s_Textures.white,        s_Textures.black,       s_Textures.randomRotation,
        s_Textures.red,          s_Textures.grey,         s_Textures.linearGrey,  s_Textures.grayscaleRamp,
        s_Textures.halo,         s_Textures.attenuation,  s_Textures.blackCube,   s_Textures.nhxRoughness,
        s_Textures.ditherMask2D, s_Textures.ditherMask3D, s_Textures.defaults[2], s_Textures.defaults[3],
        s_Textures.defaults[4],  s_Textures.defaults[5],  s_Textures.defaults[6]};
    for (Texture* texture : all)
        if (texture != nullptr && std::strcmp(texture->GetName(), name) == 0)
            return texture;
    return nullptr;
}
