// The built-in textures made on the OpenGL ES device (Mesa): their stored texels, the attenuation formats, the
// random-rotation pattern across initialisations, the dither masks, the default environments and what a
// shader reads from a texture property that nothing set.

#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderDrawGLES.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace
{
using namespace shadertest;

// Build looks up each of these names to collect the textures that must be deleted. A name that
// finds nothing, such as the dither volume on a device without 3D textures, is skipped.
const char* const kBuiltinTextureNames[] = {"ZorvaNormalMap",    "ZorvaWhite",
                                            "ZorvaBlack",        "ZorvaRandomRotation",
                                            "ZorvaRed",          "ZorvaGrey",
                                            "ZorvaLinearGrey",   "ZorvaGrayscaleRamp",
                                            "ZorvaHalo",         "ZorvaAttenuation",
                                            "ZorvaBlackCube",    "ZorvaDefault2D",
                                            "ZorvaDefault3D",    "ZorvaDefaultCubeArray",
                                            "ZorvaDefaultCube",  "ZorvaNHxRoughness",
                                            "ZorvaDitherMask2D", "ZorvaDitherMask3D",
                                            "ZorvaDefault2DArray"};

// Samples _Tex at the middle of its level LOD.
std::string SampleGlsl(const char* lod)
{
    // The level is pasted in as source text, so it has to be a float literal such as "0.0": GLSL
    // ES does not convert an integer to float implicitly.
    return std::string("#ifdef VERTEX\n"
                       "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                       "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "uniform highp sampler2D _Tex;\n"
                       "ZORVA_FRAGMENT_OUTPUT\n"
                       "void main() { ZORVA_FRAG_COLOR = textureLod(_Tex, vec2(0.5), ") +
           lod + "); }\n#endif\n";
}

class GeneratedTexturesGLESTest : public ShaderDrawGLESTest
{
protected:
    void SetUp() override
    {
        ShaderDrawGLESTest::SetUp();
        // Copied before the first Build, since tests overwrite the live caps to steer what gets
        // built. TearDown writes this copy back.
        m_Caps = GetGraphicsCaps();
        Build();
    }
    void TearDown() override
    {
        // The textures and shaders are deleted before the base class tears down, and the caps are
        // restored whether or not the test changed them.
        Forget();
        CleanupBuiltinTextures();
        GetGraphicsCaps() = m_Caps;
        for (Shader* shader : m_Shaders)
            DeleteObjectAndUnregister(shader);
        ShaderDrawGLESTest::TearDown();
    }

    // A new set; the previous one stays alive until the test ends, as it does in the engine.
    void Build()
    {
        // After a repeated call the names find the new textures, so m_Built gathers the textures
        // of every set. Being a set, it holds a texture only once even if a later lookup finds the
        // same one, which prevents a double deletion.
        InitializeBuiltinTextures();
        for (const char* name : kBuiltinTextureNames)
            if (Texture* texture = FindBuiltinTexture(name))
                m_Built.insert(texture);
    }
    void Forget()
    {
        for (Texture* texture : m_Built)
            DeleteObjectAndUnregister(texture);
        // Cleared so that a test may call this itself: the call in TearDown then deletes only what
        // was built afterwards.
        m_Built.clear();
    }

    static const uint8_t* Texels(const char* name)
    {
        // The cast is unchecked, so the name must belong to a 2D texture. The result is null when
        // the texture or its data is absent, and it must not be used after Forget has deleted the
        // texture.
        const Texture2D* texture = static_cast<const Texture2D*>(FindBuiltinTexture(name));
        return texture != nullptr && texture->GetSharedTextureData() != nullptr
                   ? texture->GetSharedTextureData()->GetData()
                   : nullptr;
    }

    // Draws a shader of one texture property "_Tex" with the default name, nothing set, and reads the middle.
    Pixel DrawUnsetProperty(const char* defaultName, const char* lod = "0.0")
    {
        // The fragment source depends on the level, so it is written again on each call, before
        // the shader that names it is built.
        m_Sources.Glsl("sample.glsl", SampleGlsl(lod));
        Shader* shader =
            LoadBuilt(m_Sources.Build(std::string("shader Test/Unset\nproperty _Tex texture ") + defaultName +
                                      " 2\nsubshader\npass\ncull 0\nztest 8\nzwrite 0\n"
                                      "variant sample.glsl\n"));
        m_Shaders.push_back(shader);
        // The material takes only the shader's default properties and nothing assigns _Tex, so
        // what is drawn comes from the default name in the property line.
        UseMaterial(shader->CreateDefaultPropertiesCopy(kMemTempAlloc));
        DrawWith(*shader->GetShaderImpl()->GetActiveSubShader().GetPass(0), ColorRGBAf(0, 0, 1, 1));
        return Capture();
    }

    GraphicsCaps m_Caps;
    std::set<Texture*> m_Built;
    ShaderSourceFolder m_Sources;
    std::vector<Shader*> m_Shaders;
};

TEST_F(GeneratedTexturesGLESTest, TheHaloAttenuationAndDefaultsHoldTheirTexels)
{
    const uint8_t* halo = Texels("ZorvaHalo");
    ASSERT_NE(nullptr, halo);
    // The halo is 64 texels wide with one byte each, so texel (31, 31) is byte 31 * 64 + 31 =
    // 2015. The four texels around the centre must be equal, and the four corners, bytes 0, 63,
    // 4032 and 4095, must be black.
    for (int32_t y : {31, 32})
        for (int32_t x : {31, 32})
            EXPECT_EQ(254, halo[y * 64 + x]) << x << ", " << y;
    for (int32_t at : {0, 63, 63 * 64, 64 * 64 - 1})
        EXPECT_EQ(0, halo[at]) << at;

    const uint8_t* white = Texels("ZorvaWhite");
    const uint8_t* bump = Texels("ZorvaNormalMap");
    ASSERT_TRUE(white != nullptr && bump != nullptr);
    EXPECT_EQ(0, std::memcmp(white, "\xFF\xFF\xFF\xFF", 4));
    // Texel 15 starts at byte 60. Its 127, 127, 255 is a flat normal: 127 / 255 * 2 - 1 is about
    // -0.004 for x and y, and z is 1.
    EXPECT_EQ(0, std::memcmp(bump + 15 * 4, "\x7F\x7F\xFF\xFF", 4));

    // The environment of "any" keeps no texture while the default texture of "any" is the 2D one.
    EXPECT_EQ(0u, GetDefaultTexEnv(kTexDimAny).textureID);
    EXPECT_NE(0u, GetDefaultTextureID(kTexDimAny));
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D), GetDefaultTextureID(kTexDimAny));
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D), GetDefaultTexEnv(kTexDim2D).textureID);
    EXPECT_EQ(kTexDimCube, GetDefaultTexEnv(kTexDimCube).dimension);
    EXPECT_EQ(1, GetDefaultTexEnv(kTexDim2D, true).multisampled);
    // The array default exists where the device has texture arrays (OpenGL ES 3 has).
    ASSERT_NE(0u, GetGraphicsCaps().shaderCaps & kShaderRequire2DArray);
    // The assertion above has to come first: without texture arrays the lookup of the array
    // texture on the next line could not be dereferenced.
    EXPECT_NE(0u, GetDefaultTextureID(kTexDim2DArray));
    EXPECT_EQ(kTexDim2DArray, FindBuiltinTexture("ZorvaDefault2DArray")->GetDimension());
    EXPECT_EQ(GetBlackTexture()->GetTextureID(), GetBlackTextureID());
    EXPECT_EQ(GetBlackCubeTexture()->GetTextureID(), GetBlackCubeTextureID());

    // The device's built-in environments: "bump" the normal map, "zorva_SpecCube0" the black cube.
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    // In each entry words[0] carries the texture ID and words[1] the dimension, widened to 64
    // bits.
    EXPECT_EQ(GetNormalMapTexture()->GetTextureID(), values.texEnvs[9].words[0]);
    EXPECT_EQ(uint64_t(kTexDimCube), values.texEnvs[22].words[1]);
    EXPECT_EQ(GetBlackCubeTextureID(), values.texEnvs[22].words[0]);
}

TEST_F(GeneratedTexturesGLESTest, EachAttenuationFormatStoresTheCurveFromOneToZero)
{
    struct Case
    {
        // What the caps ask for, as opposed to the format the texture really ends up with. They
        // differ only in the last case, where RGBA8 falls back to one-byte Alpha8 and logs a
        // warning.
        uint32_t capsFormat;
        uint32_t stored;
        int32_t texelBytes;
        bool warns;
    };
    const Case cases[] = {
        {kFormatR16_UNorm, kFormatR16_UNorm, 2, false},         {kFormatR16_SFloat, kFormatR16_SFloat, 2, false},
        {kFormatRGBA16_SFloat, kFormatRGBA16_SFloat, 8, false}, {kFormatR8_UNorm, kFormatR8_UNorm, 1, false},
        {kFormatAlpha8_UNorm, kFormatAlpha8_UNorm, 1, false},   {kFormatRGBA8_UNorm, kFormatAlpha8_UNorm, 1, true},
    };
    for (const Case& c : cases)
    {
        // A capture for each case, so that the warning of one case is not counted in another.
        LogCapture log;
        GetGraphicsCaps().attenuationFormat = c.capsFormat;
        // Forget is not called first, so the earlier sets pile up in m_Built until TearDown. The
        // lookups below read the set just made.
        Build();
        EXPECT_EQ(c.warns ? 1 : 0, log.Count("TextureFormat " + std::to_string(c.capsFormat) +
                                             " is not supported as attenuation texture, falling back to Alpha8"))
            << c.capsFormat;
        const uint8_t* texels = Texels("ZorvaAttenuation");
        ASSERT_NE(nullptr, texels);
        // The curve is 1024 texels long, so the last one starts at 1023 * texelBytes, which is
        // byte 8184 for RGBA16.
        const uint8_t* last = texels + 1023 * c.texelBytes;
        uint16_t first16 = 0, last16 = 0;
        // Copied rather than read through a cast pointer, which avoids alignment trouble. For
        // one-byte formats it spans two texels, and the default branch checks texels[0] instead.
        std::memcpy(&first16, texels, 2);
        switch (c.stored)
        {
        case kFormatR16_UNorm:
            EXPECT_EQ(65535, first16);
            break;
        case kFormatR16_SFloat:
            EXPECT_EQ(FloatToHalf(1.0f), first16);
            break;
        case kFormatRGBA16_SFloat:
            // Texel 100 (t = 0.098): the same half in all four channels.
            for (int32_t channel = 0; channel < 4; ++channel)
            {
                uint16_t value = 0;
                std::memcpy(&value, texels + 100 * 8 + channel * 2, 2);
                // 25 * 100 / 1024 is 2.441, so the expected value is 1 / 3.441, about 0.291,
                // converted to half.
                EXPECT_EQ(FloatToHalf(1.0f / (1.0f + 25.0f * (100.0f / 1024.0f))), value) << channel;
            }
            EXPECT_EQ(FloatToHalf(1.0f), first16);
            break;
        default:
            EXPECT_EQ(255, texels[0]) << c.capsFormat;
        }
        // Joining the bytes gives zero only if every byte of the last texel is zero. The formula
        // alone would leave about 0.038 there, or 10 in a byte, so this checks that the end is
        // forced to black.
        for (int32_t b = 0; b < c.texelBytes; ++b)
            last16 |= last[b];
        EXPECT_EQ(0, last16) << c.capsFormat;
        // At t = 0.64 the curve is 1/17: texel 655 (t = 0.6396) just before it.
        if (c.stored == kFormatR8_UNorm)
        {
            // 25 * 655 / 1024 is 15.991, and 255 / 16.991 is 15.008, so the rounded byte is 15.
            EXPECT_EQ(int(1.0f / (1.0f + 25.0f * 655.0f / 1024.0f) * 255.0f + 0.5f), texels[655]);
        }
    }
}

TEST_F(GeneratedTexturesGLESTest, ASecondInitialisationMakesANewRotationPattern)
{
    // The 1024 bytes are copied because the lookup after the next Build returns another texture's
    // texels.
    std::vector<uint8_t> first(Texels("ZorvaRandomRotation"), Texels("ZorvaRandomRotation") + 16 * 16 * 4);
    // Each texel is a unit rotation: alpha repeats red and red, green, blue are cos and sin halves.
    for (size_t at = 0; at < first.size(); at += 4)
    {
        EXPECT_EQ(first[at], first[at + 3]);
        // Green and blue are opposite halves around the middle, so they add up to 255. The
        // tolerance of 1 covers rounding: 191.25 and 63.75 cut to 191 and 63 give 254.
        EXPECT_NEAR(255, int(first[at + 1]) + int(first[at + 2]), 1);
    }
    Build();
    std::vector<uint8_t> second(Texels("ZorvaRandomRotation"), Texels("ZorvaRandomRotation") + 16 * 16 * 4);
    // This would fail if each initialisation restarted the same random sequence.
    EXPECT_NE(first, second);
}

TEST_F(GeneratedTexturesGLESTest, TheDitherMaskLevelsFillFromOneToSixteenPixels)
{
    const uint8_t* strip = Texels("ZorvaDitherMask2D");
    ASSERT_NE(nullptr, strip);
    // Each level is 16 consecutive bytes of the strip, so level 1 begins at byte 16. Only fully
    // set pixels of 255 are counted.
    auto setPixels = [&](int32_t level)
    {
        int32_t count = 0;
        for (int32_t j = 0; j < 16; ++j)
            count += strip[level * 16 + j] == 255 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(255, strip[16]);
    EXPECT_EQ(1, setPixels(1));
    EXPECT_EQ(0, setPixels(0));
    // Sixteen levels cannot hold all 17 counts from 0 to 16, so one is left out. It is 8: level 8
    // already has 9 pixels, and the loop below checks that no level has 8.
    EXPECT_EQ(9, setPixels(8));
    EXPECT_EQ(16, setPixels(15));
    for (int32_t level = 0; level < 16; ++level)
        EXPECT_NE(8, setPixels(level)) << level;

    ASSERT_TRUE(GetGraphicsCaps().has3DTextures);
    Texture3D* volume = static_cast<Texture3D*>(FindBuiltinTexture("ZorvaDitherMask3D"));
    ASSERT_NE(nullptr, volume);
    // The volume holds the same 16 levels of 16 bytes in the same order, 256 bytes in all.
    EXPECT_EQ(0, std::memcmp(strip, volume->GetPixelData(), 256));
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    EXPECT_EQ(volume->GetTextureID(), values.texEnvs[18].words[0]);
    EXPECT_EQ(uint64_t(kTexDim3D), values.texEnvs[18].words[1]);
    EXPECT_EQ(FindBuiltinTexture("ZorvaDitherMask2D")->GetTextureID(), values.texEnvs[19].words[0]);
}

TEST_F(GeneratedTexturesGLESTest, WithoutVolumeTexturesTheDitherVolumeAndItsDefaultStayEmpty)
{
    // The set from SetUp includes a dither volume, so it is deleted before the caps change.
    // Calling this after Build would delete the new set as well.
    Forget();
    GetGraphicsCaps().has3DTextures = false;
    Build();
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    // Both words must be zero: neither a texture ID nor a dimension may remain from the first
    // initialisation.
    EXPECT_EQ(0u, values.texEnvs[18].words[0]);
    EXPECT_EQ(0u, values.texEnvs[18].words[1]);
    EXPECT_EQ(nullptr, FindBuiltinTexture("ZorvaDitherMask3D"));
    EXPECT_EQ(0u, GetDefaultTextureID(kTexDim3D));
    EXPECT_EQ(0u, GetDefaultTexEnv(kTexDim3D).textureID);
}

TEST_F(GeneratedTexturesGLESTest, AnUnsetTexturePropertyReadsItsDefault)
{
    // The drawn pixels equal the stored bytes of the defaults: bump returns the 127, 127, 255 of
    // the normal map, and black has zero alpha too.
    EXPECT_EQ((Pixel{255, 255, 255, 255}), DrawUnsetProperty("white"));
    EXPECT_EQ((Pixel{127, 127, 255, 255}), DrawUnsetProperty("bump"));
    EXPECT_EQ((Pixel{0, 0, 0, 0}), DrawUnsetProperty("black"));
    // "ZorvaRed" has a full chain: its 1 x 1 level is red with no alpha as well.
    EXPECT_EQ((Pixel{255, 0, 0, 0}), DrawUnsetProperty("red", "8.0"));
}
} // namespace
