#include <cstdio>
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
