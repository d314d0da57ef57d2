// A video texture's pixels on Mesa: the opaque black it starts with and the frame its buffer uploads as a
// sub-image, drawn and read back.

#include "Runtime/Graphics/Tests/TextureDrawGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace videotexturepixels
{
class VideoTexturePixelsTest : public TextureDrawGLESTest<EngineTest>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TextureDrawGLESTest<EngineTest>::SetUp());
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        if (m_Texture != nullptr)
            DestroyObjectHighLevel(m_Texture);
        SetGfxDevice(m_PreviousDevice);
        TextureDrawGLESTest<EngineTest>::TearDown();
    }

    GfxDevice* m_PreviousDevice = nullptr;
    BaseVideoTexture* m_Texture = nullptr;
};

// A buffer pixel of the texture's format (A, R, G, B in memory) for an RGBA colour.
uint32_t ARGB(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const uint8_t bytes[4] = {a, r, g, b};
    uint32_t pixel = 0;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

TEST_F(VideoTexturePixelsTest, TheBufferStartsOpaqueBlackAndAFrameReachesTheTextureAsASubImage)
{
    m_Texture = CreateObjectFromCode<BaseVideoTexture>();
    m_Texture->SetFilterMode(0);
    m_Texture->InitVideoMemory(4, 2);
    std::vector<uint8_t> black(4 * 2 * 4, 0);
    for (size_t i = 3; i < black.size(); i += 4)
        black[i] = 255;
    texturedraw::ExpectSamePixels(black, DrawAndReadBack(m_Texture->GetTextureID(), 4, 2), 4);

    // Row 0 red and green, row 1 blue and half-transparent white.
    uint32_t* pixels = m_Texture->GetPixelBufferForWriting();
    ASSERT_NE(nullptr, pixels);
    const uint32_t frame[8] = {ARGB(255, 0, 0, 255),     ARGB(255, 0, 0, 255),    ARGB(0, 255, 0, 255),
                               ARGB(0, 255, 0, 255),     ARGB(0, 0, 255, 255),    ARGB(0, 0, 255, 255),
                               ARGB(255, 255, 255, 128), ARGB(255, 255, 255, 128)};
    std::memcpy(pixels, frame, sizeof(frame));
    m_Texture->ClearUpdatedThisFrame();
    m_Texture->UpdateFrame();
    EXPECT_TRUE(m_Texture->WasUpdatedThisFrame());
    const std::vector<uint8_t> expected = {255, 0, 0,   255, 255, 0, 0,   255, 0,   255, 0,   255, 0,   255, 0,   255,
                                           0,   0, 255, 255, 0,   0, 255, 255, 255, 255, 255, 128, 255, 255, 255, 128};
    texturedraw::ExpectSamePixels(expected, DrawAndReadBack(m_Texture->GetTextureID(), 4, 2), 4);
}
} // namespace videotexturepixels
