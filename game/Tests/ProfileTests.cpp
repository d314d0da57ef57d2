// The player profile on a temporary persistent data path: the first start, the migration of old files, saves
// after every change and a save cut off halfway; the booster factory and the sprite lookup.

#include "game/Tests/GameFilesFixture.h"

#include "game/board/config/Boosters.h"
#include "game/board/config/GameInstallers.h"
#include "game/boot/ServerTime.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/GameFiles.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/GameTime.h"

#include "Platform/Kits/Injection/ProjectContext.h"

#include "Tarvik/File.h"
#include "Tarvik/Guid.h"
#include "Tarvik/IOException.h"

#include <string>
#include <vector>

namespace profiletest
{
using Tarvik::DateTime;

// A clock that stands still, with local time two hours ahead of UTC and no internet. Because time
// does not move between creating a profile and checking it, tests can compare ticks exactly.
class SteadyTimeSource final : public Game::TimeSource
{
public:
    DateTime UtcNow() override { return DateTime::FromParts(2030, 5, 6, 7, 8, 9, DateTime::kUtc); }
    DateTime LocalNow() override { return DateTime::FromParts(2030, 5, 6, 9, 8, 9, DateTime::kLocal); }
    float RealtimeSinceStartup() override { return 1.0f; }
    float DeltaTime() override { return 0.0f; }
    bool IsInternetReachable() override { return false; }
};

int& CoinsChangedCount()
{
    static int s_Count = 0;
    return s_Count;
}
void OnCoinsChanged()
{
    ++CoinsChangedCount();
}
} // namespace profiletest

namespace
{
using namespace Game;
using Tarvik::DateTime;

// The fixture owns the clock that TimeSource points to, so TearDown has to take it out again
// before the fixture goes away.
class ProfileTest : public gametest::GameFilesTest
{
protected:
    void SetUp() override
    {
        GameFilesTest::SetUp();
        // The clock goes in before any profile is created, since a new profile works out its offer
        // windows and energy start from the current time.
        TimeSource::Set(&m_Time);
        // Keeps the path relative to the documents folder, as ReadData, WriteData and DataExists
        // are given it. With documents at "/tmp/d" and the profile at "/tmp/d/p.json" this leaves
        // "p.json"; the added 1 skips the slash.
        m_ProfileFile = GameFiles::ProfilePath()->ToUtf8().substr(m_Documents.size() + 1);
        profiletest::CoinsChangedCount() = 0;
    }
    void TearDown() override
    {
        // Hooks set by a test may capture its local variables by reference. Clearing them here too
        // covers a test that ends early at a failed ASSERT, so no later save calls into a dead
        // stack frame.
        GameFiles::SetSaveHookForTests(nullptr);
        Tarvik::File::SetFlushObserverForTests(nullptr);
        ServerTime::ResetForTests();
        TimeSource::Set(nullptr);
        GameFilesTest::TearDown();
    }

    // Reads the raw text of the file, so a test can check what was written without going through
    // the profile's own loading.
    std::string Saved() const { return ReadData(m_ProfileFile); }
    static std::vector<int32_t> Ints(Tarvik::List<int32_t>* list)
    {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < list->Count(); ++i)
            values.push_back((*list)[i]);
        return values;
    }

    profiletest::SteadyTimeSource m_Time;
    std::string m_ProfileFile;
};

TEST_F(ProfileTest, FirstStartWritesTheNewPlayersProfileAtOnce)
{
    EXPECT_FALSE(DataExists(m_ProfileFile));
    auto* profile = Tarvik::New<PlayerProfile>();
    ASSERT_TRUE(DataExists(m_ProfileFile));
    const std::string text = Saved();
    EXPECT_EQ(std::string::npos, text.find('\n')) << "compact";

    // What the file holds, read back as a second start reads it.
    auto* again = Tarvik::New<PlayerProfile>();
    // The same checks run on the profile in memory and on the one loaded from its file, so a value
    // that is set but not saved fails on the second pass.
    for (PlayerProfile* p : {profile, again})
    {
        EXPECT_EQ(15, p->get_Energy());
        EXPECT_EQ(2500, p->get_Coins());
        EXPECT_EQ(-1, p->get_LastLevelUnlocked());
        Tarvik::Guid id{};
        EXPECT_TRUE(Tarvik::Guid::TryParse(p->get_UserId(), id));
        // A GUID in its hyphenated form: 32 hex digits and 4 hyphens.
        EXPECT_EQ(36, p->get_UserId()->Length());
        EXPECT_EQ(std::vector<int32_t>{0}, Ints(p->get_Data()->ClaimedChapterRewards));
        const DateTime now = m_Time.UtcNow();
        for (TimeWindow* window : {p->get_PrimaryOfferWindow(), p->get_SecondaryOfferWindow()})
        {
            ASSERT_NE(nullptr, window);
            // Both offer windows of a new player lie wholly in the past, start before end and end
            // before now, so neither is running at the first start.
            EXPECT_LT(window->End.Ticks(), now.Ticks());
            EXPECT_LT(window->Start.Ticks(), window->End.Ticks());
        }
        // 301 seconds are 5 minutes and 1 second, so with the clock at 07:08:09 the regeneration
        // start is 07:03:08.
        EXPECT_EQ(now.Ticks() - 301 * DateTime::kTicksPerSecond, p->get_EnergyRegenStart().Ticks());
        EXPECT_NE(TestGroup{}, p->get_TestGroup());
    }
    EXPECT_TRUE(Tarvik::String::Equals(profile->get_UserId(), again->get_UserId()));
}

TEST_F(ProfileTest, OldFilesAreMigratedOnLoadAndWrittenBack)
{
    // A file with old fields in it and several newer ones missing. Loading has to convert the
    // former and fill in the latter, without any setter being called.
    WriteData(m_ProfileFile, R"({"UserId":"u","AdvertisingId":"a","LastLevelCompleted":37,"MaxChapter":3,)"
                             R"("ClaimedChapterRewards":[0],"LegacyBonusBoxes":[2],"TestGroup":2,)"
                             R"("SecondaryOfferWindow":{"Count":1},"QuestProgress":{"LevelIds":[11,3]}})");
    auto* profile = Tarvik::New<PlayerProfile>();
    EXPECT_EQ(2002, profile->get_LastLevelUnlocked());
    EXPECT_EQ(0, profile->get_Data()->LastLevelCompleted);
    EXPECT_EQ(3, profile->get_CurrentChapter()) << "every start begins in the highest chapter";
    // The saved list [0] does not hold chapter 3, so 0 to 3 are appended behind the entry already
    // there. That is why 0 appears twice.
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1, 2, 3}), Ints(profile->get_Data()->ClaimedChapterRewards));
    // Level ids are converted one by one: 11 becomes 1001, while 3 stays as it is.
    EXPECT_EQ((std::vector<int32_t>{1001, 3}), Ints(profile->get_QuestProgress()->LevelIds));
    // The old box list moves into the statuses and is emptied. The moved box gets state 3, the
    // same state MarkBonusBoxClaimed leaves behind.
    ASSERT_EQ(1, profile->get_BonusBoxStatuses()->Count());
    EXPECT_EQ(3, (*profile->get_BonusBoxStatuses())[0]->State);
    EXPECT_EQ(0, profile->get_Data()->LegacyBonusBoxes->Count());
    EXPECT_EQ(TestGroup::B, profile->get_TestGroup());
    EXPECT_NE(nullptr, profile->get_QuestSlots());

    // The file already holds the converted values, with the old level field at 0, although the
    // test has changed nothing since the load.
    const std::string written = Saved();
    EXPECT_NE(std::string::npos, written.find(R"("LastLevelUnlocked":2002)")) << written;
    EXPECT_NE(std::string::npos, written.find(R"("LastLevelCompleted":0)")) << written;

    // A chapter already listed adds nothing.
    WriteData(m_ProfileFile, R"({"UserId":"u","AdvertisingId":"a","MaxChapter":3,"ClaimedChapterRewards":[0,3],)"
                             R"("SecondaryOfferWindow":{"Count":1}})");
    // The highest chapter, 3, is in the list, so nothing is appended, not even the missing 1 and
    // 2.
    EXPECT_EQ((std::vector<int32_t>{0, 3}), Ints(Tarvik::New<PlayerProfile>()->get_Data()->ClaimedChapterRewards));
}

// A chapter with no map to show reads as chapter 0: one below 0 always, one the saved content manifest does not
// list only when there is a manifest (without one, a chapter still to be downloaded is kept).
TEST_F(ProfileTest, AChapterBelowZeroOrUnlistedIsReadAsChapterZero)
{
    // The first two numbers go into the file, the flag says whether a manifest is saved, and the
    // last two are what the loaded profile must report.
    struct Case
    {
        int32_t maxChapter, currentChapter;
        bool manifest;
        int32_t readMax, readCurrent;
    };
    // Without a manifest, 4 is kept and the current chapter -1 becomes 4. With chapters 0 and 1
    // listed, 5 falls back to 0, while 1 is kept and the saved current chapter 7 gives way to it.
    for (const Case& c : {Case{-3, -3, false, 0, 0}, Case{4, -1, false, 4, 4}, Case{5, 5, true, 0, 0},
                          Case{1, 7, true, 1, 1}})
    {
        SCOPED_TRACE(std::to_string(c.maxChapter) + (c.manifest ? " with a manifest" : ""));
        // Both the cache and the manifest file are cleared for each case, or a manifest from one
        // case would decide the result of the next.
        ContentCache::Reset();
        Tarvik::File::Delete(ContentPaths::get_ManifestPath());
        if (c.manifest)
        {
            auto* manifest = Tarvik::New<ContentManifest>();
            for (int32_t chapter : {0, 1})
            {
                auto* entry = Tarvik::New<ChapterEntry>();
                entry->chapter = chapter;
                manifest->chapters->Add(entry);
            }
            ASSERT_TRUE(ContentCache::SaveManifest(manifest));
        }
        WriteData(m_ProfileFile, R"({"UserId":"u","AdvertisingId":"a","MaxChapter":)" + std::to_string(c.maxChapter) +
                                     R"(,"CurrentChapter":)" + std::to_string(c.currentChapter) +
                                     R"(,"ClaimedChapterRewards":[0],"SecondaryOfferWindow":{"Count":1}})");
        auto* profile = Tarvik::New<PlayerProfile>();
        EXPECT_EQ(c.readMax, profile->get_MaxChapter());
        // Every start begins in the highest chapter.
        EXPECT_EQ(c.readCurrent, profile->get_CurrentChapter());
    }
    // The last case saved a manifest; the reset keeps the cache from carrying it into later tests.
    ContentCache::Reset();
}

TEST_F(ProfileTest, EveryChangeIsSavedBeforeItReturns)
{
    auto* profile = Tarvik::New<PlayerProfile>();
    profile->CoinsChanged = Tarvik::Action<>::Create(&profiletest::OnCoinsChanged);
    profile->SetCoins(250);
    // 250 - 300 = -50: the balance is not held at 0. The change is announced once per call, hence
    // the count of 2, and the negative value survives a reload.
    profile->AddCoins(-300);
    EXPECT_EQ(-50, profile->get_Coins());
    EXPECT_EQ(2, profiletest::CoinsChangedCount());
    EXPECT_EQ(-50, Tarvik::New<PlayerProfile>()->get_Coins());

    profile->SetCurrentChapter(5);
    int raised = 0;
    // The handler is attached after the step up to 5, so it would count only a raise caused by
    // going back to 2. The highest chapter never follows the current one down.
    profile->MaxChapterRaised = Tarvik::Action<>::FromLambda([&raised] { ++raised; });
    profile->SetCurrentChapter(2);
    EXPECT_EQ(0, raised);
    EXPECT_EQ(5, profile->get_MaxChapter());

    const std::string before = Saved();
    // -1 leaves the saved text exactly as it was.
    profile->SetUnitSelectionValue(-1);
    EXPECT_EQ(before, Saved());

    profile->MarkBonusBoxEarned(4, 1);
    profile->MarkBonusBoxClaimed(4);
    // Box 9 was never marked as earned, so claiming it creates its status with the profile's
    // current chapter, 2. Box 4 keeps chapter 1 from when it was earned.
    profile->MarkBonusBoxClaimed(9);
    auto* reloaded = Tarvik::New<PlayerProfile>();
    ASSERT_EQ(2, reloaded->get_BonusBoxStatuses()->Count());
    EXPECT_EQ(1, (*reloaded->get_BonusBoxStatuses())[0]->Chapter);
    EXPECT_EQ(3, (*reloaded->get_BonusBoxStatuses())[0]->State);
    EXPECT_EQ(2, (*reloaded->get_BonusBoxStatuses())[1]->Chapter) << "the current chapter";
}

TEST_F(ProfileTest, BoostersStackEquipUpToFourAndComeBackAsTheirKinds)
{
    auto* profile = Tarvik::New<PlayerProfile>();
    // The arguments are kind, count and tier in that order, while GetBoosterCount takes kind and
    // tier. This call adds two of kind 0 at tier 1.
    profile->AddBoosters(0, 2, 1);
    profile->AddBoosters(1, 1, 1);
    profile->AddBoosters(2, 1, 1);
    profile->AddBoosters(3, 1, 2);
    profile->AddBoosters(4, 1, 1);
    EXPECT_EQ(2, profile->GetBoosterCount(0, 1));
    EXPECT_EQ(4, profile->get_Data()->Boosters->Equipped->Count()) << "the fifth kind is not equipped";
    // Counts are kept per kind and tier: kind 4 is owned at tier 1, which says nothing about tier
    // 2.
    EXPECT_EQ(0, profile->GetBoosterCount(4, 2));

    Booster* four = profile->get_Data()->Boosters->Find(4, 1);
    profile->RemoveBooster(four);
    // The second removal finds the count at 0 and leaves it there instead of going negative. The
    // entry itself stays in the owned list, which still has 5.
    profile->RemoveBooster(four);
    EXPECT_EQ(0, profile->GetBoosterCount(4, 1));
    EXPECT_EQ(5, profile->GetOwnedBoosters()->Count());

    auto* reloaded = Tarvik::New<PlayerProfile>();
    Tarvik::List<Booster*>* equipped = reloaded->GetEquippedBoosters();
    ASSERT_EQ(4, equipped->Count());
    // The cast checks that loading rebuilt the concrete class and not just a booster with the
    // right numbers. Equipping order is kept as well, so index 3 is the fourth kind added.
    EXPECT_NE(nullptr, Tarvik::As<Booster3>((*equipped)[3]));
    EXPECT_EQ(2, (*equipped)[3]->get_Tier());
    EXPECT_EQ(2, (*equipped)[0]->get_Count());
}

TEST_F(ProfileTest, ASaveCutOffHalfwayLeavesThePreviousProfileReadable)
{
    auto* profile = Tarvik::New<PlayerProfile>();
    profile->SetCoins(700);
    const std::string before = Saved();
    // Stands in for a full disk: at the Writing step it puts half of the text into the temporary
    // file and raises, so the save never gets as far as the rename.
    GameFiles::SetSaveHookForTests(
        [](GameFiles::SaveStep step, const std::string& tempPath, const std::string& text)
        {
            if (step != GameFiles::SaveStep::Writing)
                return;
            Tarvik::File::WriteUtf8(tempPath, text.substr(0, text.size() / 2), false);
            Tarvik::Throw<Tarvik::IOException>("No space left on device");
        });
    EXPECT_EQ("IOException", RaisedBy([&] { profile->SetCoins(900); }).substr(0, 11));
    EXPECT_EQ(900, profile->get_Coins()) << "the change stays in memory";
    // The hook goes before the reload below, so that a save made while loading would not be cut
    // off as well.
    GameFiles::SetSaveHookForTests(nullptr);
    // Only the temporary file took the damage. The profile file still holds the old text, so a new
    // start reads 700 while the running profile has 900.
    EXPECT_EQ(before, Saved());
    EXPECT_EQ(700, Tarvik::New<PlayerProfile>()->get_Coins());
}

TEST_F(ProfileTest, ASaveIsFlushedToTheDiskBeforeItsRenameAndItsFolderAfter)
{
    auto* profile = Tarvik::New<PlayerProfile>();
    profile->SetCoins(700);
    const std::string before = Saved();
    const std::string path = GameFiles::ProfilePath()->ToUtf8();
    // Everything before the last slash, to recognise the flush of the folder that holds the
    // profile.
    const std::string folder = path.substr(0, path.rfind('/'));
    std::vector<std::string> seen;
    // What reached the disk, as the file layer tells it: not the save's own account of its steps.
    Tarvik::File::SetFlushObserverForTests(
        [&](const std::string& flushed)
        {
            // Any other path is recorded by name, so an unexpected flush breaks the comparison and
            // shows up in its output.
            seen.push_back(flushed == path + ".tmp" ? "disk: the temporary file"
                           : flushed == folder      ? "disk: the folder"
                                                    : "disk: " + flushed);
        });
    GameFiles::SetSaveHookForTests(
        [&](GameFiles::SaveStep step, const std::string& tempPath, const std::string& text)
        {
            // Asks whether the temporary file exists before reading it, because this also runs
            // after the rename, when that file is gone.
            const bool tempWhole =
                Tarvik::File::Exists(Tarvik::String::New(tempPath)) && Tarvik::File::ReadAllBytesUtf8(tempPath) == text;
            const std::string standing = Tarvik::File::ReadAllBytesUtf8(path);
            switch (step)
            {
            // Each step records its plain name only if the files are in the state it promises: the
            // old profile untouched up to Flushed, the new text in place at Renamed. Otherwise a
            // longer entry makes the final comparison fail and tells which promise was broken.
            case GameFiles::SaveStep::Writing:
                seen.push_back(standing == before ? "writing" : "writing: the old file changed");
                break;
            case GameFiles::SaveStep::Flushed:
                seen.push_back(tempWhole && standing == before ? "flushed" : "flushed: not yet whole");
                break;
            case GameFiles::SaveStep::Renamed:
                seen.push_back(standing == text ? "renamed" : "renamed: the new file is not in place");
                break;
            case GameFiles::SaveStep::FolderFlushed:
                seen.push_back("folder flushed");
                break;
            }
        });
    profile->SetCoins(900);
    GameFiles::SetSaveHookForTests(nullptr);
    Tarvik::File::SetFlushObserverForTests(nullptr);
    // One SetCoins gives all six entries. The temporary file must reach the disk before the
    // rename, or a power cut could leave the profile's name on incomplete data; the folder comes
    // after it, since it is the rename that changes the folder.
    EXPECT_EQ((std::vector<std::string>{"writing", "disk: the temporary file", "flushed", "renamed", "disk: the folder",
                                        "folder flushed"}),
              seen);
    EXPECT_EQ(900, Tarvik::New<PlayerProfile>()->get_Coins());
    EXPECT_FALSE(Tarvik::File::Exists(Tarvik::String::New(path + ".tmp")));
}

TEST_F(ProfileTest, AMemoryStoreKeepsEachDocumentApartAndGivesBackTheLastTextWhole)
{
    auto* store = Tarvik::New<MemoryProfileStore>();
    // Null means never written. That differs from an empty text, which reads back as "" further
    // down.
    EXPECT_EQ(nullptr, store->Read(SavedDocument::Profile));
    EXPECT_EQ(nullptr, store->Read(SavedDocument::ClientState));
    // Captures the store variable by reference, so after store is replaced below, the same lambda
    // reads from the new one.
    const auto read = [&](SavedDocument document)
    {
        Tarvik::String* text = store->Read(document);
        return text != nullptr ? text->ToUtf8() : "<none>";
    };
    // Shorter, longer and empty texts after one another: each read gives the last one, no more, no less.
    const std::string texts[] = {R"({"Coins":2500,"Name":"Łódź"})", "{}", std::string(3000, 'x'), ""};
    for (const std::string& text : texts)
    {
        store->Write(SavedDocument::Profile, text);
        EXPECT_EQ(text, read(SavedDocument::Profile));
    }
    store->Write(SavedDocument::ClientState, "{\"sessionCount\": 1}");
    EXPECT_EQ("", read(SavedDocument::Profile));
    EXPECT_EQ("{\"sessionCount\": 1}", read(SavedDocument::ClientState));
    // Four profile texts were written, the empty one included. The client state write is counted
    // separately and does not raise this number.
    EXPECT_EQ(4, store->Writes);
    EXPECT_EQ(1, store->ClientStateWrites);
    // Neither value names a document. Read and Write must both raise, and finding the type name at
    // position 0 shows that it is this exception and not one that merely mentions it.
    for (const int32_t value : {-1, 2})
    {
        const auto document = static_cast<SavedDocument>(value);
        EXPECT_EQ(0u, RaisedBy([&] { store->Read(document); }).find("ArgumentOutOfRangeException")) << value;
        EXPECT_EQ(0u, RaisedBy([&] { store->Write(document, "{}"); }).find("ArgumentOutOfRangeException")) << value;
    }

    // A profile given a store loads from it and saves into it; no file is written.
    store = Tarvik::New<MemoryProfileStore>();
    auto* profile = Tarvik::New<PlayerProfile>(store);
    // Creating the profile on an empty store already writes it, just as the first start does with
    // a file.
    EXPECT_NE(std::string::npos, read(SavedDocument::Profile).find("\"Coins\""));
    profile->SetCoins(777);
    EXPECT_EQ(777, Tarvik::New<PlayerProfile>(store)->get_Coins());
    EXPECT_EQ(nullptr, store->Read(SavedDocument::ClientState));
    EXPECT_FALSE(DataExists(m_ProfileFile));
}

TEST_F(ProfileTest, AnUnreadableFileRaisesAndIsLeftAsItIs)
{
    const std::string broken = R"({"Coins":12,)";
    WriteData(m_ProfileFile, broken);
    // The load raises instead of starting over with a new player, and since nothing is saved on
    // the way, the text on disk stays byte for byte the same.
    EXPECT_EQ("JsonReaderException", RaisedBy([] { Tarvik::New<PlayerProfile>(); }).substr(0, 19));
    EXPECT_EQ(broken, Saved());
    // A type name that is not a booster kind is refused, not created.
    WriteData(m_ProfileFile, R"({"Boosters":{"Owned":[{"$type":"Game.PlayerProfile, Game","Tier":1}]}})");
    EXPECT_EQ("JsonSerializationException", RaisedBy([] { Tarvik::New<PlayerProfile>(); }).substr(0, 26));
}

TEST_F(ProfileTest, BoosterFactoryMakesTheNineKindsAndRefusesOthers)
{
    Booster* booster = BoosterFactory::Create(3, 2);
    EXPECT_EQ(3, booster->get_Kind());
    EXPECT_EQ(2, booster->get_Tier());
    EXPECT_EQ(1, booster->get_Count());
    // Together with kind 3 above these are the nine kinds: 0 to 4 and 99 to 102.
    for (int32_t kind : {0, 1, 2, 4, 99, 100, 101, 102})
        EXPECT_EQ(kind, BoosterFactory::Create(kind, 1)->get_Kind());
    // One number just past the first run of kinds and one below it. The message has to contain the
    // refused number.
    for (int32_t kind : {5, -1})
    {
        const std::string raised = RaisedBy([&] { BoosterFactory::Create(kind, 1); });
        EXPECT_EQ("ArgumentException", raised.substr(0, 17));
        EXPECT_NE(std::string::npos, raised.find(std::to_string(kind))) << raised;
    }
    auto* config = Tarvik::New<BoosterConfig>();
    // An empty value list raises instead of giving a default. With two entries, the tier 1 booster
    // takes the first one, 7.
    config->Values = Tarvik::Array<int32_t>::New(0);
    auto* withValue = Tarvik::Cast<ValueBooster>(BoosterFactory::Create(2, 1));
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { withValue->InitFrom(config); }).substr(0, 24));
    config->Values = Tarvik::Array<int32_t>::New(2);
    (*config->Values)[0] = 7;
    withValue->InitFrom(config);
    EXPECT_EQ(7, withValue->get_ExtraValue());
}

TEST_F(ProfileTest, BoosterPicturesComeFromTheResourcesTableThroughTheContainer)
{
    auto* resolver = ZorvaEngine::ScriptableObject::CreateInstance<BoosterSpriteResolver>();
    auto* set = Tarvik::New<BoosterSpriteSet>();
    // The table holds a picture for kind 3 at tier 2 and for nothing else, which the last check
    // relies on.
    set->Kind = 3;
    auto* tier = Tarvik::New<TierSprite>();
    tier->Tier = 2;
    tier->Sprite = Tarvik::New<ZorvaEngine::Sprite>();
    set->Tiers->Add(tier);
    resolver->Sets->Add(set);
    AddResource("Settings/BoosterSpriteResolver", resolver);
    GameInstallers::List();

    Booster* booster = BoosterFactory::Create(3, 2);
    EXPECT_EQ(tier->Sprite, booster->GetSprite());
    // After GetSprite the booster holds the very service that the container resolves, and a second
    // call keeps the same one.
    BoosterSprites* service = booster->m_sprites;
    EXPECT_EQ(service, Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<BoosterSprites>());
    EXPECT_EQ(tier->Sprite, booster->GetSprite());
    EXPECT_EQ(service, booster->m_sprites);
    // The table has no entry for tier 1 of this kind, so the lookup raises instead of returning a
    // null sprite.
    booster->set_Tier(1);
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { booster->GetSprite(); }).substr(0, 22));
    ZorvaEngine::Object::DestroyImmediate(resolver);
}
} // namespace
