// A sub-rectangle upload into a texture that draws already encoded read: the draws run with what they were
// encoded with (no CPU write while the GPU reads), the region reaches the texture after them and the texture
// stays the same object.

#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestFixture.h"

#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureUploadDesc.h"

namespace
{
constexpr const char* kSampledFragmentSource = R"(
#include <metal_stdlib>
using namespace metal;
fragment half4 sampledFragment(texture2d<half> source [[texture(0)]])
{
    return source.read(uint2(0, 0));
}
)";

TEST_F(MetalDrawTest, ARegionUploadedAfterADrawThatReadsTheTextureReachesItAfterTheDraw)
{
    const std::vector<uint8_t> before(64, 0x10);
    TextureUploadDesc desc;
    desc.data = before.data();
    desc.width = desc.height = 4;
    desc.format = TextureFormatToGraphicsFormat(4, false);
    desc.mipCount = 1;
    Device().UploadTexture2D(60, desc);
    MTLTexture* texture = Metal().GetTextures().GetTexture(60);
    ASSERT_NE(nullptr, texture);

    SetDrawPrograms({1, 1, 1, 1}, {1, 1, 1, 1});
    GpuProgram* sampled =
        MakeProgram(kGpuProgramMetalFS, MakeMetalProgramBlob("sampledFragment", kSampledFragmentSource));
    SetPrograms(m_Vertex, m_VertexLayout, Block(*m_VertexLayout, {{"_VertexTint", {1, 1, 1, 1}}}), sampled,
                MakeLayout("Unused", 16, 0, {}), {});
    const GfxTextureBinding binding = {0, 0, 0, 60};
    Device().SetTextures(2, 1, &binding);
    Draw(Triangle());
    const std::vector<uint8_t> patch(16, 0xAB);
    Device().UploadTextureSubData2D(60, patch.data(), 16, 0, RectInt(1, 2, 2, 2),
                                    TextureFormatToGraphicsFormat(4, false));
    // A draw after the upload reads the new bytes.
    Draw(Triangle());
    RunFrame();
    EXPECT_EQ(0u, MTLValidation::Count()) << MTLValidation::Describe();
    EXPECT_EQ(2u, DrawCount());
    EXPECT_EQ(texture, Metal().GetTextures().GetTexture(60));
    std::vector<uint8_t> bytes(64);
    texture->ReadRegion(MTLRegionMake2D(0, 0, 4, 4), 0, 0, bytes.data(), 16, 64);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const bool inside = x >= 1 && x < 3 && y >= 2 && y < 4;
            EXPECT_EQ(inside ? 0xAB : 0x10, bytes[size_t(y * 4 + x) * 4]) << x << ", " << y;
        }
}
} // namespace
