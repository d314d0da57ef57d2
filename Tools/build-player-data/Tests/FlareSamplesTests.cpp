// The sample lens flares of the player data: one flare per texture layout over a texture of its own, one
// element per image of the layout, and in each texture a spot in every image with nothing between them.

#include "Runtime/Camera/Flare.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tools/build-player-data/FlareSamplesSource.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
class FlareSamplesTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (GameSettingsAsset& entry : m_Assets)
            DeleteObjectAndUnregister(entry.asset);
        EngineTest::TearDown();
    }
    template <class T> T* FindFlareSample(const std::string& path)
    {
        for (GameSettingsAsset& entry : m_Assets)
            if (entry.resourcePath == path)
                return object_cast<T>(entry.asset);
        return nullptr;
    }

    std::vector<GameSettingsAsset> m_Assets;
};

TEST_F(FlareSamplesTest, EachLayoutHasAFlareWithAnElementAndASpotForEveryImage)
{
    using namespace flare_samples;
    std::string error;
    ASSERT_TRUE(MakeFlareSamples(m_Assets, error)) << error;
    ASSERT_EQ(size_t(2 * kLayoutCount), m_Assets.size());
    for (int32_t layout = 0; layout < kLayoutCount; ++layout)
    {
        SCOPED_TRACE(layout);
        Flare* flare = FindFlareSample<Flare>(FlarePath(layout));
        Texture2D* texture = FindFlareSample<Texture2D>(TexturePath(layout));
        ASSERT_NE(nullptr, flare);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(layout, flare->GetTextureLayout());
        EXPECT_EQ(texture, flare->GetTexture());
        std::set<uint32_t> images;
        for (const FlareElement& element : flare->GetElements())
            images.insert(element.m_ImageIndex);
        EXPECT_EQ(size_t(kImageCounts[layout]), flare->GetElements().size());
        EXPECT_EQ(size_t(kImageCounts[layout]), images.size());
        EXPECT_EQ(kImageCounts[layout] - 1, *images.rbegin()) << "no image past the layout";

        std::vector<ColorRGBA32> texels(size_t(kTextureSize * kTextureSize));
        ASSERT_TRUE(texture->GetPixels32(0, texels.data(), int64_t(texels.size())));
        const auto alphaAt = [&](float u, float v)
        {
            const int32_t x = std::min(int32_t(u * kTextureSize), kTextureSize - 1);
            const int32_t y = std::min(int32_t(v * kTextureSize), kTextureSize - 1);
            return texels[size_t(y * kTextureSize + x)].a;
        };
        // Bright in the middle of each image, clear at its corners: the spots stay inside their images.
        for (uint32_t image = 0; image < kImageCounts[layout]; ++image)
        {
            float uLeft, vTop, uRight, vBottom;
            FlareImageUV(layout, image, 0.0f, 0.0f, uLeft, vTop, uRight, vBottom);
            EXPECT_GT(alphaAt((uLeft + uRight) * 0.5f, (vTop + vBottom) * 0.5f), 200) << "image " << image;
            EXPECT_EQ(0, alphaAt(uLeft + 0.5f / kTextureSize, vBottom + 0.5f / kTextureSize)) << "image " << image;
            EXPECT_EQ(0, alphaAt(uRight - 0.5f / kTextureSize, vTop - 0.5f / kTextureSize)) << "image " << image;
        }
    }
}
} // namespace
