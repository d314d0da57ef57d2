#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Tests/NamedFieldReader.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class SettingsTest : public EngineTest
{
protected:
    template <class T> T* Load(NamedFieldReader& reader)
    {
        T* settings = CreateObjectFromCode<T>(kDefaultAwakeFromLoad);
        settings->Transfer(reader);
        settings->CheckConsistency();
        return settings;
    }
};

// Player settings -------------------------------------------------------------------------------------------

struct PlayerSettingsCase
{
    const char* what;
    std::map<std::string, StoredValue> stored;
    int version;
    std::function<void(const PlayerSettings&)> check;
};

TEST_F(SettingsTest, PlayerSettingsLoadClampsAndReadsLegacyNames)
{
    const ColorRGBAf oldSplash = PlayerSettings::kOldSplashBackgroundColor;
    const std::vector<double> oldSplashList = {oldSplash.r, oldSplash.g, oldSplash.b, oldSplash.a};
    const PlayerSettingsCase cases[] = {
        {"colour space -3", {{"m_ActiveColorSpace", -3}}, 16, [](auto& s) { EXPECT_EQ(0, s.m_ActiveColorSpace); }},
        {"colour space 7", {{"m_ActiveColorSpace", 7}}, 16, [](auto& s) { EXPECT_EQ(1, s.m_ActiveColorSpace); }},
        {"colour space 1", {{"m_ActiveColorSpace", 1}}, 16, [](auto& s) { EXPECT_EQ(1, s.m_ActiveColorSpace); }},
        {"density 0", {{"targetPixelDensity", 0}}, 16, [](auto& s) { EXPECT_EQ(30, s.targetPixelDensity); }},
        {"density 5000", {{"targetPixelDensity", 5000}}, 16, [](auto& s) { EXPECT_EQ(1000, s.targetPixelDensity); }},
        {"density 400", {{"targetPixelDensity", 400}}, 16, [](auto& s) { EXPECT_EQ(400, s.targetPixelDensity); }},
        {"present threshold 250",
         {{"xboxOnePresentImmediateThreshold", 250}},
         16,
         [](auto& s) { EXPECT_EQ(100u, s.xboxOnePresentImmediateThreshold); }},
        {"three stack trace types",
         {{"m_StackTraceTypes", std::vector<double>{0, 2, 0}}},
         16,
         [](auto& s)
         {
             ASSERT_EQ(6u, s.m_StackTraceTypes.size());
             const int expected[] = {0, 2, 0, 1, 1, 1};
             for (int i = 0; i < 6; ++i)
                 EXPECT_EQ(expected[i], s.m_StackTraceTypes[i]) << i;
         }},
        {"eight stack trace types",
         {{"m_StackTraceTypes", std::vector<double>{2, 2, 2, 2, 2, 2, 0, 0}}},
         16,
         [](auto& s)
         {
             ASSERT_EQ(6u, s.m_StackTraceTypes.size());
             EXPECT_EQ(2, s.m_StackTraceTypes[5]);
         }},
        {"legacy web width and height",
         {{"defaultWebScreenWidth", 1280}, {"defaultWebScreenHeight", 720}},
         16,
         [](auto& s)
         {
             EXPECT_EQ(1280, s.defaultScreenWidthWeb);
             EXPECT_EQ(720, s.defaultScreenHeightWeb);
         }},
        {"legacy bundle version, statistics, music and stereo",
         {{"iPhoneBundleVersion", "2.5"},
          {"enableHWStatistics", 0},
          {"Override IPod Music", 1},
          {"singlePassStereoRendering", 1}},
         16,
         [](auto& s)
         {
             EXPECT_STREQ("2.5", s.bundleVersion.c_str());
             EXPECT_FALSE(s.submitAnalytics);
             EXPECT_TRUE(s.muteOtherAudioSources);
             EXPECT_EQ(1, s.m_StereoRenderingPath);
         }},
        {"current name wins over the legacy one",
         {{"defaultWebScreenWidth", 1280}, {"defaultScreenWidthWeb", 800}},
         16,
         [](auto& s) { EXPECT_EQ(800, s.defaultScreenWidthWeb); }},
        {"blend-shape clamp absent", {}, 16, [](auto& s) { EXPECT_TRUE(s.legacyClampBlendShapeWeights); }},
        {"blend-shape clamp stored false",
         {{"legacyClampBlendShapeWeights", 0}},
         16,
         [](auto& s) { EXPECT_FALSE(s.legacyClampBlendShapeWeights); }},
        {"old splash colour in version 12",
         {{"m_SplashScreenBackgroundColor", oldSplashList}},
         12,
         [](auto& s) { EXPECT_EQ(PlayerSettings::kSplashBackgroundColor.g, s.m_SplashScreenBackgroundColor.g); }},
        {"old splash colour in version 13",
         {{"m_SplashScreenBackgroundColor", oldSplashList}},
         13,
         [&](auto& s) { EXPECT_EQ(oldSplash.g, s.m_SplashScreenBackgroundColor.g); }},
        {"other splash colour in version 12",
         {{"m_SplashScreenBackgroundColor", std::vector<double>{0.5, 0.25, 0.125, 1}}},
         12,
         [](auto& s) { EXPECT_EQ(0.25f, s.m_SplashScreenBackgroundColor.g); }},
        {"nothing stored keeps the defaults",
         {},
         16,
         [](auto& s)
         {
             EXPECT_EQ(4, s.defaultScreenOrientation);
             EXPECT_EQ(1024, s.defaultScreenWidth);
             EXPECT_STREQ("public.app-category.games", s.macAppStoreCategory.c_str());
             EXPECT_EQ(1u, s.m_ColorGamuts.size());
             EXPECT_EQ(1, s.vrSettings.hololens.depthFormat);
             EXPECT_EQ(8388608u, s.vrSettings.lumin.glCacheMaxFileSize);
             EXPECT_EQ(30, s.targetPixelDensity);
         }},
    };
    size_t legacyCount = 0;
    const LegacyFieldName* legacy = GetPlayerSettingsLegacyFieldNames(legacyCount);
    for (const PlayerSettingsCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        NamedFieldReader reader;
        reader.stored = c.stored;
        reader.storedVersion = c.version;
        for (size_t i = 0; i < legacyCount; ++i)
            reader.legacyNames[legacy[i].oldName] = legacy[i].newName;
        PlayerSettings* settings = Load<PlayerSettings>(reader);
        c.check(*settings);
        DeleteObjectAndUnregister(settings);
    }
}

TEST_F(SettingsTest, OnlyReadingPassesCarryTheBakedRenderingByte)
{
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    for (bool reading : {true, false})
    {
        NamedFieldReader pass;
        pass.reading = reading;
        settings->Transfer(pass);
        std::vector<std::string>::const_iterator mt =
            std::find(pass.presented.begin(), pass.presented.end(), "m_MTRendering");
        ASSERT_NE(pass.presented.end(), mt);
        EXPECT_EQ(reading, *(mt + 1) == "mobileMTRenderingBaked");
        EXPECT_EQ("legacyClampBlendShapeWeights", pass.presented.back());
        EXPECT_EQ("productGUID", pass.presented.front());
    }
    DeleteObjectAndUnregister(settings);
}

TEST_F(SettingsTest, ResetKeepsIdentityAndRestoresTheRest)
{
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    settings->productName = "Match";
    settings->companyName = "Zorva";
    settings->productGUID.data[0] = 7;
    settings->defaultScreenWidth = 1;
    settings->m_StackTraceTypes.clear();
    settings->bundleVersion = "9";
    settings->Reset();
    EXPECT_STREQ("Match", settings->productName.c_str());
    EXPECT_STREQ("Zorva", settings->companyName.c_str());
    EXPECT_EQ(7u, settings->productGUID.data[0]);
    EXPECT_EQ(1024, settings->defaultScreenWidth);
    EXPECT_EQ(6u, settings->m_StackTraceTypes.size());
    EXPECT_STREQ("1.0", settings->bundleVersion.c_str());
    DeleteObjectAndUnregister(settings);
}

TEST_F(SettingsTest, AwakeSetsStackTraceModesUnlessTheCommandLineFixedThem)
{
    StackTraceLogType saved[kLogTypeCount];
    for (int type = 0; type < kLogTypeCount; ++type)
        saved[type] = GetStackTraceLogType(static_cast<LogType>(type));

    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    for (int type = 0; type < kLogTypeCount; ++type)
        settings->m_StackTraceTypes[type] = kStackTraceLogFull;
    settings->m_StackTraceTypes[kLogTypeLog] = kStackTraceLogNone;
    ForceStackTraceLogType(kLogTypeWarning, kStackTraceLogScriptOnly);
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(kStackTraceLogFull, GetStackTraceLogType(kLogTypeError));
    EXPECT_EQ(kStackTraceLogNone, GetStackTraceLogType(kLogTypeLog));
    EXPECT_EQ(kStackTraceLogScriptOnly, GetStackTraceLogType(kLogTypeWarning));

    ForceStackTraceLogType(kLogTypeWarning, -1);
    for (int type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogType(static_cast<LogType>(type), saved[type]);
    DeleteObjectAndUnregister(settings);
}

TEST_F(SettingsTest, AutoRotationAndColourSpaceQueries)
{
    EXPECT_EQ(nullptr, GetPlayerSettingsPtr());
    EXPECT_EQ(-1, GetActiveColorSpace());

    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    settings->allowedAutorotateToLandscapeLeft = false;
    settings->m_ActiveColorSpace = 1;
    SetManagerInSlot(ManagerContext::kPlayerSettings, settings);
    EXPECT_EQ(1, GetActiveColorSpace());
    EXPECT_TRUE(GetPlayerSettings().GetAutoRotationAllowed(2));
    EXPECT_FALSE(GetPlayerSettings().GetAutoRotationAllowed(3));
    {
        LogCapture log;
        EXPECT_FALSE(GetPlayerSettings().GetAutoRotationAllowed(4));
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_EQ("orientation out of range", log.Entries()[0].message);
        EXPECT_EQ(368, log.Entries()[0].line);
    }
    SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
    DeleteObjectAndUnregister(settings);
}

// Build settings --------------------------------------------------------------------------------------------

NamedFieldReader BuildSettingsData(std::vector<std::string> scenes, const char* version)
{
    NamedFieldReader reader;
    reader.stored["scenes"] = StoredValue(std::move(scenes));
    if (version != nullptr)
        reader.stored["m_Version"] = StoredValue(version);
    return reader;
}

TEST_F(SettingsTest, SceneIndexByPathOrName)
{
    NamedFieldReader reader = BuildSettingsData(
        {"Assets/Scenes/Menu.zorva", "Assets/Scenes/Game.zorva", "Assets/Other/Game.zorva", "Levels/Boss.zorva"},
        "2018.4.3f1");
    BuildSettings* settings = Load<BuildSettings>(reader);
    settings->AwakeFromLoad(kDidLoadFromDisk);

    const std::pair<const char*, int> cases[] = {
        {"game", 1},
        {"Scenes/Game", 1},
        {"assets/scenes/game.ZORVA", 1},
        {"Assets/Scenes/Game", -1},
        {"Other", -1},
        {"Menu", 0},
        {"Levels/Boss", 3},
        {"Boss", 3},
        {"Gam", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, settings->GetSceneIndex(c.first)) << c.first;

    ASSERT_EQ(4, settings->GetSceneCount());
    EXPECT_STREQ("level0", settings->GetLevelFileName(0).c_str());
    EXPECT_STREQ("level3", settings->GetLevelFileName(3).c_str());
    EXPECT_STREQ("Assets/Scenes/Game.zorva", settings->GetScenePathAt(1).c_str());
    EXPECT_TRUE(settings->GetScenePathAt(-1).empty());
    EXPECT_TRUE(settings->GetScenePathAt(4).empty());
    DeleteObjectAndUnregister(settings);
}

TEST_F(SettingsTest, ScenePathsAndNamesConvert)
{
    EXPECT_STREQ("Scenes/Game", ScenePathToName("Assets/Scenes/Game.zorva").c_str());
    EXPECT_STREQ("Scenes/Game", ScenePathToName("assets/Scenes/Game.zorva").c_str());
    EXPECT_STREQ("AssetsX/Game", ScenePathToName("AssetsX/Game.zorva").c_str());
    EXPECT_STREQ("Assets/Menu.zorva", SceneNameToAssetPath("Menu").c_str());
    EXPECT_STREQ("Assets/Menu.zorva", SceneNameToAssetPath("Assets/Menu.zorva").c_str());
    EXPECT_STREQ("Assets/Dir.v2/Menu.zorva", SceneNameToAssetPath("Dir.v2/Menu").c_str());
}

TEST_F(SettingsTest, ClassHashesAreSortedAndFound)
{
    BuildSettings* settings = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
    Hash128 a;
    a.bytes[0] = 1;
    Hash128 b;
    b.bytes[0] = 2;
    settings->runtimeClassHashes.push_back({TypeOf<Transform>(), b});
    settings->runtimeClassHashes.push_back({TypeOf<GameObject>(), a});
    settings->scriptHashes.push_back({b, a});
    settings->scriptHashes.push_back({a, b});
    settings->SortHashes();
    size_t length = 0;
    const uint8_t* hash = settings->GetRuntimeClassHash(TypeOf<Transform>(), length);
    ASSERT_NE(nullptr, hash);
    EXPECT_EQ(16u, length);
    EXPECT_EQ(2, hash[0]);
    EXPECT_EQ(nullptr, settings->GetRuntimeClassHash(TypeOf<Component>(), length));
    EXPECT_EQ(0u, length);
    hash = settings->GetScriptHash(a, length);
    ASSERT_NE(nullptr, hash);
    EXPECT_EQ(2, hash[0]);
    DeleteObjectAndUnregister(settings);
}

TEST_F(SettingsTest, StoredClassHashesMapIDsToClasses)
{
    BuildSettings* settings = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
    Hash128 hash;
    hash.bytes[3] = 9;
    dynamic_array<BuildSettings::StoredClassHash> stored;
    stored.push_back({TypeOf<Transform>()->persistentTypeID, hash});
    stored.push_back({987654, hash}); // not registered: the placeholder
    stored.push_back({-1, hash});     // no class
    settings->SetStoredClassHashes(stored);
    ASSERT_EQ(3u, settings->runtimeClassHashes.size());
    size_t length = 0;
    const uint8_t* found = settings->GetRuntimeClassHash(TypeOf<Transform>(), length);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(9, found[3]);
    const RuntimeType* placeholder = TypeManager::Get().GetPlaceholderType(987654);
    EXPECT_NE(nullptr, settings->GetRuntimeClassHash(placeholder, length));
    EXPECT_EQ(nullptr, settings->runtimeClassHashes[0].first); // sorted by record address: null first

    dynamic_array<BuildSettings::StoredClassHash> written;
    settings->GetStoredClassHashes(written);
    ASSERT_EQ(3u, written.size());
    EXPECT_EQ(-1, written[0].first);
    DeleteObjectAndUnregister(settings);
}

bool ConsoleToStandardError(LogType, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return false;
}

void ReadBuildSettingsVersion(const char* version)
{
    SetConsoleLogCallback(&ConsoleToStandardError);
    NamedFieldReader reader = BuildSettingsData({"Assets/A.zorva"}, version);
    BuildSettings* settings = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
    settings->Transfer(reader);
    DeleteObjectAndUnregister(settings);
    std::exit(0);
}

TEST_F(SettingsTest, OldBuildSettingsEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadBuildSettingsVersion("4.9.0f1"), ::testing::ExitedWithCode(1), "Incompatible build settings.");
    // Stored without a version: the default "1.6.0" is too old as well.
    EXPECT_EXIT(ReadBuildSettingsVersion(nullptr), ::testing::ExitedWithCode(1), "Incompatible build settings.");
    EXPECT_EXIT(ReadBuildSettingsVersion("5.0.0a1"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ReadBuildSettingsVersion("5.0.0b1"), ::testing::ExitedWithCode(0), "");
}
} // namespace
