// The level progress store on a temporary persistent data path: new results saved without events, better
// ones raising them, equal ones saving nothing, the next chapter unlocked after a chapter's last level, the
// unlocked level kept in the profile, and the old sequential file converted once.

#include "game/Tests/GameFilesFixture.h"

#include "game/board/config/Economy.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/content/ContentPaths.h"
#include "game/boot/content/ContentRecords.h"
#include "game/boot/profile/GameFiles.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/map/LevelProgressStore.h"

#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/IOException.h"

#include <string>
#include <vector>

namespace
{
using namespace Game;

// Runs a level progress store against real files in the fixture's data folder. NewStore pairs a
// new store with a new profile and attaches handlers that write raised events as text into one
// shared list, which Take hands over and empties. A second NewStore in the same test therefore
// shows what reached the disk. Level ids count by thousands per chapter: 3 lies in chapter 0, and
// 1001 is level 1 of chapter 1.
std::vector<std::string>& ProgressEventsHeard()
{
    static std::vector<std::string> s_Heard;
    return s_Heard;
}

class LevelProgressStoreTest : public gametest::GameFilesTest
{
protected:
    void SetUp() override
    {
        GameFilesTest::SetUp();
        // The list is static and outlives the fixture, so events left by an earlier test would
        // otherwise be counted here.
        ProgressEventsHeard().clear();
        m_File = Relative(GameFiles::LevelProgressPath());
        m_Legacy = Relative(GameFiles::LegacyProgressPath());
    }

    LevelProgressStore* NewStore()
    {
        auto* store = Tarvik::New<LevelProgressStore>(Tarvik::New<PlayerProfile>());
        store->StarsChanged = Tarvik::Action<StarsChange*>::FromLambda(
            [](StarsChange* c)
            {
                ProgressEventsHeard().push_back("stars " + std::to_string(c->levelId) + " " + std::to_string(c->oldStars) + "->" +
                                  std::to_string(c->newStars));
            });
        store->ScoreGained = Tarvik::Action<int32_t>::FromLambda(
            [](int32_t gained) { ProgressEventsHeard().push_back("score +" + std::to_string(gained)); });
        return store;
    }
    // Swapping empties the shared list, so each expectation sees just the events since the
    // previous Take.
    static std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        lines.swap(ProgressEventsHeard());
        return lines;
    }

    std::string m_File;
    std::string m_Legacy;
};

TEST_F(LevelProgressStoreTest, ResultsOnlyRiseAndOnlyARiseOfAKnownLevelIsTold)
{
    LevelProgressStore* store = NewStore();
    EXPECT_EQ("[]", ReadData(m_File)) << "a first start writes the empty list";
    store->SaveResult(1003, 2, 150);
    EXPECT_TRUE(Take().empty()) << "a new level raises nothing";
    const std::string saved = ReadData(m_File);
    EXPECT_NE(std::string::npos, saved.find("1003")) << saved;

    // Blanks the file behind the store's back while the result stays in its memory. A save by
    // either of the next two calls would put 1003 back, so an unchanged "[]" shows that nothing
    // was written.
    WriteData(m_File, "[]");
    store->SaveResult(1003, 2, 150);
    store->SaveResult(1003, 1, 100);
    EXPECT_EQ("[]", ReadData(m_File)) << "equal or lower: nothing saved";
    EXPECT_TRUE(Take().empty());

    // Up from 2 stars and 150 points: the stars event carries both values, the score event only
    // the difference, 400 - 150 = 250.
    store->SaveResult(1003, 3, 400);
    EXPECT_EQ((std::vector<std::string>{"stars 1003 2->3", "score +250"}), Take());
    EXPECT_EQ(3, store->GetStars(1003));
    EXPECT_TRUE(store->IsLevelScored(1003));
    EXPECT_FALSE(store->IsLevelScored(1004));

    LevelProgressStore* reloaded = NewStore();
    EXPECT_EQ(3, reloaded->GetStars(1003));
    EXPECT_EQ(3, reloaded->GetTotalStars());
}

TEST_F(LevelProgressStoreTest, ALastLevelUnlocksTheNextChapterAndTheFrontierLivesInTheProfile)
{
    // With three levels in chapter 0, completing level 2 moves the frontier to 3, while completing
    // level 3 skips 4 and goes to 1 * 1000 + 1 = 1001.
    InstallChapter(0, 3);
    LevelProgressStore* store = NewStore();
    store->UnlockFirstLevel();
    EXPECT_EQ(1, store->get_MaxUnlockedLevel());
    EXPECT_EQ(0, store->GetStars(1));
    ASSERT_EQ("", RaisedBy([&] { store->CompleteLevel(2, 3, 50); }));
    EXPECT_EQ(3, store->get_MaxUnlockedLevel());
    store->CompleteLevel(3, 1, 10);
    EXPECT_EQ(1001, store->get_MaxUnlockedLevel()) << "level 1 of chapter 1";
    EXPECT_TRUE(store->IsLevelBelowUnlocked(3));
    // A new profile object can know 1001 only from saved data, so the frontier was persisted, not
    // just cached.
    EXPECT_EQ(1001, Tarvik::New<PlayerProfile>()->get_LastLevelUnlocked());
    // An earlier level does not pull the frontier back.
    store->UnlockLevel(2);
    EXPECT_EQ(1001, store->get_MaxUnlockedLevel());

    // The shown level follows the profile until the map sets it.
    LevelProgressStore* fresh = NewStore();
    fresh->SetShownLevel(1000);
    EXPECT_FALSE(fresh->shownIsPrevious) << "the unlocked cache was not read yet";
    // This getter fills the cache from the profile, so its place between the two equal calls
    // matters: only the second SetShownLevel(1000) has 1001 to compare with.
    EXPECT_EQ(1001, fresh->get_MaxUnlockedLevel());
    fresh->SetShownLevel(1000);
    EXPECT_TRUE(fresh->shownIsPrevious);
    EXPECT_EQ(1000, fresh->get_ShownLevel());

    // Unread, 0 stores 1; a negative level changes nothing.
    auto* bare = Tarvik::New<LevelProgressStore>(Tarvik::New<PlayerProfile>());
    bare->SetMaxUnlockedLevel(-5);
    EXPECT_EQ(LevelProgressStore::kUnread, bare->unlockedCache);
    bare->SetMaxUnlockedLevel(0);
    EXPECT_EQ(1, bare->unlockedCache);
}

TEST_F(LevelProgressStoreTest, AnOldSequentialFileIsConvertedOnceAndDeleted)
{
    // Old numbers run on across chapters. Ten of them precede chapter 1, so 12 becomes 1 * 1000 +
    // (12 - 10) = 1002, while 3 stays 3.
    WriteData(m_Legacy, R"([{"Level":3,"Stars":3,"Best":90},{"Level":12,"Stars":1,"Best":20}])");
    LevelProgressStore* store = NewStore();
    EXPECT_FALSE(DataExists(m_Legacy));
    ASSERT_EQ(2, store->get_Results()->Count());
    EXPECT_EQ(3, (*store->get_Results())[0]->Level);
    EXPECT_EQ(1002, (*store->get_Results())[1]->Level) << "old number 12 is chapter 1, level 2";
    EXPECT_EQ(1, store->GetStars(1002));
    EXPECT_TRUE(Take().empty());

    LevelProgressStore* later = NewStore();
    EXPECT_EQ(2, later->get_Results()->Count());
    EXPECT_EQ(20, (*later->get_Results())[1]->Best);
}
TEST_F(LevelProgressStoreTest, ASaveCutOffHalfwayLeavesThePreviousFileReadable)
{
    LevelProgressStore* store = NewStore();
    store->SaveResult(4, 2, 70);
    const std::string before = ReadData(m_File);
    // Acts as a disk that fills up during a save: half the text lands in the temporary file, then
    // the write raises. Other steps pass through untouched.
    GameFiles::SetSaveHookForTests(
        [](GameFiles::SaveStep step, const std::string& tempPath, const std::string& text)
        {
            if (step != GameFiles::SaveStep::Writing)
                return;
            Tarvik::File::WriteUtf8(tempPath, text.substr(0, text.size() / 2), false);
            Tarvik::Throw<Tarvik::IOException>("No space left on device");
        });
    const std::string raised = RaisedBy([&] { store->SaveResult(5, 1, 30); });
    // The hook is static, so it is removed before a failed ASSERT can end the test and leave it
    // active for later saves.
    GameFiles::SetSaveHookForTests(nullptr);
    EXPECT_EQ("IOException", raised.substr(0, 11)) << raised;
    EXPECT_EQ(before, ReadData(m_File));
    LevelProgressStore* reloaded = NewStore();
    ASSERT_EQ(1, reloaded->get_Results()->Count());
    EXPECT_EQ(2, reloaded->GetStars(4));
}

TEST_F(LevelProgressStoreTest, ACutFileIsKeptAsideWithOneErrorAndTheResultsStartFromTheProfile)
{
    // An empty file and valid JSON of the wrong shape count as unreadable too. The second text
    // holds a whole record for level 4, yet the store must start with no results rather than
    // salvage it.
    const struct
    {
        const char* what;
        const char* text;
    } cases[] = {
        {"cut inside a record", "[\n  {\n    \"Level\": 4,\n    \"Sta"},
        {"cut after a record", "[{\"Level\":4,\"Stars\":2,\"Best\":70},"},
        {"empty", ""},
        {"not a list", "{\"Level\":4}"},
    };
    for (const auto& c : cases)
    {
        // The profile knows level 7 is unlocked; the results file is lost.
        auto* profile = Tarvik::New<PlayerProfile>();
        profile->SetLastLevelUnlocked(7);
        // Overwrites the file the previous round left. That round's ".unreadable" copy is still
        // there as well, so setting a file aside has to replace an older copy.
        WriteData(m_File, c.text);
        ClearLog();
        auto* store = Tarvik::New<LevelProgressStore>(profile);
        ASSERT_EQ(1u, Logged().size()) << c.what;
        EXPECT_NE(std::string::npos, Logged()[0].find("progressData.json.unreadable")) << Logged()[0];
        EXPECT_EQ(c.text, ReadData(m_File + ".unreadable")) << c.what;
        EXPECT_EQ("[]", ReadData(m_File)) << c.what;
        EXPECT_EQ(0, store->get_Results()->Count()) << c.what;
        EXPECT_EQ(7, store->get_MaxUnlockedLevel()) << c.what;
        // The frontier is already 7, but the new list has no record of it. Unlocking again adds
        // one and saves it, which is the single result the next store reads.
        store->UnlockLevel(7);
        ClearLog();
        EXPECT_EQ(1, Tarvik::New<LevelProgressStore>(profile)->get_Results()->Count())
            << c.what << ": the new file reads";
        EXPECT_TRUE(Logged().empty()) << c.what;
    }
}
} // namespace
