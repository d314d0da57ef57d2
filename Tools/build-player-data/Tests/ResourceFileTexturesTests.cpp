// The built-in 2D textures of the player data: written into the built-in resource file, found by name and
// class without a log entry, with the pixels they were made with.

#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/build-player-data/BuiltinShadersSource.h"
#include "Tools/build-player-data/BuiltinTexturesSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class BuiltinTexturesTest : public MeshDrawGLESTest
{
protected:
    void SetUp() override
    {
        MeshDrawGLESTest::SetUp();
        std::vector<std::pair<int64_t, Object*>> textures;
        std::string error;
        ASSERT_TRUE(MakeBuiltinTextures(std::string(ZORVA_SOURCE_DIR) + "/content/player", textures, error)) << error;
        m_Folder.MakeFolder("Library");
        ASSERT_TRUE(WriteBuiltinResources({}, textures, m_Folder.Path("Library/zorva default resources")));
        DestroyBuiltinTextures(textures);
        InitBuiltinResources();
    }
};
} // namespace

TEST_F(BuiltinTexturesTest, EachBuiltinTextureLoadsByNameWithoutALogEntry)
{
    struct Case
    {
        const char* name;
        int32_t width, height;
    };
    const Case cases[] = {{"ZorvaSplash-cube.png", 128, 128}, {"Soft.psd", 64, 64},
                          {"EscToExit_back.png", 128, 16},    {"EscToExit_text.png", 128, 16},
                          {"WarningSign.psd", 32, 32},        {"VR/ZorvaSplash-HolographicTrackingLoss.png", 64, 32}};
    LogCapture log;
    for (const Case& c : cases)
    {
        Texture2D* texture = GetBuiltinResourceStore().GetResource<Texture2D>(c.name);
        ASSERT_NE(nullptr, texture) << c.name;
        EXPECT_EQ(c.width, texture->GetDataWidth()) << c.name;
        EXPECT_EQ(c.height, texture->GetDataHeight()) << c.name;
        std::vector<ColorRGBA32> pixels(size_t(c.width * c.height));
        ASSERT_TRUE(texture->GetPixels32(0, pixels.data(), int64_t(pixels.size()))) << c.name;
        // Every image has both drawn and empty (or darker) texels: none is a blank fill.
        bool differ = false;
        for (const ColorRGBA32& p : pixels)
            differ = differ || p.a != pixels[0].a || p.r != pixels[0].r;
        EXPECT_TRUE(differ) << c.name;
    }
    EXPECT_TRUE(log.Entries().empty()) << log.Entries()[0].message;

    // The logo's corner is transparent and its middle an opaque grey face; the spot is solid at its centre.
    Texture2D* logo = GetBuiltinResourceStore().GetResource<Texture2D>("ZorvaSplash-cube.png");
    std::vector<ColorRGBA32> pixels(128 * 128);
    ASSERT_TRUE(logo->GetPixels32(0, pixels.data(), 128 * 128));
    EXPECT_EQ(0, pixels[0].a);
    EXPECT_EQ(255, pixels[64 * 128 + 40].a);
    Texture2D* soft = GetBuiltinResourceStore().GetResource<Texture2D>("Soft.psd");
    std::vector<ColorRGBA32> spot(64 * 64);
    ASSERT_TRUE(soft->GetPixels32(0, spot.data(), 64 * 64));
    EXPECT_GT(spot[32 * 64 + 32].a, 240);
    EXPECT_EQ(0, spot[0].a);
}
