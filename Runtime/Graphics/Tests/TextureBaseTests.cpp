// What every texture shares: stored settings of older data, the setters that re-apply only real changes,
// the anisotropic filtering mode, the texture-ID map, the preparation of uploads (dropped levels, the
// placeholder for textures the device cannot hold, crunch data through the decoder kit) and the texture's
// side of streamed pixels that never arrive.

#include "Platform/Crunch/CrunchKit.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CrunchCompression.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Textures on a recording device, with the capabilities and process-wide texture settings a test changes
// put back afterwards.
class TextureBaseTest : public LoadingEngineTest
{
protected:
    // Saves the shared state before the recording device becomes current, so that creations,
    // uploads and setting changes of the test's textures are recorded as calls and reach no real
    // device.
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        GetAnisoLimits(m_SavedMin, m_SavedMax);
        m_SavedMode = Texture::GetAnisotropicFilteringMode();
        m_SavedLimit = Texture::GetMasterTextureLimit();
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Destroyed while the recording device is still current, since their texture IDs were made
        // there.
        for (Texture2D* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        SetGfxDevice(m_PreviousDevice);
        // Setting a mode also writes the anisotropy range, so the saved range has to be restored
        // after it. The mode is forced because an unchanged one would be skipped.
        Texture::SetAnisotropicFilteringMode(m_SavedMode, true);
        Texture::SetMasterTextureLimit(m_SavedLimit, false);
        SetAnisoLimits(m_SavedMin, m_SavedMax);
        GetGraphicsCaps() = m_SavedCaps;
        // Takes away a kit that a test installed.
        SetCrunchKit(nullptr);
        LoadingEngineTest::TearDown();
    }
    Texture2D& NewTexture()
    {
        m_Textures.push_back(CreateObjectFromCode<Texture2D>());
        return *m_Textures.back();
    }
    // Counts over the life of the device, so tests compare the difference between two readings.
    size_t AppliedCount() const { return m_Device.CountCalls(kGfxOpSetTextureParams); }

    RecordingGfxDevice m_Device;
    std::vector<Texture2D*> m_Textures;

private:
    GraphicsCaps m_SavedCaps;
    int32_t m_SavedMin = 1, m_SavedMax = 16, m_SavedMode = 1, m_SavedLimit = 0;
    GfxDevice* m_PreviousDevice = nullptr;
};

// Settings as version-1 data stores them: one wrap mode for the three axes.
struct StoredSettingsVersion1
{
    int32_t filter = 2, aniso = 3;
    float bias = 0.5f;
    int32_t wrap = 1;
    // Carries the type name of the current settings, so that the old fields are taken for an
    // earlier version of the same type.
    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version tells the reader that a single m_WrapMode is stored, which it has to spread
        // over U, V and W.
        transfer.SetVersion(1);
        transfer.Transfer(filter, "m_FilterMode");
        transfer.Transfer(aniso, "m_Aniso");
        transfer.Transfer(bias, "m_MipBias");
        transfer.Transfer(wrap, "m_WrapMode");
    }
};

struct StoredTexture
{
    core::string name = "old";
    StoredSettingsVersion1 settings;
    int32_t colorSpace = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Just three fields are stored; the texture's other values are absent from the data.
        transfer.SetVersion(2);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(colorSpace, "m_ColorSpace");
    }
};

TEST_F(TextureBaseTest, OlderStoredSettingsAndColourSpacesReadAsTheirCurrentForms)
{
    // Pairs of stored and expected value: anything above zero becomes 1, and zero or less becomes
    // 0.
    const int32_t spaces[][2] = {{7, 1}, {1, 1}, {0, 0}, {-3, 0}};
    for (const auto& space : spaces)
    {
        SCOPED_TRACE(testing::Message() << "stored colour space " << space[0]);
        StoredTexture stored;
        stored.colorSpace = space[0];
        // A new texture for each pair, so a value left from the previous read cannot pass for a
        // converted one.
        Texture2D& texture = NewTexture();
        ReadFromStoredLayout(stored, texture, "Texture2D");
        const GLTextureSettings& settings = texture.GetSettings();
        EXPECT_EQ(1, settings.m_WrapU);
        EXPECT_EQ(1, settings.m_WrapV);
        EXPECT_EQ(1, settings.m_WrapW);
        EXPECT_EQ(2, settings.m_FilterMode);
        EXPECT_EQ(3, settings.m_Aniso);
        EXPECT_EQ(0.5f, settings.m_MipBias);
        EXPECT_EQ(space[1], texture.GetStoredColorSpace());
    }
}

TEST_F(TextureBaseTest, SettersReapplyOnlyWhatChanged)
{
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(4, 4, 4, 0));
    // Read after the creation, so that calls made by InitTexture do not count.
    size_t applied = AppliedCount();
    struct Step
    {
        const char* what;
        // A plain function pointer, which is why the lambdas capture nothing and get the texture
        // as an argument.
        void (*run)(Texture&);
        bool reapplies;
    };
    // The order matters, as each step starts from the state the one before it left. Writing
    // m_WrapU directly re-applies nothing and leaves U clamped with V on repeat, so the following
    // SetWrapMode must compare more than U. Colour space 5 is stored as 1, so setting 1 afterwards
    // is no change.
    const Step steps[] = {
        {"filter as it is", [](Texture& t) { t.SetFilterMode(kTexFilterBilinear); }, false},
        {"filter point", [](Texture& t) { t.SetFilterMode(kTexFilterNearest); }, true},
        {"anisotropy as it is", [](Texture& t) { t.SetAnisoLevel(1); }, false},
        {"anisotropy 4", [](Texture& t) { t.SetAnisoLevel(4); }, true},
        {"bias 0", [](Texture& t) { t.SetMipMapBias(0.0f); }, false},
        {"bias 1", [](Texture& t) { t.SetMipMapBias(1.0f); }, true},
        {"U clamp alone", [](Texture& t) { t.GetSettings().m_WrapU = kTexWrapClamp; }, false},
        {"wrap clamp with V still repeat", [](Texture& t) { t.SetWrapMode(kTexWrapClamp); }, true},
        {"wrap clamp again", [](Texture& t) { t.SetWrapMode(kTexWrapClamp); }, false},
        {"usage as it is", [](Texture& t) { t.SetUsageMode(0); }, false},
        {"usage 2", [](Texture& t) { t.SetUsageMode(2); }, true},
        {"colour space 5, stored as 1", [](Texture& t) { t.SetColorSpace(5); }, true},
        {"colour space 1", [](Texture& t) { t.SetColorSpace(1); }, false},
    };
    for (const Step& step : steps)
    {
        step.run(texture);
        EXPECT_EQ(applied + (step.reapplies ? 1 : 0), AppliedCount()) << step.what;
        // Read again after each step, so one failing step does not upset the expectations of the
        // later ones.
        applied = AppliedCount();
    }
    EXPECT_EQ(kTexWrapClamp, texture.GetSettings().m_WrapV);
    EXPECT_EQ(1, texture.GetStoredColorSpace());
}

TEST_F(TextureBaseTest, AnisotropicModesSetTheRangeAndReapplyEveryTexture)
{
    Texture2D& first = NewTexture();
    Texture2D& second = NewTexture();
    ASSERT_TRUE(first.InitTexture(4, 4, 4, 0));
    ASSERT_TRUE(second.InitTexture(4, 4, 4, 0));
    // Forced to a known mode, so that each mode in the loop below differs from the one before it
    // and is really applied.
    Texture::SetAnisotropicFilteringMode(1, true);
    // Indexed by mode, with minimum and maximum: mode 0 holds both at 1, mode 1 allows 1 to 16,
    // and mode 2 raises the minimum to 9.
    const int32_t expected[3][2] = {{1, 1}, {1, 16}, {9, 16}};
    for (int32_t mode : {2, 0, 1, 2})
    {
        const size_t before = AppliedCount();
        Texture::SetAnisotropicFilteringMode(mode);
        int32_t minimum = 0, maximum = 0;
        GetAnisoLimits(minimum, maximum);
        EXPECT_EQ(expected[mode][0], minimum) << mode;
        EXPECT_EQ(expected[mode][1], maximum) << mode;
        EXPECT_EQ(mode, Texture::GetAnisotropicFilteringMode());
        // At least two rather than exactly two, because other live textures may be re-applied as
        // well.
        EXPECT_GE(AppliedCount(), before + 2) << "both textures re-applied in mode " << mode;
    }
    // The same mode again does nothing; forced, it applies again.
    SetAnisoLimits(3, 5);
    // The loop ended in mode 2. The range 3 to 5 belongs to no mode, so it shows whether the next
    // call wrote anything.
    const size_t before = AppliedCount();
    Texture::SetAnisotropicFilteringMode(2);
    EXPECT_EQ(before, AppliedCount());
    int32_t minimum = 0, maximum = 0;
    GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(3, minimum);
    Texture::SetAnisotropicFilteringMode(2, true);
    GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(9, minimum);
    EXPECT_GE(AppliedCount(), before + 2);
}

TEST_F(TextureBaseTest, TheIdMapFindsUploadedTexturesUntilTheyAreFreed)
{
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(4, 4, 4, 0));
    // The ID exists before the upload, but the map does not know it yet.
    const TextureID id = texture.GetTextureID();
    EXPECT_EQ(nullptr, Texture::FindTextureByID(id)) << "entered when the ID is about to receive data";
    texture.UploadTexture();
    EXPECT_EQ(&texture, Texture::FindTextureByID(id));
    // First insertion wins.
    Texture2D& other = NewTexture();
    // Offers a second texture under an ID that is already taken.
    Texture::InsertTextureID(id, &other);
    EXPECT_EQ(&texture, Texture::FindTextureByID(id));
    DestroyObjectHighLevel(&texture);
    // The test destroyed the texture itself, so its pointer, the first in the list, is removed
    // before TearDown would destroy it again.
    m_Textures.erase(m_Textures.begin());
    EXPECT_EQ(nullptr, Texture::FindTextureByID(id));
}

TEST_F(TextureBaseTest, ASecondClassStartKeepsTheIdMapAndItsTextures)
{
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(4, 4, 4, 0));
    texture.UploadTexture();
    const TextureID id = texture.GetTextureID();
    ASSERT_EQ(&texture, Texture::FindTextureByID(id));
    // The engine started again in this process: the first start's map stays, nothing of it leaks.
    Texture::InitializeClass();
    EXPECT_EQ(&texture, Texture::FindTextureByID(id));
}

TEST_F(TextureBaseTest, PreparationDropsLevelsOrUploadsThePlaceholder)
{
    GetGraphicsCaps().maxTextureSize = 4096;
    struct Case
    {
        const char* what;
        int32_t size, mipCount, skip;
        bool placeholder;
        int32_t expectSkipped, expectSize;
    };
    // The skip count is limited twice. Three levels from 64 can lose two, leaving the 16 pixel
    // level; seven levels can lose three (64, 32, 16), because dropping ends at 8 pixels. A full
    // chain of 8192 loses one level to meet the device limit of 4096, but a single level cannot
    // lose any and becomes the placeholder.
    const Case cases[] = {
        {"one level too large", 8192, 1, 0, true, 0, 1},
        {"a full chain drops its top level", 8192, 14, 0, false, 1, 4096},
        {"within the limit", 4096, 13, 0, false, 0, 4096},
        {"a limit above the chain drops all but one level", 64, 3, 10, false, 2, 16},
        {"levels stop at 8 pixels", 64, 7, 10, false, 3, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        static const uint8_t anything[16] = {};
        TextureUploadDesc desc;
        desc.data = anything;
        // The size belongs to the whole chain although the array has 16 bytes: the preparation is
        // expected to work out offsets without reading pixels.
        desc.dataSize = GetMipChainOffset(c.size, c.size, 4, c.mipCount);
        desc.width = desc.height = c.size;
        desc.mipCount = c.mipCount;
        desc.textureFormat = 4;
        desc.mipsToSkip = c.skip;
        PreparedTextureUpload prepared;
        LogCapture log;
        ASSERT_TRUE(PrepareTextureUpload(desc, prepared));
        EXPECT_EQ(0u, log.Entries().size()) << "never a message";
        EXPECT_EQ(c.expectSize, prepared.width);
        EXPECT_EQ(c.expectSize, prepared.height);
        if (c.placeholder)
        {
            EXPECT_EQ(5u, prepared.textureFormat);
            EXPECT_EQ(1, prepared.mipCount);
            ASSERT_EQ(4u, prepared.dataSize);
            // Four bytes with alpha first: the pixel that the device test draws as red 128, green
            // 128, blue 255.
            const uint8_t pixel[4] = {255, 128, 128, 255};
            EXPECT_EQ(0, std::memcmp(pixel, prepared.data, 4));
            continue;
        }
        EXPECT_EQ(4u, prepared.textureFormat);
        EXPECT_EQ(c.expectSkipped, prepared.skippedMipCount);
        // The bytes of the levels left out. Three levels from 64 take 16384 + 4096 + 1024 = 21504,
        // and the size given to the device shrinks by the same amount.
        const uint64_t dropped = GetMipChainOffset(c.size, c.size, 4, c.expectSkipped);
        // Points into the caller's data behind the dropped levels, so nothing was copied.
        EXPECT_EQ(static_cast<const void*>(anything + dropped), prepared.data);
        EXPECT_EQ(desc.dataSize - dropped, prepared.dataSize);
        FreePreparedTextureUpload(prepared);
    }
}

TEST_F(TextureBaseTest, DeviceReloadsUnloadAndUploadEveryTextureThatCanBeRebuilt)
{
    Texture2D& kept = NewTexture();
    ASSERT_TRUE(kept.InitTexture(4, 4, 4, 0));
    kept.SetIsReadable(true);
    kept.UploadTexture();
    Texture2D& dropped = NewTexture();
    ASSERT_TRUE(dropped.InitTexture(4, 4, 4, 0));
    dropped.UploadTexture();
    // Not readable, so the upload released its pixels and a rebuild has nothing to start from.
    ASSERT_EQ(nullptr, dropped.GetSharedTextureData());
    // From here on the counts belong to the reload alone.
    m_Device.ClearCalls();

    // The readable texture is rebuilt from its pixels; the other, not persistent and without pixels, only takes
    // its settings again (a persistent one would be read from its file).
    Texture::ReloadAllTextures(true, true, false);
    // Both textures lose their device texture, while a single upload follows, for the one that
    // kept its pixels.
    EXPECT_GE(m_Device.CountCalls(kGfxOpDeleteTexture), 2u);
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpUploadTexture2D));
    EXPECT_TRUE(kept.IsUploaded());
    EXPECT_FALSE(dropped.IsUploaded());

    // Reloading from disk keeps settings that changed since the load, and applies them.
    EXPECT_FALSE(kept.ReloadFromDisk()) << "a texture with pixels is rebuilt from them";
    // Written directly, so the device does not know the new wrap mode until the reload applies it.
    dropped.GetSettings().m_WrapU = kTexWrapMirror;
    const size_t applied = AppliedCount();
    EXPECT_TRUE(dropped.ReloadFromDisk());
    EXPECT_EQ(kTexWrapMirror, dropped.GetSettings().m_WrapU);
    // Exactly one application, made by the reload.
    EXPECT_EQ(applied + 1, AppliedCount());
}

TEST_F(TextureBaseTest, DataShorterThanItsLevelsNeverReachesTheDevice)
{
    static const uint8_t pixels[64] = {};
    TextureUploadDesc desc;
    desc.data = pixels;
    desc.width = desc.height = 4;
    desc.textureFormat = 4;
    desc.mipCount = 3;
    // The three levels need 64 + 16 + 4 = 84 bytes; 83 is one too few.
    desc.dataSize = GetMipChainSize(4, 4, 4) - 1;
    LogCapture log;
    EXPECT_FALSE(UploadTexture2DData(m_Device, desc));
    EXPECT_EQ(1, log.Count("Texture data of 4x4 format 4 with 3 mips is larger than the 83 bytes given"));
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpUploadTexture2D));
    desc.data = nullptr;
    // More than enough by its size, so the refusal can only come from the missing pointer.
    desc.dataSize = 1024;
    EXPECT_FALSE(UploadTexture2DData(m_Device, desc)) << "no pixels at all";
    EXPECT_EQ(1, log.Count("with 3 mips is larger than the 1024 bytes given"));
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpUploadTexture2D));
    desc.data = pixels;
    // Exactly 84 bytes pass, so the comparison refuses smaller sizes and not equal ones.
    desc.dataSize = GetMipChainSize(4, 4, 4);
    EXPECT_TRUE(UploadTexture2DData(m_Device, desc));
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpUploadTexture2D));
}

// A crunch kit of the test's own: the texture information comes from the data's first bytes (format,
// user-data word, failing step), and each unpacked level is filled with its level number.
struct ScriptedCrunch
{
    // One successful Unpack call, kept so that the test can check the order, the row pitch and the
    // number of images.
    struct Level
    {
        uint32_t level, rowPitch, destinationSize;
        int faces;
    };
    // Shared by all calls in the process, so a test clears it before it counts.
    static std::vector<Level>& Levels()
    {
        static std::vector<Level> levels;
        return levels;
    }
    // The number of images the kit reports; a test that raises it sets it back to 1.
    static int& Faces()
    {
        static int faces = 1;
        return faces;
    }
    // The address of the face counter serves as a context that is not null and that Unpack can
    // recognise. Nothing is allocated, so End has nothing to free.
    static uint8_t* Context() { return reinterpret_cast<uint8_t*>(&Faces()); }
    // Needs three bytes, because the third one is read: a 1 there makes the start fail with null.
    static void* Begin(const void* data, uint32_t size)
    {
        return size >= 3 && static_cast<const uint8_t*>(data)[2] != 1 ? Context() : nullptr;
    }
    // Succeeds for any data, so the format and the user-data word are judged by the caller.
    static bool Info(const void* data, uint32_t, CrunchTextureInfo& info)
    {
        info.format = static_cast<const uint8_t*>(data)[0];
        info.userData0 = static_cast<const uint8_t*>(data)[1];
        info.faces = uint32_t(Faces());
        return true;
    }
    // Fills each image's level with level * 16 + face, so level 1 of image 1 is 0x11 and level 2
    // of image 0 is 0x20. A refused call is not recorded.
    static bool Unpack(void* context, void** destinations, uint32_t size, uint32_t rowPitch, uint32_t level)
    {
        if (context != Context() || (level == 3 && failLevel3))
            return false;
        Levels().push_back({level, rowPitch, size, Faces()});
        for (int face = 0; face < Faces(); ++face)
            std::memset(destinations[face], int(level * 16 + uint32_t(face)), size);
        return true;
    }
    static bool End(void*) { return !failEnd; }
    // The two switches are static and keep their value from one call to the next, so the test
    // resets them after use.
    static inline bool failLevel3 = false;
    static inline bool failEnd = false;
};

TEST_F(TextureBaseTest, CrunchDataDecodesThroughTheKitIntoPlainBlocks)
{
    // The kit's own decoder finds no texture information in data without its header.
    {
        const uint8_t data[8] = {0, 1, 0};
        // Size and format are passed as variables because a successful call replaces them with
        // those of the decoded data.
        uint64_t size = sizeof(data);
        TextureFormat format = 28;
        LogCapture log;
        EXPECT_EQ(nullptr, DecompressCrunch(data, size, format, 1, 8, 8, 1, kMemTempAlloc, 0));
        EXPECT_EQ(1, log.Count("Failed getting crunch texture info."));
    }
    // Static, because the kit stays installed until TearDown, when the locals of the test body are
    // gone.
    static const CrunchKit kScripted = {&ScriptedCrunch::Begin, &ScriptedCrunch::Info, &ScriptedCrunch::Unpack,
                                        &ScriptedCrunch::End};
    SetCrunchKit(&kScripted);

    // DXT1 (kit format 0) of 16 x 8 with four levels, two images, from level 1: 8 x 4, 4 x 2, 2 x 1 blocks.
    ScriptedCrunch::Levels().clear();
    // Two images, matching the image count passed below.
    ScriptedCrunch::Faces() = 2;
    const uint8_t dxt1[4] = {0, 1, 0, 0};
    uint64_t size = sizeof(dxt1);
    TextureFormat format = 28;
    uint8_t* out = static_cast<uint8_t*>(DecompressCrunch(dxt1, size, format, 4, 16, 8, 2, kMemTempAlloc, 1));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(10u, format);
    // Each image gets room for the full chain of 8 x 4, 16 + 8 + 8 + 8 = 40 bytes, although three
    // levels are unpacked into it.
    const uint64_t imageSize = GetMipChainSize(8, 4, 10);
    EXPECT_EQ(2 * imageSize, size);
    ASSERT_EQ(3u, ScriptedCrunch::Levels().size());
    // A DXT1 block covers 4 x 4 pixels in 8 bytes. A width of 8 makes two blocks or 16 bytes, 4
    // makes one, and 2 is rounded up to one.
    const uint32_t pitches[3] = {16, 8, 8};
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Levels keep their number in the crunched data, so starting from level 1 asks the kit for
        // 1, 2 and 3.
        EXPECT_EQ(i + 1, ScriptedCrunch::Levels()[i].level);
        EXPECT_EQ(pitches[i], ScriptedCrunch::Levels()[i].rowPitch) << i;
    }
    // Level 1 of image 1 opens the second image; level 2 of image 0 follows level 1.
    EXPECT_EQ(0x10, out[0]);
    // The images follow one another, each with its own levels together; the second therefore
    // starts at imageSize.
    EXPECT_EQ(0x11, out[imageSize]);
    EXPECT_EQ(0x20, out[GetTextureLevelSize(8, 4, 10)]);
    // The caller owns the decoded buffer and frees it under the label it passed in.
    ZORVA_FREE(kMemTempAlloc, out);
    // The cases below work with one image.
    ScriptedCrunch::Faces() = 1;

    // The failures, each with its message and no buffer.
    struct Failure
    {
        uint8_t data[3];
        bool failLevel, failEnd;
        const char* message;
    };
    // The rows follow the order of the checks. A user-data word of 2 instead of 1 counts as old
    // data, a third byte of 1 makes Begin return null, and the last two rows pass both checks to
    // reach unpacking and the end step.
    const Failure failures[] = {
        {{0, 2, 0}, false, false, "encoded with an older version of Crunch"},
        {{0, 1, 1}, false, false, "Failed getting crunch texture info."},
        {{2, 1, 0}, true, false, "Failed unpacking crunch mip level."},
        {{2, 1, 0}, false, true, "Failed crunch end."},
    };
    for (const Failure& f : failures)
    {
        SCOPED_TRACE(f.message);
        ScriptedCrunch::failLevel3 = f.failLevel;
        ScriptedCrunch::failEnd = f.failEnd;
        uint64_t failedSize = 3;
        TextureFormat failedFormat = 29;
        LogCapture log;
        // Five levels from level 0, so the decoder gets as far as level 3, where the scripted
        // failure sits.
        EXPECT_EQ(nullptr, DecompressCrunch(f.data, failedSize, failedFormat, 5, 64, 64, 1, kMemTempAlloc, 0));
        EXPECT_EQ(1, log.Count(f.message));
        // On failure the caller's size is left as it was.
        EXPECT_EQ(3u, failedSize);
    }
    ScriptedCrunch::failLevel3 = ScriptedCrunch::failEnd = false;

    // An upload of crunched data takes the decoded blocks; a crunched upload without data fails silently, one
    // the kit refuses with the preparation's message.
    TextureUploadDesc desc;
    // Kit format 2 with the expected user-data word; it decodes from format 29 to 12.
    const uint8_t dxt5[3] = {2, 1, 0};
    desc.data = dxt5;
    desc.dataSize = sizeof(dxt5);
    desc.width = desc.height = 8;
    desc.mipCount = 1;
    desc.textureFormat = 29;
    desc.uploadFlags = kUploadDataOutlivesCall | kUploadCrunched;
    PreparedTextureUpload prepared;
    ASSERT_TRUE(PrepareTextureUpload(desc, prepared));
    EXPECT_EQ(12u, prepared.textureFormat);
    // The flag spoke for the caller's crunched bytes. The prepared data is a decoded buffer with a
    // shorter life, so the flag must be gone.
    EXPECT_EQ(0u, prepared.uploadFlags & kUploadDataOutlivesCall);
    EXPECT_EQ(GetMipChainSize(8, 8, 12), prepared.dataSize) << "one image of the full chain";
    // Level 0 of image 0 is filled with 0 * 16 + 0.
    EXPECT_EQ(0x00, static_cast<const uint8_t*>(prepared.data)[0]);
    FreePreparedTextureUpload(prepared);

    LogCapture log;
    desc.data = nullptr;
    EXPECT_FALSE(PrepareTextureUpload(desc, prepared));
    EXPECT_EQ(0u, log.Entries().size());
    // The third byte makes Begin fail.
    const uint8_t refused[3] = {2, 1, 1};
    desc.data = refused;
    EXPECT_FALSE(PrepareTextureUpload(desc, prepared));
    EXPECT_EQ(1, log.Count("Failed to decompress Crunch texture data (size 8x8 format 29 mips 1)"));
}

TEST_F(TextureBaseTest, StreamedPixelsWithoutARequestOrFileReachNoDevice)
{
    // An empty stream path: no upload starts, and the main thread's step says nothing.
    Texture2D& inline_ = NewTexture();
    LogCapture log;
    // The return value tells whether there was anything to upload, so an inline texture gives
    // false in both steps.
    EXPECT_FALSE(inline_.BeginAsyncUploadFromStreamData(0, true));
    EXPECT_FALSE(inline_.AsyncUploadFromStreamData());
    EXPECT_EQ(0u, log.Entries().size());

    // Streamed pixels whose read was never queued (an instantiated copy).
    Texture2D& copy = NewTexture();
    ASSERT_TRUE(copy.InitTexture(4, 4, 4, 0));
    copy.GetStreamData().path = "pixels.resS";
    // 4 x 4 x 4 = 64 bytes, a correct description of the pixels. What is lacking is the request,
    // since neither PostRead nor BeginAsyncUploadFromStreamData ran.
    copy.GetStreamData().size = 64;
    copy.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1, log.Count("No texture data available. Please mark the texture readable or don't instantiate it."));
    EXPECT_EQ(nullptr, copy.GetSharedTextureData()) << "streamed pixels are never kept";
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpUploadTexture2D));

    // A file that does not hold the bytes: the read fails at once, its handle is complete and the wait says
    // nothing more.
    m_Folder.WriteFile("short.resS", std::string(40, 'x'));
    // short.resS has 40 bytes: from offset 0 it falls short of the 64 asked for, and from offset
    // 30 there are 10 left.
    const std::pair<const char*, uint32_t> files[] = {{"missing.resS", 0}, {"short.resS", 0}, {"short.resS", 30}};
    for (const auto& [file, offset] : files)
    {
        SCOPED_TRACE(testing::Message() << file << " at " << offset);
        // One log serves the whole test, so it is emptied for each file to make the counts below
        // belong to that file.
        log.Clear();
        Texture2D& streamed = NewTexture();
        ASSERT_TRUE(streamed.InitTexture(4, 4, 4, 0));
        streamed.ReleaseTextureData();
        streamed.SetName("streamed");
        streamed.GetStreamData().path = file;
        streamed.GetStreamData().offset = offset;
        streamed.GetStreamData().size = 64;
        // True although the read fails: the result says that the texture has streamed pixels, not
        // that they arrived.
        EXPECT_TRUE(streamed.BeginAsyncUploadFromStreamData(0, true));
        EXPECT_TRUE(streamed.GetUploadHandle().IsFinished());
        // The message names the texture and the full path, which is why the texture was given a
        // name above.
        const std::string expected = "async texture load: failed to load streamed from " + m_Folder.Path(file);
        EXPECT_EQ(1, log.Count(expected)) << log.Console();
        EXPECT_TRUE(streamed.AsyncUploadFromStreamData());
        // Still the one entry from the failed read, so the second step added none.
        EXPECT_EQ(1u, log.Entries().size());
    }
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpUploadTexture2D));
}

TEST_F(TextureBaseTest, StreamingKeepsRecordsOfTexturesOnceActiveOnADeviceThatStreams)
{
    TextureStreamingManager* streaming = GetTextureStreamingManagerPtr();
    ASSERT_NE(nullptr, streaming) << "made by the 2D texture class";
    // Set before streaming is switched on, because being in force depends on the device as well as
    // on the switch.
    GetGraphicsCaps().hasMipStreaming = true;
    streaming->SetMemoryBudget(512.0f);
    streaming->SetActive(true);
    ASSERT_TRUE(streaming->IsInitialized());
    EXPECT_TRUE(streaming->IsStreamingInForce());
    // The initial level is at least 2, and higher where the quality limit already drops more
    // levels.
    EXPECT_EQ(std::max(2, Texture::GetMasterTextureLimit()), streaming->GetInitialMipLevel());

    // A streamed texture gets a record: its texel count, the bytes from each tracked level down, and the
    // initial level as its resident one; others are counted by the memory they take.
    const int32_t streamedBefore = streaming->GetStreamedTextureCount();
    const uint64_t memoryBefore = streaming->GetNonStreamedMemory();
    Texture2D& streamed = NewTexture();
    // Set before InitTexture, because the texture is entered as streamed or not when it is
    // created.
    streamed.SetStreamingMipmaps(true);
    ASSERT_TRUE(streamed.InitTexture(256, 256, 4, Texture2D::kMipmapFlag));
    const TextureStreamingManager::TextureRecord* record = streaming->GetRecord(streamed.GetStreamingIndex());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(65536.0f, record->texelCount);
    // levelSizes[n] is the sum from level n down to the smallest: 349524 bytes for the whole chain
    // at index 0, and the 4 bytes of the 1 x 1 level at index 8.
    EXPECT_EQ(int32_t(GetMipChainSize(256, 256, 4)), record->levelSizes[0]);
    EXPECT_EQ(4, record->levelSizes[8]);
    EXPECT_EQ(2, streaming->GetResidentMipLevel(streamed));
    EXPECT_EQ(streamedBefore + 1, streaming->GetStreamedTextureCount());
    Texture2D& plain = NewTexture();
    ASSERT_TRUE(plain.InitTexture(8, 8, 4, 0));
    // 8 x 8 x 4 = 256 bytes, added to the total without a record.
    EXPECT_EQ(memoryBefore + 256, streaming->GetNonStreamedMemory());
    EXPECT_EQ(0, streaming->GetResidentMipLevel(plain));

    // Leaving: the record is free again.
    const int32_t index = streamed.GetStreamingIndex();
    DestroyObjectHighLevel(&streamed);
    // The streamed texture is second to last in the list, because the plain one was added after
    // it.
    m_Textures.erase(m_Textures.end() - 2);
    EXPECT_EQ(nullptr, streaming->GetRecord(index));
    EXPECT_EQ(streamedBefore, streaming->GetStreamedTextureCount());

    // The setters keep their values; inactive, streaming is not in force.
    streaming->SetMemoryBudget(1.5f);
    // The budget is given in megabytes and kept in bytes: 1.5 becomes 1572864.
    EXPECT_EQ(uint64_t(1.5 * 1024 * 1024), streaming->GetMemoryBudget());
    streaming->SetRenderersPerFrame(0);
    // Zero is raised to 1, so each frame still handles a renderer.
    EXPECT_EQ(1, streaming->GetRenderersPerFrame());
    streaming->SetRenderersPerFrame(512);
    // The manager is shared and TearDown does not touch it, so the test itself switches streaming
    // off again.
    streaming->SetActive(false);
    EXPECT_FALSE(streaming->IsStreamingInForce());
    streaming->SetMemoryBudget(0.0f);
}
} // namespace
