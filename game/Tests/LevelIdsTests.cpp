// Game files under the persistent data path, level identifiers and the old progress file's migration, the
// debug progress reset and the chapter flags of the content.

#include "game/Tests/GameFilesFixture.h"

#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/GameFiles.h"
#include "game/boot/profile/LevelIds.h"

#include "ScriptAPI/Core/PlayerPrefs.h"

#include "Tarvik/List.h"

#include <string>
#include <vector>

namespace
{
using namespace Game;

class LevelIdsTest : public gametest::GameFilesTest
{
protected:
    static std::string Utf8(Tarvik::String* text) { return text != nullptr ? text->ToUtf8() : "null"; }

    static std::vector<std::vector<int32_t>> Boxes(Tarvik::List<BonusBoxStatus*>* list)
    {
        std::vector<std::vector<int32_t>> result;
        for (int32_t i = 0; i < list->Count(); ++i)
            result.push_back({(*list)[i]->Id, (*list)[i]->Chapter, (*list)[i]->State});
        return result;
    }

    static Tarvik::List<int32_t>* Ints(std::initializer_list<int32_t> values)
    {
        auto* list = Tarvik::New<Tarvik::List<int32_t>>();
        for (int32_t v : values)
            list->Add(v);
        return list;
    }

    // An old progress list: the leading entry, then old levels 1 to n with the given stars.
    static std::string LegacyProgress(const std::vector<int32_t>& stars)
    {
        std::string text = R"([{"Level":0,"Stars":0,"Best":0})";
        for (size_t i = 0; i < stars.size(); ++i)
            text += R"(,{"Level":)" + std::to_string(i + 1) + R"(,"Stars":)" + std::to_string(stars[i]) +
                    R"(,"Best":7})";
        return text + "]";
    }
};

TEST_F(LevelIdsTest, PathsFollowThePersistentDataPathOnEveryCall)
{
    EXPECT_EQ(DataPath("progressData.json"), Utf8(GameFiles::LevelProgressPath()));
    EXPECT_EQ(DataPath("progress.json"), Utf8(GameFiles::LegacyProgressPath()));
    const std::string state = Utf8(GameFiles::StateFolder());
    EXPECT_EQ(state + "/", Utf8(GameFiles::ClientStatePath()).substr(0, state.size() + 1));
    EXPECT_NE(Utf8(GameFiles::ClientStatePath()), Utf8(GameFiles::BackendStorePath()));

    // A folder path that already ends in a separator gets no second one; nothing is cached.
    const std::string moved = m_Folder.Path("Moved/");
    m_Folder.MakeFolder("Moved");
    HostFolders folders;
    folders.documents = moved.c_str();
    SetHostFolders(folders);
    EXPECT_EQ(moved + "progress.json", Utf8(GameFiles::LegacyProgressPath()));
}

TEST_F(LevelIdsTest, SettingsAreIndentedWithTypeNamesOnlyWhereTheClassDiffers)
{
    auto* list = Tarvik::New<Tarvik::List<Tarvik::Object*>>();
    list->Add(Tarvik::New<BonusBoxStatus>(4, 1, 2));
    const std::string text = Zorva::Kits::JsonConvert::SerializeUtf8(
        list, Tarvik::List<Tarvik::Object*>::StaticClass(), GameFiles::CreateJsonSettings());
    EXPECT_NE(std::string::npos, text.find('\n')) << text;
    EXPECT_NE(std::string::npos, text.find("\"$type\"")) << text;

    auto* boxes = Tarvik::New<Tarvik::List<BonusBoxStatus*>>();
    boxes->Add(Tarvik::New<BonusBoxStatus>(4, 1, 2));
    const std::string plain = Zorva::Kits::JsonConvert::SerializeUtf8(
        boxes, Tarvik::List<BonusBoxStatus*>::StaticClass(), GameFiles::CreateJsonSettings());
    EXPECT_EQ(std::string::npos, plain.find("\"$type\"")) << plain;
    EXPECT_NE(GameFiles::CreateJsonSettings(), GameFiles::CreateJsonSettings());
}

TEST_F(LevelIdsTest, LegacyNumbersGroupsAndIdentifiers)
{
    const struct
    {
        int32_t legacy, id;
    } legacy[] = {{1, 1}, {10, 10}, {11, 1001}, {35, 1025}, {36, 2001}, {100, 3035}, {101, 4001}, {300, 7050}, {301, 301}};
    for (const auto& c : legacy)
        EXPECT_EQ(c.id, LevelIds::FromLegacyNumber(c.legacy)) << c.legacy;

    const struct
    {
        int32_t group, chapter;
    } groups[] = {{0, 0}, {1, 0}, {2, 1}, {6, 1}, {7, 2}, {59, 7}, {60, 0}};
    for (const auto& c : groups)
        EXPECT_EQ(c.chapter, LevelIds::GroupChapter(c.group)) << c.group;

    const struct
    {
        int32_t id, chapter, level;
    } parsed[] = {{1007, 1, 7}, {10, 0, 10}, {999999, 999, 999}, {7050, 7, 50}};
    for (const auto& c : parsed)
    {
        const LevelRef ref = LevelIds::Parse(c.id);
        EXPECT_EQ(c.chapter, ref.chapter) << c.id;
        EXPECT_EQ(c.level, ref.level) << c.id;
        EXPECT_EQ(c.chapter, LevelIds::ChapterOf(c.id)) << c.id;
        EXPECT_EQ(c.level, LevelIds::LevelOf(c.id)) << c.id;
    }

    EXPECT_EQ(4001, LevelIds::ComposeNumber(4, 1));
    EXPECT_EQ(12345, LevelIds::ComposeNumber(12, 345));
    // "-00" reads as 0 and "001" as 1: the sign stays within the chapter digits.
    EXPECT_EQ(0, LevelIds::ChapterOf(-1));
    EXPECT_EQ("OverflowException", RaisedBy([] { LevelIds::ComposeNumber(2147483, 648); }).substr(0, 17));
    EXPECT_EQ("FormatException", RaisedBy([] { LevelIds::ComposeNumber(1, -5); }).substr(0, 15));
}

TEST_F(LevelIdsTest, LegacyGroupsBecomeClaimedThenEarnedBoxes)
{
    // Without the old file only the claimed groups come back.
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{8, 2, 3}}), Boxes(LevelIds::MigrateLegacyGroups(Ints({8}))));

    WriteData("progress.json", LegacyProgress(std::vector<int32_t>(10, 3)));
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{1, 0, 3}, {0, 0, 2}}),
              Boxes(LevelIds::MigrateLegacyGroups(Ints({1}))));
    EXPECT_TRUE(DataExists("progress.json"));

    // 14 stars are no full group; a short last group counts only what is there (one level: 3 stars).
    std::vector<int32_t> stars(10, 3);
    stars[2] = 2;
    stars.push_back(3);
    WriteData("progress.json", LegacyProgress(stars));
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{1, 0, 2}}), Boxes(LevelIds::MigrateLegacyGroups(Ints({}))));

    WriteData("progress.json", "{not json");
    EXPECT_EQ("JsonReaderException", RaisedBy([&] { LevelIds::MigrateLegacyGroups(Ints({})); }).substr(0, 19));
}

TEST_F(LevelIdsTest, ResetClearsPreferencesSaveFilesAndTheStateFolderOnlyAtItsTopLevel)
{
    // A fresh install: only the preferences go, and nothing fails.
    ZorvaEngine::PlayerPrefs::SetInt(Tarvik::String::New("consent"), 1);
    ProgressReset::ResetAll();
    EXPECT_FALSE(ZorvaEngine::PlayerPrefs::HasKey(Tarvik::String::New("consent")));

    const std::string profile = Utf8(GameFiles::ProfilePath()).substr(m_Documents.size() + 1);
    const std::string state = Utf8(GameFiles::StateFolder()).substr(m_Documents.size() + 1);
    const std::string client = Utf8(GameFiles::ClientStatePath()).substr(m_Documents.size() + 1);
    for (const std::string& file : {profile, std::string("progressData.json"), std::string("progress.json")})
        WriteData(file, "{}");
    m_Folder.MakeFolder("Documents/" + state);
    m_Folder.MakeFolder("Documents/" + state + "/keep");
    WriteData(client, "{}");
    WriteData(state + "/keep/queue.json", "[]");
    WriteData("other.json", "{}");
    ProgressReset::ResetAll();
    for (const std::string& file : {profile, std::string("progressData.json"), std::string("progress.json"), client})
        EXPECT_FALSE(DataExists(file)) << file;
    EXPECT_TRUE(DataExists(state + "/keep/queue.json"));
    EXPECT_TRUE(DataExists("other.json"));
}

TEST_F(LevelIdsTest, ChapterFlagsAreReadAnewAndTheFirstRecordOfAChapterDecides)
{
    EXPECT_FALSE(ContentCache::GetChapterFlags()->IsSet(1));
    WriteData("chapterflags.json", R"([{"chapter":1,"flag":true},{"chapter":1,"flag":false},{"chapter":2,"flag":false}])");
    ChapterFlagList* flags = ContentCache::GetChapterFlags();
    EXPECT_TRUE(flags->IsSet(1));
    EXPECT_FALSE(flags->IsSet(2));
    EXPECT_FALSE(flags->IsSet(3));
    WriteData("chapterflags.json", R"([{"chapter":1,"flag":false}])");
    EXPECT_FALSE(ContentCache::GetChapterFlags()->IsSet(1));
}
} // namespace
