// A level's missions built from its document: which handlers start, what completes a stage and the level,
// how the subject's verdict settles an event before any handler is asked, the counting kinds against board
// signals, the factories refusing unknown kinds; the level's view registries and camera path.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/UnitElement.h"
#include "game/boot/profile/SharedConstants.h"
#include "game/meta/MissionDefinitions.h"
#include "game/meta/MissionHandlers.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Json/JsonSerializer.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Registration.h"

#include <string>
#include <vector>

namespace missiontest
{
// A description of the kind no factory knows.
class KindThreeMission final : public Game::MissionDefinition
{
    TARVIK_CLASS(KindThreeMission, Game::MissionDefinition)

public:
    // MissionDefinitionFactory refuses to make kind 3, so the test brings a definition of its own
    // to reach the refusal in MissionHandlerFactory.
    int32_t get_Kind() override { return 3; }
    ZorvaEngine::Sprite* get_Icon() override { return nullptr; }
};
} // namespace missiontest

TARVIK_REGISTER(missiontest::KindThreeMission, kitstest::kTestImage, "GameTests", "KindThreeMission") {}

namespace
{
using namespace Game;

// The tests write levels as JSON and let LevelData read them, so the mission numbers pass through
// the same converters as a level's document. BuildMissions then creates the handlers, which count
// the signals a test fires on the bus of the project's container.
class MissionTest : public gametest::BoardTest
{
protected:
    static LevelData* Read(const std::string& text)
    {
        auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
        Tarvik::Array<Zorva::Kits::JsonConverter*>* converters = LevelData::CreateConverters();
        // The level's converters go into the settings one by one; reading a mission depends on
        // them, as its number decides the class, and an unknown number raises while the text is
        // still being read.
        for (int32_t i = 0; i < converters->Length(); ++i)
            settings->get_Converters()->Add((*converters)[i]);
        return Zorva::Kits::JsonConvert::DeserializeObject<LevelData>(Tarvik::String::New(text), settings);
    }
    static Zorva::Kits::SignalBus* Bus()
    {
        // Resolved anew at each call, so a test fires on the bus of the context that is up now and
        // not on one kept from before.
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }
    static TypedHandler* StageHandler(LevelData* level, int32_t stage)
    {
        // Takes the first handler without a check: the stage has to exist and have at least one
        // mission.
        return (*(*level->get_StageMissions())[stage])[0];
    }
    static std::string Stage(int32_t fromRow, int32_t toRow, const std::string& missions)
    {
        // The end corner is not part of the stage: Stage(0, 1, ...) covers row 0 alone, and
        // columns 0 to 2 of the three on the map.
        return R"({"from": {"x": 0, "y": )" + std::to_string(fromRow) + R"(}, "to": {"x": 3, "y": )" +
               std::to_string(toRow) + R"(}, "missions": [)" + missions + "]}";
    }
};

// Three rows of three: kind-2 units at (0, 0), (1, 0) and (0, 2), the rest empty.
const std::string kMap = R"("map": [
    [{"type": 1, "item": {"element_type": 2}}, {"type": 1, "item": {"element_type": 2}}, {"type": 1}],
    [{"type": 1}, {"type": 1}, {"type": 1}],
    [{"type": 1, "item": {"element_type": 2}}, {"type": 1}, {"type": 1}]])";

TEST_F(MissionTest, BuildingStartsTheLevelWideHandlersAndStageZerosOnly)
{
    // Stages 0 and 1 both have a mission of kind 6, whose target is the scouts' total of 5.
    // Comparing the two shows which stage was started; stage 2 has no missions.
    LevelData* level = Read("{" + kMap + R"(, "scout_data": {"total": 5},
        "stages": [)" + Stage(0, 1, R"({"type": 6})") +
                            ", " + Stage(1, 2, R"({"type": 6})") + ", " + Stage(2, 3, "") + R"(],
        "missions": [{"type": 1, "target_id": 2, "count": 0, "global": true}, {"type": 5, "count": 9}]})");
    level->BuildMissions();

    EXPECT_EQ(5, StageHandler(level, 0)->get_Target()) << "stage 0 started";
    // The handler of a later stage exists after the build, but has no target until its stage is
    // started.
    EXPECT_EQ(0, StageHandler(level, 1)->get_Target()) << "stage 1 waits for its turn";
    ASSERT_EQ(2, level->get_ActiveMissions()->Count());
    TypedHandler* elements = (*level->get_ActiveMissions())[0];
    EXPECT_EQ(3, elements->get_Target()) << "amount 0 asks for every matching element of the board";
    EXPECT_EQ(9, (*level->get_ActiveMissions())[1]->get_Target());

    EXPECT_FALSE(level->AreStageMissionsComplete());
    // The answer depends on CurrentStage alone: with the same handlers untouched, stage 0 is open
    // and stage 2 complete.
    level->CurrentStage = 2;
    EXPECT_TRUE(level->AreStageMissionsComplete()) << "a stage without missions is complete";
    level->CurrentStage = 1;
    // Starts the missions of CurrentStage, which therefore has to be set first.
    level->StartStageMissions();
    EXPECT_EQ(5, StageHandler(level, 1)->get_Target());

    int32_t completions = 0;
    elements->set_Completed(Tarvik::Action<>::FromLambda([&completions] { ++completions; }));
    for (int32_t i = 0; i < 4; ++i)
        Bus()->Fire(Tarvik::New<FlagSetSignal>(2, false, 1));
    Bus()->Fire(Tarvik::New<FlagSetSignal>(3, false, 1));
    EXPECT_EQ(4, elements->get_Count()) << "only the mission's kind counts";
    // The target is 3, so the third and the fourth matching signal each raise it. A listener that
    // must act once has to see to that itself.
    EXPECT_EQ(2, completions) << "Completed is raised again at every count past the target";
    // The element mission is past its target at 4 of 3, so the open answer comes from the other
    // mission.
    EXPECT_FALSE(level->AreLevelMissionsComplete()) << "the unit mission still wants nine";

    LevelData* without = Read("{" + kMap + R"(, "stages": [)" + Stage(0, 3, "") + "]}");
    without->BuildMissions();
    EXPECT_TRUE(without->AreLevelMissionsComplete()) << "a level without level-wide missions is complete";
    EXPECT_TRUE(without->AreStageMissionsComplete());
}

TEST_F(MissionTest, TheSubjectsVerdictSettlesAnEventBeforeAnyHandlerIsAsked)
{
    LevelData* level =
        Read("{" + kMap + R"(, "stages": [)" + Stage(0, 3, "") + R"(], "missions": [{"type": 5, "count": 1}]})");
    level->BuildMissions();
    BoardCell* cell = level->GetCellAt(1, 1);

    auto* decided = Tarvik::New<ElementKind2>();
    // The verdict has three states: unset, true and false. A set verdict is the answer of
    // HandleEvent; an unset one lets the handlers decide. Without the preset false, the unit
    // mission would take this event, as it does for the next element.
    decided->get_Verdict().Set(false);
    EXPECT_FALSE(level->HandleEvent(Tarvik::New<ElementNotice>(decided, cell, ElementNotice::kUnit)));
    EXPECT_TRUE(decided->get_Verdict().HasValue);
    EXPECT_FALSE(decided->get_Verdict().Value) << "no handler marked it";

    auto* open = Tarvik::New<ElementKind2>();
    // The same notice as before except for the unset verdict. The handler accepts it and writes
    // true to the element, so a later event for it would be settled already.
    EXPECT_TRUE(level->HandleEvent(Tarvik::New<ElementNotice>(open, cell, ElementNotice::kUnit)));
    EXPECT_TRUE(open->get_Verdict().Value) << "the unit mission marked it";
    auto* element = Tarvik::New<ElementKind2>();
    // The notice is of the other kind, which the unit mission doesn't take. No handler answers, so
    // the result is false and the verdict stays unset.
    EXPECT_FALSE(level->HandleEvent(Tarvik::New<ElementNotice>(element, cell, ElementNotice::kElement)));
    EXPECT_FALSE(element->get_Verdict().HasValue);

    // The first 22 characters are the class name; the rest of the message is left open.
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { level->HandleEvent(nullptr); }).substr(0, 22));
}

TEST_F(MissionTest, AmountsCompleteAtExactlyTheirSumAndLimitedSpawnsCountTheBoardAndTheRest)
{
    LevelData* level =
        Read(R"({"map": [[{"type": 1, "item": {"element_type": 10}}, {"type": 1, "item": {"element_type": 10}},
        {"type": 1, "item": {"element_type": 3}}, {"type": 1, "item": {"element_type": 3}}]],
        "ram_data": {"total": 4}, "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 4, "y": 1}}],
        "missions": [{"type": 7, "target_id": 0}, {"type": 9}]})");
    // GetCellAt takes the row and then the column. The health is set before BuildMissions, because
    // the mission takes its target from it: 3 + 4 = 7.
    Tarvik::Cast<ElementKind10>(level->GetCellAt(0, 0)->Element)->SetMaxHealth(3);
    Tarvik::Cast<ElementKind10>(level->GetCellAt(0, 1)->Element)->SetMaxHealth(4);
    level->BuildMissions();

    TypedHandler* amounts = (*level->get_ActiveMissions())[0];
    EXPECT_EQ(7, amounts->get_Target());
    TypedHandler* limited = (*level->get_ActiveMissions())[1];
    // The document's total of 4 and the two kind-3 units already on the map make 6. The build
    // writes this limit into the level's own data.
    EXPECT_EQ(6, level->RamData->Limit) << "the total to spawn plus the two on the board";
    EXPECT_EQ(6, limited->get_Target());
    // Building also marks the units on the board with a true verdict, so their events are settled
    // without asking a handler.
    EXPECT_TRUE(Tarvik::Cast<UnitElement>(level->GetCellAt(0, 2)->Element)->get_Verdict().Value);

    // A signal with another id than the mission's 0 comes first; if it were counted, the seven
    // that follow would make 8 and miss the sum.
    Bus()->Fire(Tarvik::New<ElementStruckSignal>(5));
    for (int32_t i = 0; i < 7; ++i)
        Bus()->Fire(Tarvik::New<ElementStruckSignal>(0));
    EXPECT_TRUE(amounts->get_IsCompleted());
    Bus()->Fire(Tarvik::New<ElementStruckSignal>(0));
    // Completion compares for equality here, so it has to be noticed at the seventh signal. The
    // element mission in the first test behaves differently and goes on raising Completed past its
    // target.
    EXPECT_FALSE(amounts->get_IsCompleted()) << "a count past the sum is no longer complete";

    for (int32_t i = 0; i < 6; ++i)
        Bus()->Fire(Tarvik::New<FlagSetSignal>(3, false, 1));
    EXPECT_TRUE(limited->get_IsCompleted());
    amounts->Dispose();
    Bus()->Fire(Tarvik::New<ElementStruckSignal>(0));
    // Seven signals and the one past the sum make 8; the signal after Dispose isn't added.
    EXPECT_EQ(8, amounts->get_Count()) << "a disposed handler hears nothing";
}

TEST_F(MissionTest, KindThreeIsRefusedByTheFactoriesAndTheDocument)
{
    EXPECT_EQ("NotSupportedException: Mission kind 3 is not supported.",
              RaisedBy([] { MissionDefinitionFactory::Create(3); }));
    LevelData* level = Read("{" + kMap + "}");
    EXPECT_EQ("NotSupportedException: Mission kind 3 is not supported.",
              RaisedBy([&] { MissionHandlerFactory::Create(level, Tarvik::New<missiontest::KindThreeMission>()); }));
    // In a document the refusal comes while reading and has its own wording, so the test looks for
    // the number and not for the factories' text.
    const std::string raised = RaisedBy([] { Read(R"({"missions": [{"type": 3}]})"); });
    EXPECT_NE(std::string::npos, raised.find("mission number 3")) << raised;
    // A known kind still gives its class, so the refusals above concern kind 3 and not the factory
    // as a whole.
    EXPECT_NE(nullptr, Tarvik::As<ElementCountMission>(MissionDefinitionFactory::Create(1)));
}

TEST_F(MissionTest, RegistriesAnswerNoneOrRaiseForMissingKeys)
{
    LevelData* level = Read("{" + kMap + "}");
    auto* view = Tarvik::New<StageTracker>();
    // The same key 4 goes into three registries that don't share entries. They differ on a missing
    // key: the element registry answers null, while the cell and barricade registries raise, so a
    // caller of those two must know that the key is there.
    level->SetElementView(4, view);
    level->SetCellView(4, view);
    level->SetBarricadeView(4, view);
    EXPECT_EQ(view, level->GetElementView<StageTracker>(4));
    EXPECT_EQ(nullptr, level->GetElementView<LevelData>(4)) << "a view of another class";
    EXPECT_EQ(nullptr, level->GetElementView<StageTracker>(5));
    // The key exists but the view is of another class, which gives null; a missing key raises
    // instead.
    EXPECT_EQ(nullptr, level->GetCellView<LevelData>(4));
    EXPECT_EQ("KeyNotFoundException", RaisedBy([&] { level->GetCellView<StageTracker>(5); }).substr(0, 20));
    EXPECT_EQ("KeyNotFoundException", RaisedBy([&] { level->GetBarricadeView(5); }).substr(0, 20));
    // A key that is already taken is overwritten without an exception, here even by an object of
    // another class.
    level->SetBarricadeView(4, level);
    EXPECT_EQ(level, level->GetBarricadeView(4)) << "a set replaces the earlier entry";
}

TEST_F(MissionTest, TheCameraPathGoesFromTheLastStageBackUnlessAStageIsSpawnTimed)
{
    const std::string stages = Stage(0, 1, "") + ", " + Stage(1, 2, "") + ", " + Stage(2, 3, "");
    LevelData* plain = Read("{" + kMap + R"(, "stages": [)" + stages + "]}");
    plain->BuildMissions();
    Tarvik::List<ZorvaEngine::Vector3>* path = plain->BuildCameraPath();
    ASSERT_EQ(3, path->Count());
    // The path starts at the last stage and ends at the first, each point being the stage's centre
    // moved by LayoutConstants::Up.
    EXPECT_EQ(LevelData::StageCenter((*plain->Stages)[2]) + LayoutConstants::Up, (*path)[0]);
    EXPECT_EQ(LevelData::StageCenter((*plain->Stages)[0]) + LayoutConstants::Up, (*path)[2]);

    // The same three stages with a level-wide mission of kind 6 added, which is the only
    // difference between the two levels.
    LevelData* timed = Read("{" + kMap + R"(, "stages": [)" + stages + R"(], "missions": [{"type": 6}]})");
    timed->BuildMissions();
    path = timed->BuildCameraPath();
    // The stage in the middle is left out: the path goes from the last stage straight to the
    // first.
    ASSERT_EQ(2, path->Count());
    EXPECT_EQ(LevelData::StageCenter((*timed->Stages)[2]) + LayoutConstants::Up, (*path)[0]);
    EXPECT_EQ(LevelData::StageCenter((*timed->Stages)[0]) + LayoutConstants::Up, (*path)[1]);
}

TEST_F(MissionTest, IconsComeFromTheSpriteTableOfTheBuiltInResources)
{
    auto* table = ZorvaEngine::ScriptableObject::CreateInstance<MissionSpriteResolver>();
    auto* enemy = Tarvik::New<ZorvaEngine::Sprite>();
    auto* entry = Tarvik::New<MissionSpriteEntry>();
    entry->Sprite = enemy;
    entry->Id = 2;
    table->ElementSprites->Add(entry);
    table->VariantTrueSprite = Tarvik::New<ZorvaEngine::Sprite>();
    table->VariantFalseSprite = Tarvik::New<ZorvaEngine::Sprite>();
    // The table is installed under the path the provider itself names, so the provider finds it
    // without the path being repeated here.
    AddResource(MissionSpriteProvider::ResourcePath()->ToUtf8().c_str(), table);
    // The board's context is up already; the game's installers bind the provider the same way.
    Zorva::Kits::ProjectContext::Get()->get_Container()->Bind<MissionSpriteProvider>()->AsSingle();

    auto* elements = Tarvik::New<ElementCountMission>();
    elements->Id = 2;
    EXPECT_EQ(enemy, elements->get_Icon());
    // The same mission object with another id: the icon is looked up again at each question and
    // not kept from the first one.
    elements->Id = 9;
    EXPECT_EQ(nullptr, elements->get_Icon()) << "an id without an entry has no icon";
    auto* remaining = Tarvik::New<RemainingValueMission>();
    // This mission has no id to look up; its flag picks one of the table's two sprites.
    remaining->Variant = true;
    EXPECT_EQ(table->VariantTrueSprite, remaining->get_Icon());
    remaining->Variant = false;
    EXPECT_EQ(table->VariantFalseSprite, remaining->get_Icon());
    ZorvaEngine::Object::DestroyImmediate(table);
}

TEST_F(MissionTest, ReleasingTheMissionsSilencesEveryHandlerLevelWideAndPerStage)
{
    // The same mission stands in the level's list and in stage 0, so one signal reaches a handler
    // of each sort. The counts matter here, not the targets.
    LevelData* level = Read(R"({"map": [[{"type": 1}, {"type": 1}]],
        "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 2, "y": 1}, "missions": [{"type": 7, "target_id": 0}]}],
        "missions": [{"type": 7, "target_id": 0}]})");
    level->BuildMissions();
    // Both handlers are taken before the release, so their counts can be read afterwards without
    // going through the level's lists.
    TypedHandler* wide = (*level->get_ActiveMissions())[0];
    TypedHandler* staged = (*(*level->get_StageMissions())[0])[0];
    Bus()->Fire(Tarvik::New<ElementStruckSignal>(0));
    const int32_t wideCount = wide->get_Count();
    const int32_t stagedCount = staged->get_Count();
    EXPECT_EQ(1, wideCount);

    level->ReleaseMissions();
    // Released a second time on purpose: the call has to be harmless when the handlers are already
    // gone.
    level->ReleaseMissions();
    Bus()->Fire(Tarvik::New<ElementStruckSignal>(0));
    EXPECT_EQ(wideCount, wide->get_Count());
    EXPECT_EQ(stagedCount, staged->get_Count());
}

TEST_F(MissionTest, BoardScanningKindsFollowWhatIsLeftOnTheBoardNotTheSignals)
{
    // The board has three rows of two cells and the stage covers rows 0 and 1. The kind-4 element
    // in row 2 therefore starts outside the stage.
    LevelData* level = Read(R"({"map": [
        [{"type": 1, "item": {"element_type": 2}}, {"type": 1, "item": {"element_type": 8}}],
        [{"type": 1, "item": {"element_type": 2}}, {"type": 1}],
        [{"type": 1, "item": {"element_type": 4}}, {"type": 1}]],
        "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 2, "y": 2}}],
        "missions": [{"type": 1, "target_id": 2, "remaining": true}, {"type": 2}, {"type": 8, "variant": true}]})");
    Tarvik::Cast<ElementKind8>(level->GetCellAt(0, 1)->Element)->SetMaxHealth(3);
    level->BuildMissions();
    TypedHandler* remaining = (*level->get_ActiveMissions())[0];
    TypedHandler* cleared = (*level->get_ActiveMissions())[1];
    TypedHandler* counted = (*level->get_ActiveMissions())[2];
    std::vector<std::string> texts;
    remaining->set_ProgressChanged(Tarvik::Action<Tarvik::String*>::FromLambda([&texts](Tarvik::String* text)
                                                                               { texts.push_back(text->ToUtf8()); }));

    // Two kind-2 elements are on the board. Signals don't lower what is left; only taking elements
    // off the board does.
    EXPECT_EQ(2, remaining->get_Target());
    Bus()->Fire(Tarvik::New<FlagSetSignal>(2, false, 1));
    EXPECT_EQ(0, remaining->get_Count()) << "remaining mode takes no signal";
    EXPECT_FALSE(remaining->get_IsCompleted());
    // The cells are emptied directly, without a signal, so the change of the answer can only come
    // from looking at the board again.
    level->GetCellAt(0, 0)->SetElement(nullptr);
    level->GetCellAt(1, 0)->SetElement(nullptr);
    EXPECT_TRUE(remaining->get_IsCompleted());
    // Asking get_IsCompleted raises the progress text as a side effect: 2 at the first question
    // and 0 at the second. One more question above would add a text and break this comparison.
    EXPECT_EQ((std::vector<std::string>{"2", "0"}), texts) << "each question raises the number left";

    EXPECT_TRUE(cleared->get_IsCompleted()) << "the moving element stands outside the current stage";
    // Row 1 belongs to the stage, so the same element now stands inside it and the mission is open
    // again.
    level->GetCellAt(1, 1)->SetElement(level->GetCellAt(2, 0)->Element);
    EXPECT_FALSE(cleared->get_IsCompleted());

    EXPECT_EQ(0, counted->get_Target()) << "the variant reads no target";
    EXPECT_EQ("-", counted->get_ProgressText()->ToUtf8());
    // Target and count can't decide here, as the target is 0 from the start; the answer comes from
    // the health of 3 still on the board.
    EXPECT_FALSE(counted->get_IsCompleted()) << "health is left on the kind-8 element";
}
} // namespace
