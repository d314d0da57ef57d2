// Mask-interaction stencil states and the renderer colour: the three states and no state outside 0..2, the
// colour in linear space, and on Mesa a sprite's mesh drawn inside or outside a stencil the test writes.

#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/2D/Tests/SpriteTestSupport.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/WorldTintProgramGLES.h"

#include <array>
#include <memory>

namespace
{
using namespace spritetest;

// Checks the stencil states chosen for mask interaction, the packing of the renderer colour, and
// the pixels a sprite leaves when it is drawn through those states. The plain fixture looks at the
// calls recorded by m_Device. The GLES fixture further down builds a real 8 by 8 device with a
// tint program, and DrawWithStencil clears, binds, draws and puts the unmasked state back. Pixel
// reads what that draw left, so a test has to draw before it reads.
class SpriteMaskInteractionTest : public SpriteTest
{
};

TEST_F(SpriteMaskInteractionTest, ModesOutsideTheTableGiveNoStateAndAskNothing)
{
    // The values lie just outside both ends of the table: 3 is the first index past it, and -1
    // would slip through a check of the upper bound alone.
    for (int32_t mode : {3, -1})
    {
        // Drops whatever was recorded before, so the size below counts the calls of this mode
        // alone.
        m_Device.ClearCalls();
        EXPECT_EQ(nullptr, CreateSpriteMaskInteractionStencilState(mode));
        EXPECT_EQ(0u, m_Device.GetCalls().size()) << mode;
    }
    for (int32_t mode : {0, 1, 2})
    {
        m_Device.ClearCalls();
        // Only the request matters here, so the result is ignored. Mode 0 must reach the device
        // too: having no mask is a real state, not a null one.
        CreateSpriteMaskInteractionStencilState(mode);
        EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpCreateStencilState)) << mode;
    }
}

TEST_F(SpriteMaskInteractionTest, TheRendererColourIsLinearisedInLinearSpaceAndQuantised)
{
    {
        // The linear setting lasts until the closing brace, so the gamma part below starts in its
        // own scope.
        ColorSpaceScope linear(1);
        const ColorRGBA32 packed = RendererColorToRGBA32(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        // The sRGB curve takes 0.5 to about 0.214, and 0.214 * 255 is 54.6, which rounds to 55;
        // truncation would give 54. Alpha is not put through the curve: 0.5 * 255 is 127.5, stored
        // as 128.
        EXPECT_EQ(55, packed.r);
        EXPECT_EQ(55, packed.g);
        EXPECT_EQ(55, packed.b);
        EXPECT_EQ(128, packed.a);
    }
    ColorSpaceScope gamma(0);
    // Out-of-range channels are clamped before they become bytes: 1.5 ends as 255 and -1 as 0
    // instead of wrapping round. In gamma space 0.5 keeps its value and gives 128.
    const ColorRGBA32 packed = RendererColorToRGBA32(ColorRGBAf(0.5f, 1.5f, -1.0f, 0.5f));
    EXPECT_EQ(128, packed.r);
    EXPECT_EQ(255, packed.g);
    EXPECT_EQ(0, packed.b);
}

class SpriteStencilGLESTest : public SpriteTest
{
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        m_Gles = std::make_unique<GLESTestDevice>(8, 8);
        // A failed assertion ends SetUp early and the test body is skipped, but TearDown still
        // runs, so it must cope with members that were never filled.
        ASSERT_TRUE(m_Gles->IsValid());
        GfxDeviceGLES& device = m_Gles->Device();
        GpuProgramCreationParameters info;
        m_Program.reset(device.CreateGpuProgram(kGpuProgramGLES3,
                                                reinterpret_cast<const uint8_t*>(kWorldTintProgramGLES),
                                                std::strlen(kWorldTintProgramGLES), info));
        ASSERT_NE(nullptr, m_Program);
        // The parameters come out of the structure that was passed to CreateGpuProgram, so they
        // can be taken only after that call. From here the fixture owns them.
        m_Parameters.reset(info.TakeParameters());
        m_Sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        GfxRasterState raster;
        // Clears padding as well as fields, so no byte of the description is left undefined.
        std::memset(&raster, 0, sizeof(raster));
        device.SetRasterState(device.CreateRasterState(raster));
    }
    void TearDown() override
    {
        // The sprite's buffers go while the device that made them exists.
        for (Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        // The pointers are dangling after the loop; emptying the list keeps the base class from
        // meeting them.
        m_Objects.clear();
        m_Program.reset();
        // The sheet is a counted raw pointer and is still null if SetUp stopped before creating
        // it.
        if (m_Sheet != nullptr)
            m_Sheet->Release();
        m_Gles.reset();
        SpriteTest::TearDown();
    }

    // Clears to blue with the stencil at `stencil`, then draws the sprite's mesh in red with the mode's state.
    void DrawWithStencil(Sprite& sprite, int32_t stencil, int32_t mode)
    {
        GfxDeviceGLES& device = m_Gles->Device();
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = device.GetBackBufferColorSurface();
        setup.colorCount = 1;
        setup.depth = device.GetBackBufferDepthSurface();
        setup.cubemapFace = -1;
        setup.flags = 0x10;
        // The targets are bound before the clear, which acts on what is bound.
        device.SetRenderTargets(setup);
        device.SetViewport(RectInt(0, 0, 8, 8));
        device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, uint32_t(stencil));
        // With identity matrices sprite units are clip coordinates: a sprite from -0.5 to 0.5
        // covers pixels 2 to 5 of the 8, and one from -1 to 1 covers them all.
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetProjectionMatrix(identity);
        device.SetViewMatrix(identity);
        device.SetWorldMatrix(identity);

        const float tint[4] = {1, 0, 0, 1};
        m_Sheet->SetVector(GetPropertyID("_Tint"), tint);
        m_Stream.clear();
        m_Parameters->PrepareValuesFromSheet(*m_Sheet, m_Stream);
        // Program, parameters and data share one stage index, so all three sit in entry 1. Entries
        // without an initialiser are null.
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, m_Program.get()};
        const GpuProgramParameters* parameters[kGfxShaderStageCount] = {nullptr, m_Parameters.get()};
        // The pointer is taken after the values are written, because a growing stream can move its
        // storage.
        const uint8_t* data[kGfxShaderStageCount] = {nullptr, m_Stream.data()};
        device.SetShadersThreadable(programs, parameters, data);
        // An unmasked draw sets no state of its own and relies on the one already current, which
        // is why each draw ends by restoring the unmasked state.
        if (mode != kMaskInteractionNone)
            SetSpriteMaskInteractionStencilState(device, CreateSpriteMaskInteractionStencilState(mode));

        const SpriteRenderData& rd = sprite.GetRenderData();
        MeshDrawBuffers buffers;
        MeshDrawRange meshRange;
        ASSERT_TRUE(GetSpriteMeshDrawBuffers(*rd.GetSharedData(), *rd.GetGPUBuffers(), 1u << kVertexChannelPosition,
                                             buffers, meshRange, false));
        const DrawRange range = {uint32_t(meshRange.topology),
                                 meshRange.firstByte,
                                 meshRange.indexCount,
                                 meshRange.baseVertex,
                                 meshRange.firstVertex,
                                 meshRange.vertexCount,
                                 0};
        // The 2 is the size of an index in bytes; the sprite's indices are uint16_t.
        device.DrawBuffers(buffers.indexBuffer, 2, buffers.streams, buffers.strides, int32_t(buffers.streamCount),
                           &range, 1, buffers.declaration);
        SetSpriteMaskInteractionStencilState(device, CreateSpriteMaskInteractionStencilState(kMaskInteractionNone));
    }
    std::array<uint8_t, 4> Pixel(int32_t x, int32_t y)
    {
        return ReadTargetPixel(m_Gles->Device(), x, y);
    }

    std::unique_ptr<GLESTestDevice> m_Gles;
    std::unique_ptr<GpuProgram> m_Program;
    std::unique_ptr<GpuProgramParameters> m_Parameters;
    ShaderPropertySheet* m_Sheet = nullptr;
    dynamic_array<uint8_t> m_Stream{kMemTempAlloc};
};

TEST_F(SpriteStencilGLESTest, TheThreeStatesTestTheStencilAgainstOneWithoutWritingIt)
{
    struct Case
    {
        int32_t mode;
        uint8_t enabled, writeMask, compare;
    };
    // Both masking modes have a write mask of zero, so a masked sprite cannot change the stencil
    // that later sprites are tested against.
    for (const Case& c : {Case{0, 0, 0xFF, 8}, Case{1, 1, 0x00, 4}, Case{2, 1, 0x00, 5}})
    {
        const DeviceStencilState* state = CreateSpriteMaskInteractionStencilState(c.mode);
        ASSERT_NE(nullptr, state) << c.mode;
        EXPECT_EQ(state, CreateSpriteMaskInteractionStencilState(c.mode)) << "the device caches states";
        const GfxStencilState& s = state->sourceState;
        EXPECT_EQ(c.enabled, s.enabled);
        EXPECT_EQ(0xFF, s.readMask);
        EXPECT_EQ(c.writeMask, s.writeMask);
        EXPECT_EQ(c.compare, s.frontFunction);
        EXPECT_EQ(c.compare, s.backFunction);
        // The OR is zero only if each of the six operations is zero.
        EXPECT_EQ(0,
                  s.frontPassOp | s.frontFailOp | s.frontDepthFailOp | s.backPassOp | s.backFailOp | s.backDepthFailOp);
    }
}

TEST_F(SpriteStencilGLESTest, InsideDrawsWhereTheStencilIsSetAndOutsideWhereItIsNot)
{
    Texture2D* texture = NewOpaqueTexture(64, 64);
    // 64 pixels at 64 per unit make one unit around a centred pivot. That covers pixels 2 to 5, so
    // (4, 4) is inside the quad and (0, 0) outside.
    Sprite* sprite = NewSprite(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 64);
    ASSERT_TRUE(sprite->PrepareRenderData(true));
    const std::array<uint8_t, 4> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    struct Case
    {
        int32_t stencil, mode;
        bool drawn;
    };
    // The set value is 2 and not 1, so a state that tested for equality with one would fail the
    // inside case.
    const Case cases[] = {{2, kMaskInteractionInside, true},  {2, kMaskInteractionOutside, false},
                          {0, kMaskInteractionInside, false}, {0, kMaskInteractionOutside, true},
                          {0, kMaskInteractionNone, true},    {2, kMaskInteractionNone, true}};
    for (const Case& c : cases)
    {
        DrawWithStencil(*sprite, c.stencil, c.mode);
        EXPECT_EQ(c.drawn ? red : blue, Pixel(4, 4)) << "stencil " << c.stencil << ", mode " << c.mode;
        EXPECT_EQ(blue, Pixel(0, 0)) << "the quad covers the middle half only";
    }
}
TEST_F(SpriteStencilGLESTest, ATightMeshCoversItsPictureButNotTheRectCorners)
{
    // An opaque diamond around (32, 32). The tint is flat, so red shows where the mesh lies,
    // whatever the texture's alpha is there.
    Texture2D* texture = NewTexture(
        64, 64, [](int32_t x, int32_t y) { return uint8_t(std::abs(x - 32) + std::abs(y - 32) < 24 ? 255 : 0); });
    const std::array<uint8_t, 4> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    for (int32_t meshType : {Sprite::kMeshFullRect, Sprite::kMeshTight})
    {
        // 32 pixels per unit: the sprite spans -1 .. 1, the whole target.
        Sprite* sprite = NewSprite(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 32, meshType);
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        DrawWithStencil(*sprite, 0, kMaskInteractionNone);
        EXPECT_EQ(red, Pixel(4, 4)) << meshType;
        // The centre of this pixel falls on texture position (36, 12), where 4 + 20 is 24, right
        // at the diamond's edge. A tight outline that cut into the picture would lose it.
        EXPECT_EQ(red, Pixel(4, 1)) << meshType;
        const bool tight = meshType == Sprite::kMeshTight;
        // The corner pixel's centre is at (4, 4), where 28 + 28 is 56, far outside the diamond;
        // only the full rect reaches it.
        EXPECT_EQ(tight ? blue : red, Pixel(0, 0)) << meshType;
        EXPECT_EQ(tight ? blue : red, Pixel(7, 7)) << meshType;
    }
}
} // namespace
