// The game's fixtures are compiled into this program as well: the shop tests stand on them.
#include "game/Tests/GameTestFixture.cpp"

#include "game/ui/shop/Tests/ShopFixture.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Tests/KitsTestFixture.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/Logger.h"

#include "Tarvik/Registration.h"

// Builds a small working game around the shop screens and takes it down again after a test. SetUp
// wires one profile, one energy meter and one applier into the reward service and the catalogues,
// so a grant made through any of them shows up in the same balance. The factory methods switch a
// window's host off, fill in its fields and then activate it, so it wakes with its references in
// place. Tests set a level, file claims, open windows and then move time with Step, which advances
// both the frame and the skeletons collected by NewRevealWindow.
TARVIK_REGISTER(shoptest::RecordingBackend, kitstest::kTestImage, "ShopTests", "RecordingBackend")
{
    r.Implements<Game::IBackendClient>();
}

TARVIK_REGISTER(shoptest::NamedState, kitstest::kTestImage, "ShopTests", "NamedState") {}

TARVIK_REGISTER(shoptest::StandInWindow, kitstest::kTestImage, "ShopTests", "StandInWindow")
{
    r.Method("get_Id", &shoptest::StandInWindow::get_Id);
}

namespace shoptest
{
using namespace Game;

// Keeps the shared rig's text up to its animations key and writes a new animations object in place
// of the rest, so whatever followed that key in the shared text is dropped. Bones and skins must
// therefore stand before it.
std::string RevealRig()
{
    std::string animations;
    // Entries are joined by commas, the first one without. Each turns the bone "child" from 0 to 0
    // over half a second, so the pose stays still while the animation still has a length to play
    // through. The base skeleton must have a bone of that name.
    auto add = [&](const std::string& name)
    {
        animations += std::string(animations.empty() ? "" : ",") + "\"" + name +
                      R"(": {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 0.5, "value": 0}]}}})";
    };
    for (const char* base : {RewardRevealWindow::kOpenAnimation, RewardRevealWindow::kIdleAnimation})
    {
        add(base);
        // Each base name gives ten animations, the bare name and the name with 0 to 8 appended, so
        // the rig holds twenty.
        for (int n = 0; n <= 8; ++n)
            add(base + std::to_string(n));
    }
    std::string json = skeletontest::kJson;
    // The key has to be present: with npos, substr would return the whole text and the result
    // would no longer be valid JSON.
    const size_t at = json.find("\"animations\"");
    return json.substr(0, at) + "\"animations\": {" + animations + "}\n}";
}

void ShopTest::SetUp()
{
    FramesTest::SetUp();
    // Emplaced before this method creates its own objects; TearDown calls DestroyNew on it.
    m_Cleanup.emplace();
    if (!Zorva::Kits::TweenKit::IsInitialized())
        Zorva::Kits::TweenKit::Init();
    // Tests compare window texts with these values, so changing one here changes their
    // expectations. The {0} takes the minutes: 30 gives "30 min unlimited".
    Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(
        "reward.coins=coins\nshop.coins.missing=No coins\nshop.energy.unlimited=Unlimited now\n"
        "shop.energy.full=Energy full\nshop.buy.confirm=Buy\nshop.offer.unlimited={0} min unlimited\n"));
    GameClock::TestTimeSwitch = false;
    // The reset comes before the recorder is attached, so that the recorder ends up in the state
    // the test will use.
    ClientState::ResetForTests();
    backend = Tarvik::New<RecordingBackend>();
    ClientState::get_Instance()->backend = backend;
    // Position and kind differ here: the second state has kind 2 and the third kind 1.
    auto* flow = Tarvik::New<GameFlow>(Tarvik::New<NamedState>(0, "Startup"), Tarvik::New<NamedState>(2, "Battle"),
                                       Tarvik::New<NamedState>(1, "Menu"));
    flow->Start();
    EventParameters::get_Instance()->SetGameFlow(flow);
    m_Clock.now = At(10, 12, 0);
    store = Tarvik::New<MemoryProfileStore>();
    profile = Tarvik::New<PlayerProfile>(store);
    reminders = Tarvik::New<ReminderSetup>();
    meter = Tarvik::New<EnergyMeter>();
    meter->profile = profile;
    meter->reminders = reminders;
    meter->set_MaxEnergy(30);
    // With 10 of 30 the meter is not full, so a plain purchase raises no question about energy.
    // Tests that want that question set the energy to 30.
    meter->set_Energy(10);
    applier = Tarvik::New<RewardApplier>();
    applier->profile = profile;
    applier->energy = meter;
    catalogs = Tarvik::New<RewardCatalogRegistry>();
    progress = Tarvik::New<ProgressTracker>();
    progress->thresholds = Tarvik::New<Tarvik::List<ProgressLevel*>>();
    // Ten levels with thresholds 10, 20 and so on to 100, which is what lets SetLevel turn a level
    // into points by multiplying by 10.
    for (int64_t threshold = 10; threshold <= 100; threshold += 10)
    {
        auto* level = Tarvik::New<ProgressLevel>();
        level->Threshold = threshold;
        progress->thresholds->Add(level);
    }
    bus = Tarvik::New<Zorva::Kits::SignalBus>();
    registry = Tarvik::New<PopupService>();
    sprites = Tarvik::New<RewardSpriteProvider>();
    unitSprites = Tarvik::New<UnitSpriteLookup>();
    rewards = Tarvik::New<RewardService>();
    rewards->sprites = sprites;
    rewards->windows = registry;
    rewards->profile = profile;
    rewards->rewardSources = catalogs;
    rewards->signalBus = bus;
    rewards->notifications = reminders;
    rewards->progress = progress;
    // Has to follow the wiring of progress above, because SetLevel checks its result through the
    // reward service.
    SetLevel(1);

    std::vector<::Object*> made;
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<Zorva::Kits::Skeletons::SkeletonDataAsset>();
    // The native half of the asset is noted here so that TearDown can destroy it explicitly.
    m_Made.push_back(static_cast<::Object*>(asset->GetCachedPtr()));
    asset->set_name(Tarvik::String::New("rig"));
    asset->skeletonJSON = skeletontest::RigText(m_Made, "rig.json", RevealRig());
    asset->atlasText = skeletontest::RigText(m_Made, "rig.atlas", skeletontest::kAtlas);
    asset->materials = Tarvik::Array<ZorvaEngine::Material*>::New(0);
    asset->scale = 1;
    m_Rig = asset;
}

// Clears the static state a test leaves behind, then destroys the scene's new objects before the
// assets in m_Made, so the rig outlives the graphics that point to it. The singletons let go of
// the flow and the localization table, which belong to this test.
void ShopTest::TearDown()
{
    GameClock::TestTimeSwitch = false;
    ClientState::ResetForTests();
    EventParameters::get_Instance()->SetGameFlow(nullptr);
    Zorva::Kits::TweenKit::Clear();
    m_Cleanup->DestroyNew();
    for (::Object* made : m_Made)
        DestroyObjectHighLevel(made);
    m_Skeletons.clear();
    Zorva::Kits::LocalizationTable::set_Current(nullptr);
    FramesTest::TearDown();
    // The kits' fixture leaves the script log without a logger; the canvas tests of this program log too.
    ZorvaEngine::Debug::s_Logger = Tarvik::New<ZorvaEngine::Logger>(Tarvik::New<ZorvaEngine::DebugLogHandler>());
}

UiObject* ShopTest::Object(const char* name, UiObject* parent)
{
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New(name));
    if (parent != nullptr)
        go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

void ShopTest::SetLevel(int32_t level)
{
    // Level 3 becomes 30 points, exactly the third threshold. A failed assertion below leaves this
    // helper but not the calling test, which runs on.
    progress->current = 10 * int64_t(level);
    ASSERT_EQ(level, rewards->CurrentLevel());
}

void ShopTest::File(int32_t kind, int32_t id, std::initializer_list<ProfileReward*> list)
{
    // The catalogue of a kind is made on the first claim filed for it, and later calls add to the
    // same one.
    if (!catalogs->IsRegistered(kind))
    {
        RewardCatalog* catalog = nullptr;
        switch (kind)
        {
        case 0:
            catalog = Tarvik::New<MapItemRewardCatalog>();
            break;
        case 1:
            catalog = Tarvik::New<CoinRewardCatalog>();
            break;
        case 2:
            catalog = Tarvik::New<GlobalRewardCatalog>();
            break;
        case 3:
            catalog = Tarvik::New<DailyRewardCatalog>();
            break;
        case 4:
            catalog = Tarvik::New<ChapterListRewardCatalog>();
            break;
        case 5:
            catalog = Tarvik::New<QuestRewardCatalog>();
            break;
        case 6:
            catalog = Tarvik::New<ChapterRewardCatalog>();
            break;
        // Kinds outside 0 to 6 all end here. Register is given no kind, so the catalogue's own
        // kind must equal the argument, or the lookup by kind at the end will not find it.
        default:
            catalog = Tarvik::New<BonusOfferCatalog>();
            break;
        }
        catalog->applier = applier;
        catalogs->Register(catalog);
    }
    auto* claim = Tarvik::New<RewardClaim>();
    claim->Bundle = Tarvik::New<ClaimBundle>();
    claim->Bundle->Id = id;
    for (ProfileReward* reward : list)
        claim->Bundle->Rewards->Add(reward);
    claim->Applier = applier;
    (*catalogs->catalogs)[kind]->Add(id, claim);
}

RewardItemView* ShopTest::NewRow(const char* name, UiObject* parent)
{
    UiObject* go = Object(name, parent);
    go->AddComponent<ZorvaEngine::RectTransform>();
    auto* row = go->AddComponent<RewardItemView>();
    row->icon = Object("Icon", go)->AddComponent<ZorvaEngine::UI::Image>();
    row->caption = Object("Caption", go)->AddComponent<Zorva::Text::RGX_TextBase>();
    return row;
}

RewardRevealWindow* ShopTest::NewRevealWindow(int32_t rows)
{
    auto* window = NewWindow<RewardRevealWindow>("Reveal");
    UiObject* host = window->get_gameObject();
    auto skeleton = [&](const char* name)
    {
        // The three figures share one rig asset, and each is remembered in m_Skeletons because
        // Step advances only the graphics listed there.
        UiObject* figure = Object(name, window->root);
        figure->AddComponent<ZorvaEngine::RectTransform>();
        auto* graphic = figure->AddComponent<Zorva::Kits::Skeletons::SkeletonGraphic>();
        graphic->skeletonDataAsset = m_Rig;
        m_Skeletons.push_back(graphic);
        return graphic;
    };
    window->skinnedGraphicA = skeleton("SkeletonA");
    window->countGraphic = skeleton("Count");
    window->skinnedGraphicB = skeleton("SkeletonB");
    window->claimButton = Object("Claim", window->root)->AddComponent<ZorvaEngine::UI::Button>();
    window->tintTarget = Object("Frame", window->root)->AddComponent<ZorvaEngine::UI::Image>();
    // Four distinct colours, so the tint seen on the frame tells which index was used.
    window->colours->Add(ZorvaEngine::Color(1, 0, 0, 1));
    window->colours->Add(ZorvaEngine::Color(0, 1, 0, 1));
    window->colours->Add(ZorvaEngine::Color(0, 0, 1, 1));
    window->colours->Add(ZorvaEngine::Color(1, 1, 0, 1));
    for (int32_t i = 0; i < rows; ++i)
        window->itemViews->Add(NewRow(("Row" + std::to_string(i)).c_str(), window->root));
    host->SetActive(true);
    return window;
}

ItemRewardWindow* ShopTest::NewItemRewardWindow(int32_t rows)
{
    auto* window = NewWindow<ItemRewardWindow>("ItemReward");
    window->claimButton = Object("Claim", window->root)->AddComponent<ZorvaEngine::UI::Button>();
    for (int32_t i = 0; i < rows; ++i)
        window->rows->Add(NewRow(("Row" + std::to_string(i)).c_str(), window->root));
    window->get_gameObject()->SetActive(true);
    return window;
}

// The timer's fields are set while its object is off. Passing false for active leaves it off, and
// the test decides when it wakes.
OfferTimerWidget* ShopTest::NewOfferTimer(UiObject* parent, bool active)
{
    UiObject* go = Object("OfferTimer", parent);
    go->SetActive(false);
    auto* timer = go->AddComponent<OfferTimerWidget>();
    timer->readyObject = Object("Ready", go);
    timer->waitingObject = Object("Waiting", go);
    timer->claimButton = Object("Claim", go)->AddComponent<ZorvaEngine::UI::Button>();
    timer->timeText = Object("Time", go)->AddComponent<Zorva::Text::RGX_TextBase>();
    go->SetActive(active);
    return timer;
}

StandInWindow* ShopTest::NewStandIn(int32_t id)
{
    UiObject* host = Object("StandIn");
    host->SetActive(false);
    auto* window = host->AddComponent<StandInWindow>();
    // Id and registry are set before the host is activated; otherwise the window would wake with
    // its default id 29 and no registry.
    window->id = id;
    window->registry = registry;
    window->root = Object("Root", host);
    host->SetActive(true);
    return window;
}

// Reads track 0 and gives "none" when nothing plays there. The graphic must already have its
// animation state, which is not checked here.
std::string ShopTest::Playing(Zorva::Kits::Skeletons::SkeletonGraphic* graphic)
{
    auto* entry = graphic->get_AnimationState()->GetCurrent(0);
    return entry == nullptr ? std::string("none") : entry->get_Animation()->get_Name()->ToUtf8();
}

void ShopTest::Step(double seconds)
{
    // The frame goes first, so an animation started during it is advanced by the same seconds.
    // Graphics that have no animation state yet are skipped.
    Frame(seconds);
    for (auto* graphic : m_Skeletons)
        if (graphic->get_AnimationState() != nullptr)
            graphic->get_AnimationState()->Update(float(seconds));
}
} // namespace shoptest
