// The recorded traces of the board-play tool (Traces/<level>.trace: the tool's output for seeds 1 to 20 in turn)
// replayed in this process, game by game, and compared byte for byte: the sample levels of both chapters and the
// feature levels play exactly the games they played when the traces were recorded.

#include "Tools/board-play/BoardPlayTrace.h"

#include "Tests/Support/TemporaryFolder.h"
#include "Tools/board-play/BoardDriver.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"
#include "game/board/model/LevelData.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/JSONSerialize/JsonUtility.h"

#include "Tarvik/TypeOf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
constexpr int32_t kSeeds = 20;
constexpr int32_t kTurnCap = 500; // the tool's

std::string Source(const std::string& path)
{
    std::string full = ZORVA_SOURCE_DIR;
    full += '/';
    full += path;
    return full;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class TraceReplayTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        s_Economy = BoardDriver::UseGameStats(Source("content/game/settings/GlobalEconomy.json"), error);
        ASSERT_NE(nullptr, s_Economy) << error;
    }
    static void TearDownTestSuite()
    {
        if (s_Economy != nullptr)
            ZorvaEngine::Object::DestroyImmediate(s_Economy);
        s_Economy = nullptr;
    }
    void SetUp() override
    {
        // The level's end pays into a profile kept in memory, as the tool's.
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        if (!container->HasBinding(Tarvik::TypeOf<Game::PlayerProfile>()))
        {
            container->Bind<Game::ProfileStore>()->To<Game::MemoryProfileStore>()->AsSingle();
            container->Bind<Game::PlayerProfile>()->AsSingle();
        }
        // The persistent data path is this test's own folder: the client state keeps its record in the store
        // above, but the backend client makes its state folder there.
        if (GetVirtualFileSystem() == nullptr)
        {
            CreateVirtualFileSystem();
            m_OwnsFileSystem = true;
        }
        HostFolders folders;
        folders.documents = m_Folder.Path().c_str();
        SetHostFolders(folders);
    }
    void TearDown() override
    {
        Game::ClientState::ResetForTests();
        SetHostFolders(HostFolders());
        if (m_OwnsFileSystem)
            DestroyVirtualFileSystem();
    }

    // Every seed of the level, as the tool prints it, against the recorded trace.
    static void Replay(const std::string& levelPath, const std::string& name)
    {
        const std::string recorded = ReadAll(Source("Tools/board-play/Tests/Traces/" + name + ".trace"));
        ASSERT_FALSE(recorded.empty()) << name;
        std::size_t at = 0;
        for (int32_t seed = 1; seed <= kSeeds; ++seed)
        {
            std::string error;
            Game::LevelData* level = BoardDriver::ReadLevel(Source(levelPath), error);
            ASSERT_NE(nullptr, level) << error;
            const BoardRun run = BoardDriver::Autoplay(level, 1, seed, kTurnCap);
            EXPECT_EQ("", run.error) << name << " seed " << seed;
            const std::string played = BoardPlayTrace(seed, level->get_Runtime()->Assist, run);
            const std::string expected = recorded.substr(at, played.size());
            EXPECT_EQ(expected, played) << name << " seed " << seed;
            if (expected != played)
                return;
            at += played.size();
        }
        EXPECT_EQ(recorded.size(), at) << name << ": the recorded trace goes on";
    }

    static Game::GlobalEconomy* s_Economy;
    TemporaryFolder m_Folder;
    bool m_OwnsFileSystem = false;
};

Game::GlobalEconomy* TraceReplayTest::s_Economy = nullptr;

// The economy the tool plays with, read whole: a file far beyond a first read's room (the shipped file after
// 70,000 spaces) gives the same stats as the file itself; a missing file and a folder are refused as
// unreadable, an empty file by the reader.
TEST_F(TraceReplayTest, TheEconomyIsReadWholeAndAnUnreadableOneIsRefused)
{
    const std::string shipped = ReadAll(Source("content/game/settings/GlobalEconomy.json"));
    ASSERT_FALSE(shipped.empty());
    m_Folder.WriteFile("padded.json", std::string(70000, ' ') + shipped);
    m_Folder.WriteFile("empty.json", "");
    struct Case
    {
        std::string path;
        const char* reason; // null: read
    };
    const Case cases[] = {
        {m_Folder.Path("padded.json"), nullptr},
        {m_Folder.Path("missing.json"), "cannot read "},
        {m_Folder.Path(), "cannot read "},
        {m_Folder.Path("empty.json"), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string error;
        Game::GlobalEconomy* economy = BoardDriver::UseGameStats(c.path, error);
        if (c.reason != nullptr)
        {
            EXPECT_EQ(nullptr, economy);
            EXPECT_EQ(c.reason + c.path, error);
            continue;
        }
        if (c.path.find("empty") != std::string::npos)
        {
            // An empty text is no economy: the reader's own error, not a read failure.
            EXPECT_EQ(nullptr, economy);
            EXPECT_EQ(std::string::npos, error.find("cannot read")) << error;
            continue;
        }
        ASSERT_NE(nullptr, economy) << error;
        EXPECT_EQ(ZorvaEngine::JsonUtility::ToJson(s_Economy)->ToUtf8(),
                  ZorvaEngine::JsonUtility::ToJson(economy)->ToUtf8());
        ZorvaEngine::Object::DestroyImmediate(economy);
    }
    // The suite's stats again, for the replays.
    std::string error;
    Game::GlobalEconomy* again = BoardDriver::UseGameStats(Source("content/game/settings/GlobalEconomy.json"), error);
    ASSERT_NE(nullptr, again) << error;
    ZorvaEngine::Object::DestroyImmediate(s_Economy);
    s_Economy = again;
}

TEST_F(TraceReplayTest, TheSampleLevelsPlayTheirRecordedGames)
{
    for (const char* name : {"level000001_1", "level000002_1", "level000003_1", "level000004_1", "level000005_1"})
        Replay(std::string("content/game/chapters/0/levels/") + name + ".json", name);
    Replay("content/game/chapters/1/levels/level001001_1.json", "level001001_1");
}

// The feature levels in two halves, so that each replay run stays short.
TEST_F(TraceReplayTest, TheFirstFeatureLevelsPlayTheirRecordedGames)
{
    for (const char* name : {"walkers", "spread", "shooter", "switches", "wanderers"})
        Replay(std::string("content/game/chapters/0/features/") + name + ".json", name);
}

TEST_F(TraceReplayTest, TheOtherFeatureLevelsPlayTheirRecordedGames)
{
    for (const char* name : {"actors", "statuses", "portal", "emitters", "limited-spawner"})
        Replay(std::string("content/game/chapters/0/features/") + name + ".json", name);
}

// The traces' board hash is FNV-1a over the printed board, made without the text: the same number for every
// kind of cell the print writes, the absent cell (which no level document can hold) among them.
TEST(BoardHashTest, TheHashOfABoardIsTheHashOfItsPrintForEveryKindOfCell)
{
    constexpr const char* kCells = R"({"map": [
      [{"type": 1, "item": {"element_type": 1, "color_id": 12}}, {"type": 1}, {"type": 1}],
      [{"type": 1, "item": {"element_type": 9, "color_id": 3}}, {"type": 1, "item": {"element_type": 2, "tier": 10}},
       {"type": 2}]],
      "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 3, "y": 2}}]})";
    TemporaryFolder folder;
    folder.WriteFile("cells.json", kCells);
    std::string error;
    Game::LevelData* level = BoardDriver::ReadLevel(folder.Path("cells.json"), error);
    ASSERT_NE(nullptr, level) << error;
    level->get_Map()->Set(0, 1, nullptr);
    const std::string print = BoardDriver::PrintBoard(level);
    // An absent cell between two others, a coloured piece of two digits, a unit and an empty cell.
    ASSERT_NE(std::string::npos, print.find("12   .")) << print;
    ASSERT_NE(std::string::npos, print.find(" u")) << print;
    uint64_t expected = 14695981039346656037ull;
    for (const char c : print)
    {
        expected ^= static_cast<unsigned char>(c);
        expected *= 1099511628211ull;
    }
    EXPECT_EQ(expected, BoardDriver::HashBoard(level)) << print;
}
} // namespace
