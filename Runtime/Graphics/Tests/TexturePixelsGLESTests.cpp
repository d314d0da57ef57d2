// Texture pixels on the OpenGL ES device (Mesa): a drawn frame read back into a texture with ReadPixels and
// drawn again, a cube map's six faces sampled along the six axes, and each slice of a volume texture
// sampled at its own depth.

#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Tests/TextureDrawGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/LoadingEngineTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using texturedraw::ExpectSamePixels;

// Pixel i of the row samples the cube along axis i (+X, -X, +Y, -Y, +Z, -Z).
constexpr const char* kCubeAxesGLES = "#version 300 es\n"
                                      "precision highp float;\n"
                                      "#ifdef VERTEX\n"
                                      "uniform mat4 zorva_ObjectToWorld;\n"
                                      "in vec4 in_POSITION0;\n"
                                      "void main() { gl_Position = zorva_ObjectToWorld * in_POSITION0; }\n"
                                      "#endif\n"
                                      "#ifdef FRAGMENT\n"
                                      "uniform highp samplerCube _MainTex;\n"
                                      "out vec4 fragColor;\n"
                                      "void main() {\n"
                                      "  int i = int(gl_FragCoord.x);\n"
                                      "  vec3 axes[6] = vec3[6](vec3(1,0,0), vec3(-1,0,0), vec3(0,1,0),\n"
                                      "                         vec3(0,-1,0), vec3(0,0,1), vec3(0,0,-1));\n"
                                      "  fragColor = texture(_MainTex, axes[i]);\n"
                                      "}\n"
                                      "#endif\n";

// Pixel i of the row samples the middle of slice i of a four-slice volume.
constexpr const char* kVolumeSlicesGLES = "#version 300 es\n"
                                          "precision highp float;\n"
                                          "#ifdef VERTEX\n"
                                          "uniform mat4 zorva_ObjectToWorld;\n"
                                          "in vec4 in_POSITION0;\n"
                                          "void main() { gl_Position = zorva_ObjectToWorld * in_POSITION0; }\n"
                                          "#endif\n"
                                          "#ifdef FRAGMENT\n"
                                          "uniform highp sampler3D _MainTex;\n"
                                          "out vec4 fragColor;\n"
                                          "void main() {\n"
                                          "  float slice = (floor(gl_FragCoord.x) + 0.5) / 4.0;\n"
                                          "  fragColor = texture(_MainTex, vec3(0.5, 0.5, slice));\n"
                                          "}\n"
                                          "#endif\n";

// These tests draw with a real OpenGL ES device and compare the bytes that come back. The base
// fixture provides the device, target, quad and property sheet; this class makes that device the
// global one, which the texture classes upload through, and adds a draw for cube and volume
// textures. Each test fills CPU pixels, uploads them, draws them and compares the result with the
// colours it started from.
class TexturePixelsGLESTest : public TextureDrawGLESTest<LoadingEngineTest>
{
protected:
    void SetUp() override
    {
        // The base comes first because m_Device, used two lines below, is set up there.
        TextureDrawGLESTest<LoadingEngineTest>::SetUp();
        m_PreviousClient = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // The textures are destroyed while m_Device is still the global device and before the base
        // tears down, so their GL textures are released on the device that made them.
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        SetGfxDevice(m_PreviousClient);
        TextureDrawGLESTest<LoadingEngineTest>::TearDown();
    }
    template <class T> T& New()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        // Nearest filtering returns single texels unblended, which is what allows drawn pixels to
        // be compared with the source colours.
        object->GetSettings().m_FilterMode = kTexFilterNearest;
        return *object;
    }

    // Draws the texture of that dimension with the program over width x 1 pixels and reads them back.
    std::vector<uint8_t> DrawRow(const char* source, TextureID id, int32_t dimension, int32_t width)
    {
        // Creating the program also fills this with the parameter layout. TakeParameters hands
        // that over below, and the unique_ptr then owns it.
        GpuProgramCreationParameters info;
        std::unique_ptr<GpuProgram> program(m_Device->CreateGpuProgram(
            kGpuProgramGLES3, reinterpret_cast<const uint8_t*>(source), std::strlen(source), info));
        EXPECT_TRUE(program != nullptr && program->IsSupported());
        if (program == nullptr)
            return {};
        std::unique_ptr<GpuProgramParameters> parameters(info.TakeParameters());
        RenderTargetSetup setup;
        // Fields that are not set below are meant to be zero, so the whole struct is cleared
        // first.
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = m_Target;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        setup.flags = 0x10;
        m_Device->SetRenderTargets(setup);
        m_Device->Clear(1, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        // The texture has to be on the sheet before PrepareValuesFromSheet runs, because that call
        // turns the sheet's values into the stream the shader is given.
        m_Sheet->SetTextureWithID(GetPropertyID("_MainTex"), id, dimension, 0);
        // The stream is a member and outlives a draw, so values from an earlier one are dropped
        // first.
        m_Stream.clear();
        parameters->PrepareValuesFromSheet(*m_Sheet, m_Stream);
        // Slot 0 stays empty and the program sits in slot 1. The parameters and the value data use
        // the same index, so the three arrays must be kept in step.
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, program.get()};
        const GpuProgramParameters* programParameters[kGfxShaderStageCount] = {nullptr, parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {nullptr, m_Stream.data()};
        m_Device->SetShadersThreadable(programs, programParameters, data);
        const GfxTextureBinding binding = {0, 0, dimension, id};
        m_Device->SetTextures(1, 1, &binding);
        Matrix4x4f world;
        world.SetIdentity();
        // A scale of 2 and a shift of -1 take positions from 0..1 to the clip range -1..1: 0
        // becomes -1 and 1 becomes 1. The quad then fills the viewport.
        world.Get(0, 0) = world.Get(1, 1) = 2.0f;
        world.Get(0, 3) = world.Get(1, 3) = -1.0f;
        m_Device->SetWorldMatrix(world);
        // With this viewport gl_FragCoord.x runs from 0.5 to width - 0.5, so the shaders get one
        // whole index per pixel, from 0 to width - 1.
        m_Device->SetViewport(RectInt(0, 0, width, 1));
        GfxBuffer* streams[1] = {m_Vertices};
        const uint32_t strides[1] = {12};
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration);
        std::vector<uint8_t> pixels(size_t(width) * 4);
        EXPECT_TRUE(m_Device->CaptureScreenshot(RectInt(0, 0, width, 1), pixels.data()));
        // GL keeps an error until it is asked for, so one check at the end covers the draw and the
        // readback together.
        EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
        return pixels;
    }

    GfxDevice* m_PreviousClient = nullptr;
    std::vector<Object*> m_Objects;
};

TEST_F(TexturePixelsGLESTest, AFrameReadIntoATextureDrawsTheSameAgain)
{
    // A patterned texture drawn texel for pixel into the target.
    Texture2D& source = New<Texture2D>();
    source.SetIsReadable(true);
    ASSERT_TRUE(source.InitTexture(16, 16, 4, 0));
    std::vector<ColorRGBA32> pattern(256);
    // Red follows the column and green the row, so no two pixels are alike and a shifted, flipped
    // or transposed image cannot pass. Pixel 17, at column 1 and row 1, is (16, 16, 119, 255).
    for (int32_t i = 0; i < 256; ++i)
        pattern[size_t(i)] = ColorRGBA32(uint8_t(i % 16 * 16), uint8_t(i / 16 * 16), uint8_t(i * 7), 255);
    source.SetPixels32(0, pattern.data(), 256);
    source.Apply(false, false);
    const std::vector<uint8_t> first = DrawAndReadBack(source.GetTextureID(), 16, 16);
    // This first comparison settles that upload and drawing are exact. A later difference then has
    // to come from ReadPixels.
    ExpectSamePixels(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(pattern.data()),
                                          reinterpret_cast<const uint8_t*>(pattern.data()) + 1024),
                     first, 16);

    // The target's pixels read into a second texture, applied and drawn again.
    Texture2D& copy = New<Texture2D>();
    copy.SetIsReadable(true);
    ASSERT_TRUE(copy.InitTexture(16, 16, 4, 0));
    // ReadPixels takes its pixels from the target that is currently bound, so this relies on the
    // draw above being the last thing rendered.
    copy.ReadPixels(0, 0, 0, 16, 16, 0, 0, 0);
    copy.Apply(false, false);
    std::vector<ColorRGBA32> read(256);
    ASSERT_TRUE(copy.GetPixels32(0, read.data(), 256));
    EXPECT_EQ(pattern, read) << "the CPU copy holds the frame";
    const std::vector<uint8_t> second = DrawAndReadBack(copy.GetTextureID(), 16, 16);
    ExpectSamePixels(first, second, 16);

    // A rectangle starting left of the target reads from column 0 and only what fits.
    Texture2D& part = New<Texture2D>();
    part.SetIsReadable(true);
    ASSERT_TRUE(part.InitTexture(16, 16, 4, 0));
    // The last draw into the target was of the copy. The source is drawn again so that the
    // expected pixels come straight from the pattern.
    DrawAndReadBack(source.GetTextureID(), 16, 16);
    // Of the 14 columns starting at -10, only the target's columns 0 to 3 exist. They land in
    // columns 0 to 3 of the texture, and the other twelve keep the 0xCD fill.
    part.ReadPixels(0, -10, 0, 14, 16, 0, 0, 0);
    ASSERT_TRUE(part.GetPixels32(0, read.data(), 256));
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(x < 4 ? pattern[size_t(y * 16 + x)] : ColorRGBA32(0xCD, 0xCD, 0xCD, 0xCD),
                      read[size_t(y * 16 + x)])
                << x << ", " << y;
}

TEST_F(TexturePixelsGLESTest, ACubeMapsFacesSampleAlongTheSixAxes)
{
    // The six colours are all different, so two swapped faces show up as two wrong pixels. The
    // order is that of the axes in the shader, +X first and -Z last.
    const ColorRGBA32 faces[6] = {ColorRGBA32(255, 0, 0, 255),   ColorRGBA32(0, 255, 0, 255),
                                  ColorRGBA32(0, 0, 255, 255),   ColorRGBA32(255, 255, 0, 255),
                                  ColorRGBA32(0, 255, 255, 255), ColorRGBA32(255, 0, 255, 255)};
    Cubemap& cube = New<Cubemap>();
    cube.SetIsReadable(true);
    ASSERT_TRUE(cube.InitCubemap(4, 4, kFormatRGBA8_UNorm, 0, -1, nullptr));
    // Wrapping is asked for; the upload clamps anyway.
    cube.GetSettings().m_WrapU = cube.GetSettings().m_WrapV = kTexWrapRepeat;
    for (int32_t face = 0; face < 6; ++face)
    {
        const ColorRGBAf color(faces[face].r / 255.0f, faces[face].g / 255.0f, faces[face].b / 255.0f, 1.0f);
        std::vector<ColorRGBAf> colors(16, color);
        // Each face is filled with one flat colour, 16 pixels for 4 x 4. The test tells which face
        // an axis hits, but not how the face is turned.
        ASSERT_TRUE(cube.SetPixels(0, 0, 4, 4, 16, colors.data(), 0, face));
    }
    cube.Apply(false, false);
    EXPECT_EQ(kTexWrapClamp, cube.GetSettings().m_WrapU);
    const std::vector<uint8_t> drawn = DrawRow(kCubeAxesGLES, cube.GetTextureID(), kTexDimCube, 6);
    ExpectSamePixels(
        std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(faces), reinterpret_cast<const uint8_t*>(faces) + 24),
        drawn, 6);
}

TEST_F(TexturePixelsGLESTest, EachSliceOfAVolumeSamplesItsOwnColour)
{
    // Without this cap Upload sends nothing, so the test stops here with a clear cause instead of
    // failing on the drawn colours.
    ASSERT_TRUE(GetGraphicsCaps().has3DTextures);
    const ColorRGBA32 slices[4] = {ColorRGBA32(200, 10, 10, 255), ColorRGBA32(10, 200, 10, 255),
                                   ColorRGBA32(10, 10, 200, 255), ColorRGBA32(90, 90, 90, 255)};
    Texture3D& volume = New<Texture3D>();
    ASSERT_TRUE(volume.InitTexture3D(2, 2, 4, kFormatRGBA8_UNorm, false));
    // The colours are written straight into the volume's own memory, which holds the slices one
    // after another with no gaps. Slice 2, texel 1 starts at byte (2 * 4 + 1) * 4 = 36.
    uint8_t* pixels = volume.GetPixelData();
    for (int32_t slice = 0; slice < 4; ++slice)
        for (int32_t texel = 0; texel < 4; ++texel)
            std::memcpy(pixels + (slice * 4 + texel) * 4, &slices[slice], 4);
    // The upload has to follow the fill, since it sends the bytes as they are at this moment.
    volume.Upload(false);
    ASSERT_TRUE(volume.IsUploaded());
    // The four pixels sample at depths 0.125, 0.375, 0.625 and 0.875, the middle of each slice, so
    // rounding cannot tip a sample into the neighbouring slice.
    const std::vector<uint8_t> drawn = DrawRow(kVolumeSlicesGLES, volume.GetTextureID(), kTexDim3D, 4);
    ExpectSamePixels(
        std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(slices), reinterpret_cast<const uint8_t*>(slices) + 16),
        drawn, 4);
}
} // namespace
