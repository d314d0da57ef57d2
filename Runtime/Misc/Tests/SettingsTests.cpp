/*
 * Tests player settings and build settings: defaults, queries, scene lookup, class and script
 * hashes and the stored layout. Values reach the settings through direct assignment, through a
 * reader fed with named fields, or as bytes with a type tree built from a hand-written twin of the
 * build settings. Some tests touch state shared by the process, such as manager slots and stack
 * trace modes, and put it back before they end. The version check ends the process and therefore
 * runs in death tests.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Tests/NamedFieldReader.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class SettingsTest : public EngineTest
{
protected:
    // Fills a new object from the reader and then calls CheckConsistency on the values read.
    // AwakeFromLoad with kDidLoadFromDisk is left to the caller, who also has to delete the
    // object.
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
    // The names and the GUID identify the product, so Reset leaves them alone; the screen width,
    // stack trace list and bundle version return to their defaults.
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
    // The modes are global to the process, so they are saved here and restored at the end to keep
    // other tests unaffected.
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
    // The settings ask for full traces on warnings, but the forced mode wins.
    EXPECT_EQ(kStackTraceLogScriptOnly, GetStackTraceLogType(kLogTypeWarning));

    // Passing -1 withdraws the forced mode. This comes before the restore loop so that the saved
    // mode can take effect for warnings too.
    ForceStackTraceLogType(kLogTypeWarning, -1);
    for (int type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogType(static_cast<LogType>(type), saved[type]);
    DeleteObjectAndUnregister(settings);
}

TEST_F(SettingsTest, AutoRotationAndColourSpaceQueries)
{
    EXPECT_EQ(nullptr, GetPlayerSettingsPtr());
    // Without player settings in the slot the query answers -1 instead of failing.
    EXPECT_EQ(-1, GetActiveColorSpace());

    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    settings->allowedAutorotateToLandscapeLeft = false;
    settings->m_ActiveColorSpace = 1;
    SetManagerInSlot(ManagerContext::kPlayerSettings, settings);
    EXPECT_EQ(1, GetActiveColorSpace());
    EXPECT_TRUE(GetPlayerSettings().GetAutoRotationAllowed(2));
    // Orientation 3 is refused because landscape left was switched off above; 2 keeps its default.
    EXPECT_FALSE(GetPlayerSettings().GetAutoRotationAllowed(3));
    {
        LogCapture log;
        EXPECT_FALSE(GetPlayerSettings().GetAutoRotationAllowed(4));
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_EQ("orientation out of range", log.Entries()[0].message);
        // The reported source line is part of the expectation.
        EXPECT_EQ(368, log.Entries()[0].line);
    }
    // Empties the slot first, so that it never points to a deleted object.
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

    // A scene is found by its full path with extension, by its path without "Assets/" and
    // extension, or by its bare name, ignoring case. "game" fits scenes 1 and 2, and the lower
    // index wins. "Assets/Scenes/Game" fails because it keeps the prefix but lacks the extension,
    // "Other" is only a folder, and "Gam" is only part of a name.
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
    // An index below zero or equal to the count gives an empty path.
    EXPECT_TRUE(settings->GetScenePathAt(-1).empty());
    EXPECT_TRUE(settings->GetScenePathAt(4).empty());
    DeleteObjectAndUnregister(settings);
}

TEST_F(SettingsTest, ScenePathsAndNamesConvert)
{
    EXPECT_STREQ("Scenes/Game", ScenePathToName("Assets/Scenes/Game.zorva").c_str());
    EXPECT_STREQ("Scenes/Game", ScenePathToName("assets/Scenes/Game.zorva").c_str());
    // The slash belongs to the prefix, so a folder that merely starts with "Assets" is kept.
    EXPECT_STREQ("AssetsX/Game", ScenePathToName("AssetsX/Game.zorva").c_str());
    EXPECT_STREQ("Assets/Menu.zorva", SceneNameToAssetPath("Menu").c_str());
    // A path that is already complete comes back unchanged.
    EXPECT_STREQ("Assets/Menu.zorva", SceneNameToAssetPath("Assets/Menu.zorva").c_str());
    // The dot in the folder name does not count as an extension, so the real one is still
    // appended.
    EXPECT_STREQ("Assets/Dir.v2/Menu.zorva", SceneNameToAssetPath("Dir.v2/Menu").c_str());
}

TEST_F(SettingsTest, ClassHashesAreSortedAndFound)
{
    BuildSettings* settings = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
    Hash128 a;
    a.bytes[0] = 1;
    Hash128 b;
    b.bytes[0] = 2;
    // Entries are pushed directly and in arbitrary order, so SortHashes has to run before the
    // lookups.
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
    // A miss also sets the length back to 0, although the previous hit had left 16 there.
    EXPECT_EQ(0u, length);
    hash = settings->GetScriptHash(a, length);
    ASSERT_NE(nullptr, hash);
    // The first hash of a script pair is the key and the second the value: a leads to b, whose
    // first byte is 2.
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
    // An ID without a registered class is held through its placeholder type, so the hash stays
    // reachable and its ID is not lost when written again.
    const RuntimeType* placeholder = TypeManager::Get().GetPlaceholderType(987654);
    EXPECT_NE(nullptr, settings->GetRuntimeClassHash(placeholder, length));
    EXPECT_EQ(nullptr, settings->runtimeClassHashes[0].first); // sorted by record address: null first

    dynamic_array<BuildSettings::StoredClassHash> written;
    settings->GetStoredClassHashes(written);
    ASSERT_EQ(3u, written.size());
    // The entry without a class is written as -1 again. It is first because writing follows the
    // sorted table.
    EXPECT_EQ(-1, written[0].first);
    DeleteObjectAndUnregister(settings);
}

// The stored form of the build settings, field by field as files carry it: the hash tables are maps of
// pairs, the class key typed "Type*" holding the persistent class ID.
struct StoredClassHashPair
{
    int32_t classID;
    Hash128 hash;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The ID is an ordinary 32-bit integer in the data; only its type name in the tree is
        // replaced.
        transfer.TransferWithTypeString(classID, "first", "Type*");
        transfer.Transfer(hash, "second");
    }
};

struct StoredBuildSettings
{
    dynamic_array<core::string> scenes, preloadedPlugins, enabledVRDevices, buildTags;
    GUID buildGUID;
    // In the order of kFlagNames below, so the first is hasShadows and the last
    // hasClusterRendering. True and false are mixed so that flags read from a shifted position can
    // be noticed.
    bool flags[7] = {false, false, true, false, true, false, true};
    // Must be a version that the settings accept, as reading an older one ends the process.
    core::string m_Version{"5.0.0a1"};
    core::string m_AuthToken{"token"};
    dynamic_array<StoredClassHashPair> runtimeClassHashes;
    dynamic_array<std::pair<Hash128, Hash128>> scriptHashes;
    dynamic_array<int32_t> m_GraphicsAPIs;

    // The order of the calls is the stored order, and each Align is part of the layout: leaving
    // one out would shift the fields after it.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kFlagNames[7] = {
            "hasShadows",   "hasSoftShadows",    "hasLocalLightShadows", "enableDynamicBatching",
            "isDebugBuild", "usesOnMouseEvents", "hasClusterRendering"};
        transfer.SetVersion(2);
        transfer.Transfer(scenes, "scenes");
        transfer.Align();
        transfer.Transfer(preloadedPlugins, "preloadedPlugins");
        transfer.Align();
        transfer.Transfer(enabledVRDevices, "enabledVRDevices");
        transfer.Align();
        transfer.Transfer(buildTags, "buildTags");
        transfer.Align();
        transfer.Transfer(buildGUID, "buildGUID");
        // The flags follow each other directly and are aligned once, after the last.
        for (int i = 0; i < 7; ++i)
            transfer.Transfer(flags[i], kFlagNames[i]);
        transfer.Align();
        transfer.Transfer(m_Version, "m_Version");
        transfer.Align();
        transfer.Transfer(m_AuthToken, "m_AuthToken");
        transfer.Align();
        transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", "map");
        transfer.TransferWithTypeString(scriptHashes, "scriptHashes", "map");
        transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
        transfer.Align();
    }
};

// Marks the first and the last byte, so that a comparison over all 16 also catches a hash that was
// cut short or shifted.
Hash128 HashOf(uint8_t first)
{
    Hash128 hash;
    hash.bytes[0] = first;
    hash.bytes[15] = static_cast<uint8_t>(first + 1);
    return hash;
}

TEST_F(SettingsTest, StoredLayoutReadsBothHashTablesThroughTheTolerantReader)
{
    StoredBuildSettings stored;
    stored.scenes.push_back(core::string("Assets/Board.zorva"));
    stored.runtimeClassHashes.push_back({TypeOf<Transform>()->persistentTypeID, HashOf(4)});
    stored.runtimeClassHashes.push_back({987655, HashOf(9)}); // no such class here: the placeholder
    stored.scriptHashes.push_back({HashOf(30), HashOf(31)});
    // Stored after the pair with the greater key, so the lookup below works on data that did not
    // arrive sorted.
    stored.scriptHashes.push_back({HashOf(20), HashOf(21)});
    stored.m_GraphicsAPIs.push_back(17);
    stored.buildTags.push_back(core::string("tag"));
    // Tree and bytes come from the same object, so the tree describes exactly the data that is
    // read back.
    const TypeTree tree = transfertest::BuildTree(stored, "BuildSettings");
    const std::vector<uint8_t> bytes = transfertest::WriteFast(stored);

    BuildSettings* settings = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
    transfertest::ReadTolerant(*settings, "BuildSettings", bytes, tree);
    ASSERT_EQ(2u, settings->runtimeClassHashes.size());
    size_t length = 0;
    const uint8_t* hash = settings->GetRuntimeClassHash(TypeOf<Transform>(), length);
    ASSERT_NE(nullptr, hash);
    EXPECT_EQ(0, std::memcmp(HashOf(4).bytes, hash, 16));
    EXPECT_NE(nullptr, settings->GetRuntimeClassHash(TypeManager::Get().GetPlaceholderType(987655), length));
    ASSERT_EQ(2u, settings->scriptHashes.size());
    hash = settings->GetScriptHash(HashOf(20), length);
    ASSERT_NE(nullptr, hash);
    EXPECT_EQ(0, std::memcmp(HashOf(21).bytes, hash, 16));
    // The fields after the maps were found where they lie.
    ASSERT_EQ(1u, settings->m_GraphicsAPIs.size());
    EXPECT_EQ(17, settings->m_GraphicsAPIs[0]);
    EXPECT_STREQ("token", settings->m_AuthToken.c_str());
    EXPECT_FALSE(settings->hasShadows);
    EXPECT_TRUE(settings->hasClusterRendering);
    DeleteObjectAndUnregister(settings);
}

TEST_F(SettingsTest, BuildSettingsWriteTheStoredLayout)
{
    // The tree that files (the sample data among them) are written with.
    BuildSettings* settings = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
    TypeTree written;
    GenerateTypeTree(*settings, written, TransferFromSerializedFile);
    StoredBuildSettings stored;
    const TypeTree expected = transfertest::BuildTree(stored, "BuildSettings");
    // The twin spells the layout out independently, so a change in the settings' own Transfer
    // shows up here.
    EXPECT_TRUE(TypeTreesEqual(expected.Root(), written.Root()));
    const TypeTreeIterator key = TypeTreeFindByPath(written.Root(), "runtimeClassHashes.Array.data.first");
    ASSERT_FALSE(key.IsNull());
    EXPECT_STREQ("Type*", key.Type());
    EXPECT_EQ(4, key.GetNode().m_ByteSize);

    // And what it writes reads back unchanged.
    settings->m_Version = "5.0.0a1";
    settings->runtimeClassHashes.push_back({TypeOf<GameObject>(), HashOf(7)});
    settings->scriptHashes.push_back({HashOf(1), HashOf(2)});
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*settings);
    BuildSettings* read = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
    transfertest::ReadTolerant(*read, "BuildSettings", bytes, written);
    size_t length = 0;
    EXPECT_NE(nullptr, read->GetRuntimeClassHash(TypeOf<GameObject>(), length));
    EXPECT_NE(nullptr, read->GetScriptHash(HashOf(1), length));
    DeleteObjectAndUnregister(read);
    DeleteObjectAndUnregister(settings);
}

// Death tests match their pattern against standard error, so console messages are sent there.
bool ConsoleToStandardError(LogType, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return false;
}

// Runs in the child process of a death test and does not return. Reaching the last line gives exit
// code 0, so a code of 1 means that the transfer ended the process before.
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
    // In this style the child starts the test program anew instead of continuing from a fork,
    // which matters when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadBuildSettingsVersion("4.9.0f1"), ::testing::ExitedWithCode(1), "Incompatible build settings.");
    // Stored without a version: the default "1.6.0" is too old as well.
    EXPECT_EXIT(ReadBuildSettingsVersion(nullptr), ::testing::ExitedWithCode(1), "Incompatible build settings.");
    // The first alpha of 5.0.0 is already accepted. The empty pattern matches whatever was
    // printed, so only the exit code counts.
    EXPECT_EXIT(ReadBuildSettingsVersion("5.0.0a1"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ReadBuildSettingsVersion("5.0.0b1"), ::testing::ExitedWithCode(0), "");
}
} // namespace
