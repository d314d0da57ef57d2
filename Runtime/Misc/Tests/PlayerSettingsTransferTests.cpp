// Player settings through the real passes: written into a serialized file with their type tree and loaded
// back by the persistent manager (fast read when the stored layout is the running one, tolerant read
// otherwise), then made consistent and awakened as the global managers are.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

namespace
{
// How older data stored the fields: some absent, some under their old names, the whole under another
// format version.
struct LayoutChanges
{
    std::set<std::string> absent;
    std::map<std::string, std::string> oldNames; // current name -> stored name
    int version = 0;                             // 0: the running version
};

// Presents the fields to a pass in an older layout. Only the top-level fields pass through here.
template <class Pass> class OlderLayout : public Pass
{
public:
    template <class... Arguments>
    OlderLayout(const LayoutChanges& changes, Arguments&&... arguments)
        : Pass(std::forward<Arguments>(arguments)...), m_Changes(changes)
    {
    }

    void SetVersion(int version) { Pass::SetVersion(m_Changes.version != 0 ? m_Changes.version : version); }
    template <class T> void Transfer(T& data, const char* name, TransferMetaFlags flags = kNoTransferFlags)
    {
        if (const char* stored = StoredName(name))
            Pass::Transfer(data, stored, flags);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* type, TransferMetaFlags flags = kNoTransferFlags)
    {
        if (const char* stored = StoredName(name))
            Pass::TransferWithTypeString(data, stored, type, flags);
    }

private:
    const char* StoredName(const char* name) const
    {
        if (m_Changes.absent.count(name) != 0)
            return nullptr;
        const auto renamed = m_Changes.oldNames.find(name);
        return renamed != m_Changes.oldNames.end() ? renamed->second.c_str() : name;
    }

    const LayoutChanges& m_Changes;
};

// Fake instance IDs standing for objects 5, 6 and 7 of the file.
const InstanceID kSprite = 100002;
const InstanceID kTexture = 100004;
const InstanceID kAsset = 100006;

class PlayerSettingsFileTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        for (int type = 0; type < kLogTypeCount; ++type)
            m_StackTraces[type] = GetStackTraceLogType(static_cast<LogType>(type));
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        // Awakening loaded settings sets the process's stack-trace modes.
        for (int type = 0; type < kLogTypeCount; ++type)
            SetStackTraceLogType(static_cast<LogType>(type), m_StackTraces[type]);
        LoadingEngineTest::TearDown();
    }

    PlayerSettings& NewSettings()
    {
        PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        m_Objects.push_back(settings);
        return *settings;
    }

    // Writes the settings as object 1 of the file, with the type tree and bytes of the given layout.
    void Write(const char* path, PlayerSettings& settings, const LayoutChanges& changes = LayoutChanges())
    {
        TypeTree tree;
        OlderLayout<TypeTreeBuilder> describe(changes, tree, TransferFromSerializedFile);
        describe.BeginTransfer("Base", "PlayerSettings", nullptr, kNoTransferFlags);
        settings.Transfer(describe);
        describe.EndTransfer();

        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        {
            // References are written as the file's objects 5, 6 and 7.
            const ScopedLocalIdentifierWrites writes({{kSprite, 5}, {kTexture, 6}, {kAsset, 7}});
            MemoryCacheWriter cache(bytes);
            OlderLayout<FastBinaryWrite> write(changes, TransferFromSerializedFile);
            write.GetCachedWriter().InitWrite(cache);
            settings.Transfer(write);
            write.GetCachedWriter().FinishWriting();
        }

        SerializedFileWriter writer;
        SerializedFileWriter::Type type;
        type.classID = TypeOf<PlayerSettings>()->persistentTypeID;
        type.tree = &tree;
        writer.types.push_back(type);
        SerializedFileWriter::Object object;
        object.localIdentifier = 1;
        object.bytes.assign(bytes.begin(), bytes.end());
        writer.objects.push_back(object);
        const std::vector<uint8_t> data = writer.Write();
        m_Folder.WriteFile(path, std::string(data.begin(), data.end()));
    }

    PlayerSettings* Load(const char* path)
    {
        PersistentManager& persistent = GetPersistentManager();
        Object* loaded = persistent.LoadByInstanceID(persistent.InstanceIDForPathAndLocalID(path, 1));
        if (loaded != nullptr)
            m_Objects.push_back(loaded);
        return object_cast<PlayerSettings>(loaded);
    }

    InstanceID Stored(const char* path, int64_t localID)
    {
        return GetPersistentManager().InstanceIDForPathAndLocalID(path, localID);
    }

    std::vector<Object*> m_Objects;
    StackTraceLogType m_StackTraces[kLogTypeCount];
};

std::vector<uint8_t> FastBytes(PlayerSettings& settings)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(settings, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST_F(PlayerSettingsFileTest, EveryFieldSurvivesARoundTripThroughAFile)
{
    PlayerSettings& written = NewSettings();
    written.productGUID.data[0] = 11;
    written.productGUID.data[3] = 44;
    written.AndroidEnableSustainedPerformanceMode = true;
    written.defaultScreenOrientation = 1;
    written.companyName = "Zorva Games";
    written.productName = "Zorva Match";
    written.defaultCursor = PPtr<Object>::FromInstanceID(kTexture);
    written.cursorHotspot = Vector2f(2.0f, 3.0f);
    written.m_SplashScreenBackgroundColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    written.m_ShowZorvaSplashLogo = false;
    written.m_SplashScreenDrawMode = 1;
    written.m_SplashScreenLogoAnimationZoom = 0.5f;
    written.m_SplashScreenBackgroundPortraitUvs.y = 0.25f;
    written.m_SplashScreenBackgroundPortraitUvs.height = 0.75f;
    written.m_SplashScreenLogos.resize_initialized(2);
    written.m_SplashScreenLogos[0].logo = PPtr<Object>::FromInstanceID(kSprite);
    written.m_SplashScreenLogos[0].duration = 2.5f;
    written.m_SplashScreenLogos[1].duration = 1.0f;
    written.m_VirtualRealitySplashScreen = PPtr<Object>::FromInstanceID(kTexture);
    written.defaultScreenWidthWeb = 1280;
    written.m_ActiveColorSpace = 1;
    written.m_MTRendering = false;
    const int32_t traces[] = {0, 1, 2, 0, 1, 2};
    for (int i = 0; i < 6; ++i)
        written.m_StackTraceTypes[i] = traces[i];
    written.iosAppInBackgroundBehavior = 2;
    written.allowedAutorotateToLandscapeLeft = false;
    written.forceIOSSpeakersWhenRecording = true;
    written.deferSystemGesturesMode = 9;
    written.m_ReservedFlag = true;
    written.macAppStoreCategory = "public.app-category.puzzle-games";
    written.xboxSpeechDB = 7;
    written.metalFramebufferOnly = true;
    written.xboxOnePresentImmediateThreshold = 40;
    written.switchNVNOtherPoolsGranularity = 8;
    written.m_SupportedAspectRatios.ratio16x10 = false;
    written.bundleVersion = "0.3.0";
    written.preloadedAssets.push_back(PPtr<Object>::FromInstanceID(kAsset));
    written.preloadedAssets.push_back(PPtr<Object>::FromInstanceID(kSprite));
    written.xboxOneEnable7thCore = false;
    written.vrSettings.cardboard.enableTransitionView = true;
    written.vrSettings.daydream.maximumSupportedHeadTracking = 2;
    written.vrSettings.hololens.depthBufferSharingEnabled = false;
    written.vrSettings.lumin.glCacheMaxBlobSize = 1234;
    written.vrSettings.oculus.dashSupport = false;
    written.vrSettings.enable360StereoCapture = true;
    written.useHDRDisplay = true;
    written.m_ColorGamuts.push_back(3);
    written.targetPixelDensity = 326;
    written.androidMaxAspectRatio = 2.4f;
    written.cloudProjectId = "cloud";
    written.framebufferDepthMemorylessMode = 2;
    written.organizationId = "org";
    written.disableOldInputManagerSupport = true;
    written.legacyClampBlendShapeWeights = false;
    Write("settings.assets", written);

    PlayerSettings* loaded = Load("settings.assets");
    ASSERT_NE(nullptr, loaded);
    EXPECT_STREQ("Zorva Match", loaded->productName.c_str());
    EXPECT_EQ(2, loaded->vrSettings.daydream.maximumSupportedHeadTracking);
    EXPECT_FALSE(loaded->mobileMTRenderingBaked);
    // References come back as the file's objects 5, 6 and 7.
    const std::pair<PPtr<Object>*, int64_t> references[] = {
        {&loaded->defaultCursor, 6},
        {&loaded->m_SplashScreenLogos[0].logo, 5},
        {&loaded->m_VirtualRealitySplashScreen, 6},
        {&loaded->preloadedAssets[0], 7},
        {&loaded->preloadedAssets[1], 5},
    };
    for (const auto& reference : references)
        EXPECT_EQ(Stored("settings.assets", reference.second), reference.first->GetInstanceID()) << reference.second;
    EXPECT_TRUE(loaded->m_SplashScreenLogos[1].logo.IsNull());
    EXPECT_TRUE(loaded->m_HolographicTrackingLossScreen.IsNull());
    // Awakening handed the stack-trace modes on.
    EXPECT_EQ(kStackTraceLogFull, GetStackTraceLogType(kLogTypeWarning));
    EXPECT_EQ(kStackTraceLogNone, GetStackTraceLogType(kLogTypeLog));

    // With the references as written, every other stored byte is equal.
    loaded->defaultCursor = written.defaultCursor;
    loaded->m_SplashScreenLogos[0].logo = written.m_SplashScreenLogos[0].logo;
    loaded->m_VirtualRealitySplashScreen = written.m_VirtualRealitySplashScreen;
    loaded->preloadedAssets = written.preloadedAssets;
    EXPECT_EQ(FastBytes(written), FastBytes(*loaded));
}

TEST_F(PlayerSettingsFileTest, TypeTreeNamesTheNestedRecordsAndLeavesOutTheBakedRenderingFlag)
{
    PlayerSettings& settings = NewSettings();
    TypeTree tree;
    GenerateTypeTree(settings, tree, TransferFromSerializedFile);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("PlayerSettings", root.Type());
    EXPECT_EQ(16, root.GetNode().m_Version);

    struct Case
    {
        const char* path;
        const char* type;
        int version;
        bool alignAfter;
    };
    const Case cases[] = {
        {"productGUID", "GUID", 1, false},
        {"defaultCursor", "PPtr<Texture2D>", 1, false},
        {"cursorHotspot", "Vector2f", 1, false},
        {"m_SplashScreenBackgroundColor", "ColorRGBA", 1, false},
        {"m_SplashScreenBackgroundLandscapeUvs", "Rectf", 2, false},
        {"m_SplashScreenLogos", "vector", 1, true},
        {"m_SplashScreenLogos.Array.data", "SplashScreenLogo", 1, false},
        {"m_SplashScreenLogos.Array.data.logo", "PPtr<Sprite>", 1, false},
        {"m_SplashScreenLogos.Array.data.duration", "float", 1, true},
        {"m_SplashScreenBackgroundPortrait", "PPtr<Texture2D>", 1, false},
        {"m_HolographicTrackingLossScreen", "PPtr<Texture2D>", 1, false},
        {"m_MTRendering", "bool", 1, true},
        {"m_SupportedAspectRatios", "AspectRatios", 1, true},
        {"m_SupportedAspectRatios.16:10", "bool", 1, false},
        {"preloadedAssets.Array.data", "PPtr<Object>", 1, false},
        {"vrSettings", "VRSettings", 1, true},
        {"vrSettings.none", "DeviceNone", 1, true},
        {"vrSettings.cardboard", "Google", 1, true},
        {"vrSettings.cardboard.depthFormat", "int", 1, true},
        {"vrSettings.daydream", "Google", 1, true},
        {"vrSettings.daydream.useProtectedVideoMemory", "bool", 1, true},
        {"vrSettings.hololens", "HoloLens", 1, true},
        {"vrSettings.lumin", "Lumin", 1, true},
        {"vrSettings.lumin.glCacheMaxFileSize", "unsigned int", 1, true},
        {"vrSettings.oculus", "Oculus", 1, true},
        {"vrSettings.enable360StereoCapture", "bool", 1, false},
        {"Prepare IOS For Recording", "bool", 1, false},
        {"legacyClampBlendShapeWeights", "bool", 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTreeIterator node = TypeTreeFindByPath(root, c.path);
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(c.type, node.Type());
        EXPECT_EQ(c.version, node.GetNode().m_Version);
        EXPECT_EQ(c.alignAfter, (node.GetNode().m_MetaFlag & MetaAlignAfter) != 0);
    }
    EXPECT_TRUE(TypeTreeFindByPath(root, "mobileMTRenderingBaked").IsNull());
    int count = 0;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
        ++count;
    // 126 fields, the splash block inline.
    EXPECT_EQ(126, count);
}

TEST_F(PlayerSettingsFileTest, FastReadTakesTheBakedRenderingByteBeforeTheAlignment)
{
    PlayerSettings& settings = NewSettings();
    settings.m_MTRendering = true;
    std::vector<uint8_t> bytes = FastBytes(settings);

    // The byte after the flag is padding in the written stream; the reading passes take it as the baked flag.
    TypeTree tree;
    GenerateTypeTree(settings, tree, 0);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    SafeBinaryRead walk;
    walk.InitSafeRead(cache, 0, data.size(), tree.Root());
    int64_t position = 0;
    TypeTreeIterator child = tree.Root().Children();
    for (; !child.IsNull() && std::string(child.Name()) != "m_MTRendering"; child = child.Next())
        position = walk.WalkTypeTree(child, position);
    ASSERT_FALSE(child.IsNull());
    ASSERT_EQ(1, bytes[position]);
    ASSERT_EQ(0, bytes[position + 1]);
    bytes[position + 1] = 1;

    PlayerSettings& read = NewSettings();
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(read, bytes));
    EXPECT_TRUE(read.m_MTRendering);
    EXPECT_TRUE(read.mobileMTRenderingBaked);
    EXPECT_EQ(settings.m_ActiveColorSpace, read.m_ActiveColorSpace);
    EXPECT_EQ(6u, read.m_StackTraceTypes.size());
}

struct OlderDataCase
{
    const char* what;
    std::function<void(PlayerSettings&)> write;
    LayoutChanges layout;
    std::function<void(const PlayerSettings&)> check;
};

TEST_F(PlayerSettingsFileTest, OlderAndOddDataReadsWithDefaultsLegacyNamesAndClamps)
{
    const ColorRGBAf oldSplash = PlayerSettings::kOldSplashBackgroundColor;
    const ColorRGBAf newSplash = PlayerSettings::kSplashBackgroundColor;
    auto sameColor = [](const ColorRGBAf& a, const ColorRGBAf& b)
    { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    const OlderDataCase cases[] = {
        {"fields newer than the data keep their defaults",
         [](PlayerSettings& s)
         {
             s.defaultScreenHeight = 1000;
             s.bundleVersion = "9.9";
             s.productName = "Kept";
             s.legacyClampBlendShapeWeights = false;
         },
         {{"defaultScreenHeight", "bundleVersion", "legacyClampBlendShapeWeights"}, {}, 0},
         [](const PlayerSettings& s)
         {
             EXPECT_EQ(768, s.defaultScreenHeight);
             EXPECT_STREQ("1.0", s.bundleVersion.c_str());
             EXPECT_STREQ("Kept", s.productName.c_str());
             EXPECT_TRUE(s.legacyClampBlendShapeWeights);
         }},
        {"blend-shape clamp stored false in other-version data",
         [](PlayerSettings& s) { s.legacyClampBlendShapeWeights = false; },
         {{}, {}, 15},
         [](const PlayerSettings& s) { EXPECT_FALSE(s.legacyClampBlendShapeWeights); }},
        {"legacy field names",
         [](PlayerSettings& s)
         {
             s.defaultScreenWidthWeb = 1280;
             s.defaultScreenHeightWeb = 720;
             s.bundleVersion = "2.5";
             s.submitAnalytics = false;
             s.muteOtherAudioSources = true;
             s.m_StereoRenderingPath = 1;
         },
         {{},
          {{"defaultScreenWidthWeb", "defaultWebScreenWidth"},
           {"defaultScreenHeightWeb", "defaultWebScreenHeight"},
           {"bundleVersion", "iPhoneBundleVersion"},
           {"submitAnalytics", "enableHWStatistics"},
           {"muteOtherAudioSources", "Override IPod Music"},
           {"m_StereoRenderingPath", "singlePassStereoRendering"}},
          0},
         [](const PlayerSettings& s)
         {
             EXPECT_EQ(1280, s.defaultScreenWidthWeb);
             EXPECT_EQ(720, s.defaultScreenHeightWeb);
             EXPECT_STREQ("2.5", s.bundleVersion.c_str());
             EXPECT_FALSE(s.submitAnalytics);
             EXPECT_TRUE(s.muteOtherAudioSources);
             EXPECT_EQ(1, s.m_StereoRenderingPath);
         }},
        {"a name no conversion knows is not read",
         [](PlayerSettings& s) { s.defaultScreenWidth = 1; },
         {{}, {{"defaultScreenWidth", "screenWidth"}}, 0},
         [](const PlayerSettings& s) { EXPECT_EQ(1024, s.defaultScreenWidth); }},
        {"old splash colour in version 12",
         [&](PlayerSettings& s) { s.m_SplashScreenBackgroundColor = oldSplash; },
         {{}, {}, 12},
         [&](const PlayerSettings& s) { EXPECT_TRUE(sameColor(newSplash, s.m_SplashScreenBackgroundColor)); }},
        {"old splash colour in version 13",
         [&](PlayerSettings& s) { s.m_SplashScreenBackgroundColor = oldSplash; },
         {{}, {}, 13},
         [&](const PlayerSettings& s) { EXPECT_TRUE(sameColor(oldSplash, s.m_SplashScreenBackgroundColor)); }},
        {"other splash colour in version 12",
         [](PlayerSettings& s) { s.m_SplashScreenBackgroundColor = ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f); },
         {{}, {}, 12},
         [&](const PlayerSettings& s)
         { EXPECT_TRUE(sameColor(ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f), s.m_SplashScreenBackgroundColor)); }},
        {"colour space -3 and density 0",
         [](PlayerSettings& s)
         {
             s.m_ActiveColorSpace = -3;
             s.targetPixelDensity = 0;
         },
         {},
         [](const PlayerSettings& s)
         {
             EXPECT_EQ(0, s.m_ActiveColorSpace);
             EXPECT_EQ(30, s.targetPixelDensity);
         }},
        {"colour space 7, density 5000, threshold 250",
         [](PlayerSettings& s)
         {
             s.m_ActiveColorSpace = 7;
             s.targetPixelDensity = 5000;
             s.xboxOnePresentImmediateThreshold = 250;
         },
         {{}, {}, 15},
         [](const PlayerSettings& s)
         {
             EXPECT_EQ(1, s.m_ActiveColorSpace);
             EXPECT_EQ(1000, s.targetPixelDensity);
             EXPECT_EQ(100u, s.xboxOnePresentImmediateThreshold);
         }},
        {"three stack-trace types grow to six",
         [](PlayerSettings& s)
         {
             s.m_StackTraceTypes.clear();
             for (int32_t type : {0, 2, 0})
                 s.m_StackTraceTypes.push_back(type);
         },
         {},
         [](const PlayerSettings& s)
         {
             ASSERT_EQ(6u, s.m_StackTraceTypes.size());
             const int32_t expected[] = {0, 2, 0, 1, 1, 1};
             for (int i = 0; i < 6; ++i)
                 EXPECT_EQ(expected[i], s.m_StackTraceTypes[i]) << i;
         }},
        {"eight stack-trace types are cut to six",
         [](PlayerSettings& s)
         {
             s.m_StackTraceTypes.clear();
             for (int32_t type : {2, 2, 2, 2, 2, 2, 0, 0})
                 s.m_StackTraceTypes.push_back(type);
         },
         {{}, {}, 15},
         [](const PlayerSettings& s)
         {
             ASSERT_EQ(6u, s.m_StackTraceTypes.size());
             EXPECT_EQ(2, s.m_StackTraceTypes[5]);
         }},
    };
    int file = 0;
    for (const OlderDataCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayerSettings& written = NewSettings();
        c.write(written);
        const std::string path = "case" + std::to_string(file++) + ".assets";
        Write(path.c_str(), written, c.layout);
        PlayerSettings* loaded = Load(path.c_str());
        ASSERT_NE(nullptr, loaded);
        c.check(*loaded);
    }
}
} // namespace
