// The battle's windows on the UI package's canvas fixture: the HUD following the board's records (its
// overlay read back on Mesa), the result window's stars and count-up (the lit stars read back), the two
// offers against a coin balance and the rewarded-video kit, the reward list and its two windows, and the
// board screen presenter between the bus and the windows.

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/config/GameSignals.h"
#include "game/board/steps/TurnLimitSteps.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/backend/BackendClient.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/backend/ReportedEvents.h"
#include "game/boot/content/GameContent.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/Rewards.h"
#include "game/meta/rewards/RewardSprites.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/meta/services/RewardedAdService.h"
#include "game/ui/battle/BattleHud.h"
#include "game/ui/battle/LevelCompleteWindow.h"
#include "game/ui/battle/OfferWindows.h"
#include "game/ui/battle/PauseWindow.h"
#include "game/ui/battle/RewardWindows.h"
#include "game/ui/battle/ValueTable.h"
#include "game/ui/battle/Tests/MoodRig.h"
#include "game/ui/menu/ProgressBarView.h"
#include "game/boot/profile/UnitColors.h"
#include "game/ui/menu/CharacterSkinView.h"
#include "game/ui/menu/IndicatorWidgets.h"
#include "game/ui/menu/MenuViews.h"
#include "game/meta/MissionHandlers.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/ItemCatalog.h"
#include "game/ui/shop/ItemSlots.h"
#include "game/ui/shop/LevelProgressWindow.h"
#include "game/ui/shop/PriceLabels.h"
#include "game/ui/windows/PopupView.h"
#include "game/ui/windows/SettingsArgs.h"
#include "game/meta/quests/QuestStages.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardScreenPresenter.h"
#include "game/views/steps/ViewRequestStep.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Tests/AnimatorParameterTestSupport.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Sdk/AdMediationKit.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Button.h"
#include "packages/ui/Toggle.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace battlewindowtest
{
// The client state's reports, kept instead of queued for upload.
class RecordingBackend final : public Tarvik::Object, public Game::IBackendClient
{
    // Stands in for the real backend behind the interface the client state reports through: a
    // report becomes one line of text, and the other three calls do nothing. Tests then check what
    // was reported, and how often, by comparing strings.
    TARVIK_CLASS(RecordingBackend, Tarvik::Object)

public:
    void Flush(bool) override {}
    // Flattens an event to its name followed by " key=value" for every parameter, in the
    // dictionary's own order. Tests look for runs such as "price=30 amount=3", so a change in the
    // order in which the reporting code adds its parameters breaks them as much as a changed value
    // does. A null value is written as "null", and a null dictionary leaves the bare name.
    void Report(Tarvik::String* name, Game::EventDictionary* parameters) override
    {
        std::string line = name->ToUtf8();
        if (parameters != nullptr)
            for (auto& entry : *parameters)
                line += " " + entry.key->ToUtf8() + "=" +
                        (entry.value != nullptr ? entry.value->ToString()->ToUtf8() : std::string("null"));
        Lines().push_back(line);
    }
    void Enqueue(Game::BackendEvent*) override {}
    Game::BackendEvent* CreateEvent(Tarvik::String*, Game::EventDictionary*) override { return nullptr; }

    // The lines are static, so that tests can read them without a pointer to the backend. They
    // outlive a single test, which is why SetUp clears them, and a test that counts reports over
    // several cases clears them again itself.
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
};

// A goal whose count the test sets.
class CountedGoal final : public Game::TypedHandler
{
    TARVIK_CLASS(CountedGoal, Game::TypedHandler)

public:
    // The base gets neither of its two constructor arguments, since the goal matches no board
    // element: MarkIfTarget refuses every notice, so the count moves only through Set. With a
    // target of 5 and a count of 4 the goal is not yet complete, and its counter text reads "1",
    // what is left to do.
    explicit CountedGoal(int32_t target) : Game::TypedHandler(nullptr, nullptr) { m_Target = target; }
    bool get_IsCompleted() override { return Count >= m_Target; }
    void Start() override {}
    bool MarkIfTarget(Game::ElementNotice*) override { return false; }
    void Set(int32_t count) { SetCount(count); }
};
} // namespace battlewindowtest

TARVIK_REGISTER(battlewindowtest::RecordingBackend, Game::kGameImage, "GameTests", "RecordingBackend")
{
    // The class is handed to the client state as its backend, so its registration has to name the
    // interface as well as the base class given in TARVIK_CLASS.
    r.Implements<Game::IBackendClient>();
}
TARVIK_REGISTER(battlewindowtest::CountedGoal, Game::kGameImage, "GameTests", "CountedGoal") {}

namespace battlewindowtest
{
using namespace canvaspixels;
using namespace Game;
using Zorva::Kits::TweenKit;
using ZorvaEngine::Vector2;
using Ads = Zorva::Kits::AdMediationKit;
using ZorvaEngine::UI::Button;

// The sounds played since the last clear, in order. They are kept in a function's static because
// the audio output is bound to the plain function Sound, which can capture no fixture.
std::vector<std::string>& Sounds()
{
    static std::vector<std::string> sounds;
    return sounds;
}
// Takes the place of the audio output and keeps only the name; the number and the volume-like
// float are dropped. A null name is recorded as an empty string, so that the number of entries
// still equals the number of calls.
void Sound(Tarvik::String* name, int32_t, float)
{
    Sounds().push_back(name != nullptr ? name->ToUtf8() : "");
}

// The reports whose names start with the prefix.
std::vector<std::string> Reports(const std::string& prefix)
{
    // The lines are copied, so a result stays as it was when later reports arrive. Calling rfind
    // with position 0 can match only at the very start of the line, which makes it a starts-with
    // test. An event whose name merely begins with another event's name is counted under both.
    std::vector<std::string> found;
    for (const std::string& line : RecordingBackend::Lines())
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

// Common ground of the battle's window tests: a bus, a window registry, a profile in memory and an
// energy meter, the same for every window a test builds, plus hand-driven clocks. Nothing moves by
// itself. Tweens runs frames and tweens, Wait runs task delays, and Drain runs posted
// continuations, so a test decides exactly how far each has come before it looks.
class BattleWindowTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage, ZorvaEngine::kAnimationModuleImage};
    }
    void SetUp() override
    {
        ImageTest::SetUp();
        // The client state saves under the persistent data path: a folder of the test's own.
        if (GetVirtualFileSystem() == nullptr)
        {
            // The file system is process-wide and may already exist. Only one made here is marked
            // as owned, so that TearDown does not destroy a file system that somebody else set up
            // and still uses.
            CreateVirtualFileSystem();
            m_OwnsFileSystem = true;
        }
        m_Folder.MakeFolder("Documents");
        // The path is stored in a member because folders.documents is a bare pointer to its
        // characters. A local string would be gone at the end of SetUp, while the client state and
        // the content file are written later in the test.
        m_Documents = m_Folder.Path("Documents");
        HostFolders folders;
        folders.documents = m_Documents.c_str();
        SetHostFolders(folders);
        TweenKit::Init();
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        // From here on a delay ends only when Wait advances m_Tasks. Real time plays no part, so
        // the 1.23 s before the first star costs no waiting and does not depend on the machine's
        // speed.
        Tarvik::SetTaskClock(&m_Tasks);
        Sounds().clear();
        GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::Create(&Sound);
        // Only the texts the tests compare. The {0} takes the boxed value a record carries, so a
        // title of 2 becomes "Level 2 done" in the result window and "Level 2" in the start popup.
        Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(
            "level.complete.title=Level {0} done\nlevel.start.title=Level {0}\n"
            "level.complete.unit.level=Lv {0}\nlevel.complete.unit.max=MAX\n"));
        // The order matters: the reset drops the state of an earlier test, get_Instance then gives
        // the state this test will use, and only that one receives the recording backend. Setting
        // the backend before the reset would lose it.
        ClientState::ResetForTests();
        RecordingBackend::Lines().clear();
        ClientState* state = ClientState::get_Instance();
        state->backend = Tarvik::New<RecordingBackend>();
        state->initialized = true;
        // Hold gives each of these objects a strong handle, since the fixture's plain pointers
        // alone are no handles to the collector. They stay alive until TearDown frees the handles,
        // whatever else refers to them.
        m_Bus = Hold(Tarvik::New<Zorva::Kits::SignalBus>());
        m_Registry = Hold(Tarvik::New<KeyedObjectMap>());
        m_Profile = Hold(Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>()));
        m_Energy = Hold(Tarvik::New<EnergyMeter>());
        Ads::Reset();
        // The ad service keeps its counts in the player preferences, which last longer than a
        // test. The key is deleted before and after, so that watch counts and offer checks start
        // afresh and a count such as watch_count=1 holds in any test order.
        ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(RewardedAdService::kStateKey));
        Frame(0.1);
    }
    void TearDown() override
    {
        // Callbacks still on their way are let in first, then the kit is reset and the posted
        // continuations are run. All this comes while the windows and services they may refer to
        // are still held; freeing the handles first would let late callbacks reach collected
        // objects.
        Ads::WaitForCallbacks();
        Ads::Reset();
        Drain();
        ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(RewardedAdService::kStateKey));
        TriggerEndOfFrameCallbacks();
        TweenKit::Clear();
        GameAudioManager::Output = nullptr;
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        ClientState::ResetForTests();
        // The global task clock points at m_Tasks, a member of this fixture, so it has to be
        // unhooked before the fixture goes.
        Tarvik::SetTaskClock(nullptr);
        // The avatar catalogues are assets: they outlive their HUDs unless destroyed.
        for (AvatarCatalogue* catalogue : m_Catalogues)
            ZorvaEngine::Object::DestroyImmediate(catalogue);
        // The list is emptied along with the assets, and the handles go only afterwards: the
        // catalogue pointers are still needed for the destruction in the loop above.
        m_Catalogues.clear();
        for (Tarvik::GCHandle handle : m_Held)
            Tarvik::FreeHandle(handle);
        m_Held.clear();
        // Put back before the fixture's string and temporary folder go, because the host folders
        // set in SetUp were given a pointer into m_Documents. The base class is torn down last, as
        // it was set up first.
        SetHostFolders(HostFolders());
        if (m_OwnsFileSystem)
            DestroyVirtualFileSystem();
        ImageTest::TearDown();
    }
    AvatarCatalogue* NewCatalogue()
    {
        // Records the catalogue for destruction in TearDown and also holds it, as its only other
        // reference may be the HUD under test.
        m_Catalogues.push_back(Hold(Tarvik::New<AvatarCatalogue>()));
        return m_Catalogues.back();
    }
    std::vector<AvatarCatalogue*> m_Catalogues;
    // Keeps a managed object alive to the end of the test and returns it, so that it can wrap a
    // creation in place. There is no early release: in a loop over cases each round's objects stay
    // held until TearDown.
    template <class T> T* Hold(T* object)
    {
        m_Held.push_back(Tarvik::NewStrongHandle(object));
        return object;
    }
    static void Drain()
    {
        // One pass may run a continuation that posts the next one, so a single call would leave a
        // chain of awaits half done. Eight passes carry a chain of up to eight such links to its
        // end; with nothing posted they do nothing.
        for (int i = 0; i < 8; ++i)
            ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    }
    // Tweens on the frame's clock; delays on the task clock, in 10 ms steps.
    void Tweens(double seconds, double step = 0.05)
    {
        // The small tolerance in the loop's end keeps rounding from losing the last step: 0.25 s
        // in steps of 0.05 gives five steps even if the sum comes out slightly above 0.25. A time
        // shorter than one step runs nothing. The frame goes first, so the tweens are moved by the
        // same step the frame clock has just made.
        for (double t = step; t <= seconds + 1e-6; t += step)
        {
            Frame(step);
            TweenKit::Update(float(step), float(step));
        }
    }
    void Wait(int64_t milliseconds)
    {
        // Time goes in whole steps of 10 ms, so 1230 makes 123 steps and a rest is rounded up: 5
        // would advance 10. Draining after each step lets a routine that has finished one delay
        // start its next at that moment. One jump of the clock over the whole time would start the
        // following delays late and leave them unfinished.
        for (int64_t t = 0; t < milliseconds; t += 10)
        {
            m_Tasks.Advance(10);
            Drain();
        }
    }
    // The defaults put a 10 x 10 object at the centre of its parent. Many parts therefore lie on
    // one spot, which does no harm where only their state is read; parts whose pixels are counted
    // are given places of their own.
    ZorvaEngine::GameObject* Child(const char* name, ZorvaEngine::GameObject* parent, Vector2 size = Vector2(10, 10),
                                   Vector2 at = Vector2(0, 0))
    {
        return UIObject(name, parent, size, at);
    }
    Zorva::Text::RGX_TextBase* NewText(const char* name, ZorvaEngine::GameObject* parent)
    {
        return Child(name, parent)->AddComponent<Zorva::Text::RGX_TextBase>();
    }
    Button* NewButton(const char* name, ZorvaEngine::GameObject* parent, Vector2 size = Vector2(10, 10),
                      Vector2 at = Vector2(0, 0))
    {
        ZorvaEngine::UI::Image* image = NewImage(name, parent, size, at);
        auto* button = image->get_gameObject()->AddComponent<Button>();
        // The button is told its image explicitly, because the HUD tests read the raycast flag
        // through the button's get_image.
        button->set_image(image);
        return button;
    }
    // Runs the listeners directly, with no pointer event in between. Neither the interactable
    // flag, the raycast flag nor a hidden panel stops such a click, so tests check those flags
    // separately. A window that has removed its listeners on hiding shows by a click that does
    // nothing.
    static void Click(Button* button) { button->get_onClick()->Invoke(); }
    // Works for any text type with get_text, and gives an empty string for a null text, so that an
    // unset label fails a comparison with a readable message instead of crashing.
    template <class T> static std::string TextOf(T* text)
    {
        return text->get_text() != nullptr ? text->get_text()->ToUtf8() : "";
    }
    // A window's host (inactive until the window is set up), its root and a background button.
    template <class W> W* NewWindow(const char* name)
    {
        ZorvaEngine::GameObject* host = UIObject(name, CanvasObject(), Vector2(400, 300));
        // Callers fill in the window's own fields after this returns and call Wake last. A window
        // woken earlier would run its start-up code with parts still null.
        host->SetActive(false);
        auto* window = Hold(host->AddComponent<W>());
        window->registry = m_Registry;
        window->root = UIObject("Root", host, Vector2(400, 300));
        // One pixel in the lower left corner of the 400 x 300 canvas, whose centre is the origin.
        // A background of real size would cover the colours the tests count. Clicks do not depend
        // on its size, since they are raised in code.
        window->background = NewButton("Background", window->root, Vector2(1, 1), Vector2(-199, -149));
        return window;
    }
    static void Wake(WindowBase* window) { window->get_gameObject()->SetActive(true); }
    EnergyPriceLabel* NewEnergyLabel(ZorvaEngine::GameObject* parent)
    {
        ZorvaEngine::GameObject* go = Child("Energy", parent);
        // Switched off while its text, meter and two style objects are assigned, and on again at
        // the end, so that the component first becomes active with every field in place.
        go->SetActive(false);
        auto* label = go->AddComponent<EnergyPriceLabel>();
        label->text = go->AddComponent<Zorva::Text::RGX_TextBase>();
        label->energy = m_Energy;
        label->affordableStyle = Child("Affordable", go);
        label->unaffordableStyle = Child("Unaffordable", go);
        go->SetActive(true);
        return label;
    }
    CoinPriceLabel* NewCoinLabel(ZorvaEngine::GameObject* parent)
    {
        ZorvaEngine::GameObject* go = Child("Price", parent);
        go->SetActive(false);
        auto* label = go->AddComponent<CoinPriceLabel>();
        label->text = go->AddComponent<Zorva::Text::RGX_TextBase>();
        // Bound to the same profile the tests write their coins to, so the label and the purchase
        // look at one balance.
        label->profile = m_Profile;
        label->affordableStyle = Child("Affordable", go);
        label->unaffordableStyle = Child("Unaffordable", go);
        go->SetActive(true);
        return label;
    }
    // 40 x 40 stars in a row above the middle (clear of the small parts at the centre); lit stars are yellow, unlit
    // grey.
    Tarvik::List<SpriteToggle*>* NewStars(ZorvaEngine::GameObject* parent, int count)
    {
        auto* list = Tarvik::New<Tarvik::List<SpriteToggle*>>();
        ZorvaEngine::Sprite* on = NewSprite(TextureOf(4, 4, [](int, int) { return ColorRGBA32(255, 220, 0, 255); }));
        ZorvaEngine::Sprite* off = NewSprite(TextureOf(4, 4, [](int, int) { return ColorRGBA32(90, 90, 90, 255); }));
        for (int i = 0; i < count; ++i)
        {
            // Places stars 40 wide every 60 units from -120 on, so five of them reach to 120 with
            // gaps of 20 and none covers another. Each lit star therefore adds exactly 1600 pixels
            // of its colour, which lets a test turn a pixel count into a number of stars.
            ZorvaEngine::UI::Image* image = NewImage("Star", parent, Vector2(40, 40), Vector2(-120 + 60 * i, 60));
            image->set_sprite(off);
            auto* star = image->get_gameObject()->AddComponent<SpriteToggle>();
            star->image = image;
            star->onSprite = on;
            star->offSprite = off;
            // The off sprite was set on the image above, so the field and the picture agree from
            // the beginning and a star that is never switched shows grey.
            star->on = false;
            list->Add(star);
        }
        return list;
    }
    RewardedAdService* NewAds(bool available, int32_t bonus)
    {
        auto* service = Hold(Tarvik::New<RewardedAdService>());
        service->Construct(m_Profile);
        service->caps = Tarvik::New<RewardedAdCaps>();
        // A threshold of 0 and a daily limit of 5 leave the offer open for the few videos a test
        // shows, so that only the availability passed in, or a window's own blocking, decides
        // whether a video is offered.
        service->caps->Threshold = 0;
        service->caps->DailyLimit = 5;
        service->caps->Bonus = bonus;
        Ads::SetAvailable(available);
        // The change of availability arrives through the kit's callbacks. Waiting here means a
        // window shown straight afterwards already finds the right answer.
        Ads::WaitForCallbacks();
        return service;
    }
    // Counts over the whole canvas, wherever the colour stands. Two parts of the same colour add
    // up, so a test gives each thing it measures its own colour or, as with the yellow bar and the
    // yellow stars, makes sure that only one of them shows.
    static int CountColour(const std::vector<uint8_t>& pixels, const Pixel& colour)
    {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                count += SameColour(colour, At(pixels, x, y)) ? 1 : 0;
        return count;
    }
    bool AnimatorBool(ZorvaEngine::Animator* animator, const char* name)
    {
        // Reads the parameter from the native animator behind the script object, so it sees what
        // really arrived there and not merely what the script side was asked to set.
        return animatorparametertest::BoolOf(*static_cast<::Animator*>(animator->GetCachedPtr()), name);
    }

    // The HUD with every part it drives; its overlay is a white image over the whole canvas, transparent.
    BattleHud* NewHud()
    {
        auto* hud = NewWindow<BattleHud>("BattleHud");
        hud->signalBus = m_Bus;
        hud->profile = m_Profile;
        ZorvaEngine::GameObject* root = hud->root;
        hud->overlay = NewImage("Overlay", root, Vector2(400, 300));
        // Alpha 0 is the clear state the HUD starts from. The overlay is the root's first part, so
        // later parts are drawn over it, and the tests read it at a point away from them.
        hud->overlay->set_color(ZorvaEngine::Color(1, 1, 1, 0));
        hud->movesText = NewText("Moves", root);
        hud->movesFlash = Child("MovesFlash", root);
        hud->movesFlash->SetActive(false);
        hud->goalParent = Child("Goals", root)->get_transform();
        hud->buttonA = NewButton("A", root);
        hud->buttonB = NewButton("B", root);
        hud->counterButton = NewButton("Counter", root);
        hud->stateButton = NewButton("State", root);
        hud->firstActionButton = NewButton("First", root);
        hud->secondActionButton = NewButton("Second", root);
        hud->animator = Child("Animator", root)->AddComponent<ZorvaEngine::Animator>();
        // The controller declares just the two panel flags that the HUD sets and the tests read
        // back. Its storage is a fixture member and not a local, because the animator goes on
        // using it after this method returns.
        m_AnimatorControllers.Give(*static_cast<::Animator*>(hud->animator->GetCachedPtr()),
                                   {animatorparametertest::Bool(BattleHud::kCounterPanelParameter),
                                    animatorparametertest::Bool(BattleHud::kItemPanelParameter)});
        hud->stateObject = Child("StateObject", root);
        hud->infoText = NewText("Info", root);
        hud->flagObject = Child("Flag", root);
        hud->counterFlash = Child("CounterFlash", root);
        hud->counterPanel = Child("CounterPanel", root);
        hud->counterText = NewText("CounterText", hud->counterPanel);
        ZorvaEngine::GameObject* goal = Child("GoalPrefab", root);
        // The goal prefab is a template and stays inactive; the HUD makes its goal views from it.
        // It carries its label on the same object.
        goal->SetActive(false);
        hud->goalPrefab = goal->AddComponent<GoalView>();
        hud->goalPrefab->label = goal->AddComponent<Zorva::Text::RGX_TextBase>();
        hud->optionalButton = NewButton("Use", root);
        Wake(hud);
        return hud;
    }
    // A result window with its texts, buttons, energy label and `starCount` stars.
    LevelCompleteWindow* NewResultWindow(int starCount)
    {
        // Left asleep, unlike the HUD: the caller may still add unit bars, an animation or a
        // factor source before waking it. Without AddUnitBar the window has no list of bars at
        // all.
        auto* window = NewWindow<LevelCompleteWindow>("LevelComplete");
        window->titleText = NewText("Title", window->root);
        window->scoreText = NewText("Score", window->root);
        window->coinsText = NewText("Coins", window->root);
        window->firstButton = NewButton("Next", window->root);
        window->secondButton = NewButton("Retry", window->root);
        window->energyCost = NewEnergyLabel(window->root);
        window->bigNumberObject = Child("Big", window->root);
        window->stars = NewStars(window->root, starCount);
        return window;
    }
    // A 200 x 20 unit bar of the window at height y, filled from the left in the partial colour (the full
    // sprite once complete), with its character on the mood rig left of it and a 10 x 10 green badge right of it.
    Menu::ProgressBarView* AddUnitBar(LevelCompleteWindow* window, int32_t unit, ColorRGBA32 partial,
                                      ZorvaEngine::Sprite* full, float y)
    {
        // The character rig is built for the first bar and shared by the later ones. The native
        // objects behind it go into m_Objects, the fixture's list of native objects, so that they
        // are looked after together with the textures and sprites.
        if (m_Rig == nullptr)
        {
            auto* material = Keep(Tarvik::New<ZorvaEngine::Material>(ZorvaEngine::UI::Graphic::s_DefaultUI));
            m_Objects.push_back(static_cast<::Object*>(material->GetCachedPtr()));
            std::vector<::Object*> made;
            m_Rig = Keep(skeletontest::RigAsset(made, material, battletest::MoodRig()));
            for (::Object* object : made)
                m_Objects.push_back(object);
        }
        if (window->unitBars == nullptr)
            window->unitBars = Tarvik::New<Tarvik::List<Menu::ProgressBarView*>>();
        // The bar spans -100 to 100, the character -195 to -165 and the badge 145 to 155, so the
        // three do not overlap. An amount f then shows f times 200 columns of 20 pixels: 0.2 gives
        // 800 and 0.7 gives 2800.
        ZorvaEngine::GameObject* go = Child("Bar", window->root, Vector2(200, 20), Vector2(0, y));
        go->SetActive(false);
        auto* bar = go->AddComponent<Menu::ProgressBarView>();
        bar->characterId = unit;
        bar->partialSprite = NewSprite(TextureOf(4, 4, [partial](int, int) { return partial; }));
        bar->fullSprite = full;
        bar->fillImage = NewImage("Fill", go, Vector2(200, 20));
        bar->fillImage->set_sprite(bar->partialSprite);
        bar->fillImage->set_type(ZorvaEngine::UI::Image::Type::Filled);
        bar->fillImage->set_fillMethod(ZorvaEngine::UI::Image::FillMethod::Horizontal);
        bar->fillImage->set_fillOrigin(0);
        bar->tip = Tarvik::Cast<ZorvaEngine::RectTransform>(Child("Tip", go, Vector2(2, 2))->get_transform());
        bar->label = NewText("Label", go);
        bar->completeObject = Child("Complete", go)->get_transform();
        ZorvaEngine::GameObject* figure = Child("Character", window->root, Vector2(30, 30), Vector2(-180, y));
        AddComponent<UI::CanvasRenderer>(*Native(figure));
        bar->character = figure->AddComponent<CharacterSkinView>();
        bar->character->graphic = figure->AddComponent<Zorva::Kits::Skeletons::SkeletonGraphic>();
        bar->character->graphic->skeletonDataAsset = m_Rig;
        ZorvaEngine::UI::Image* badge = NewImage("Badge", window->root, Vector2(10, 10), Vector2(150, y));
        badge->set_sprite(NewSprite(TextureOf(4, 4, [](int, int) { return ColorRGBA32(40, 200, 60, 255); })));
        // The badge is the character's extra object, which the window shows or hides by the unit's
        // factor; its 100 green pixels tell which.
        bar->character->extraObject = badge->get_gameObject();
        // Done while the bar is still inactive, so the character's skeleton is ready before the
        // bar first shows and drives it.
        bar->character->InitializeSkeleton();
        go->SetActive(true);
        window->unitBars->Add(bar);
        return bar;
    }

    Tarvik::VirtualTaskClock m_Tasks;
    Zorva::Kits::SignalBus* m_Bus = nullptr;
    KeyedObjectMap* m_Registry = nullptr;
    PlayerProfile* m_Profile = nullptr;
    EnergyMeter* m_Energy = nullptr;
    // The strong handles made by Hold. Each must be freed exactly once, which the loop in TearDown
    // does before it empties the list.
    std::vector<Tarvik::GCHandle> m_Held;
    // Outlives the HUD, which TearDown destroys.
    animatorparametertest::ParameterControllers m_AnimatorControllers;
    Zorva::Kits::Skeletons::SkeletonDataAsset* m_Rig = nullptr;
    TemporaryFolder m_Folder;
    std::string m_Documents;
    bool m_OwnsFileSystem = false;
};

// ---- the HUD ----

using HudTest = BattleWindowTest;

TEST_F(HudTest, BoardStatesFadeTheOverlayOnlyOnAChangeOfClearAndSwitchTheStateParts)
{
    BattleHud* hud = NewHud();
    hud->Show();
    // Fires a board state as the board itself would, over the bus, so the HUD's subscription is
    // tested along with its reaction.
    auto state = [&](int32_t s)
    {
        auto* signal = Tarvik::New<BoardStateSignal>();
        signal->State = s;
        m_Bus->Fire(signal);
    };
    // A point of the overlay clear of the HUD's other parts in the middle.
    auto grey = [&] { return int(At(DrawFrame(), 100, 80)[0]); };
    EXPECT_LE(grey(), 2) << "a clear overlay draws nothing";

    struct Step
    {
        int32_t state;
        bool tweens;      // a fade starts
        bool stateButton; // shown only in states 0 and 6
        bool stateObject; // hidden in state 5
        float alpha;      // after the fade's second
    };
    // The overlay knows only clear and dim, and a fade starts just when that changes. Here 5 asks
    // for clear and 3 for dim, while 0 and 6 also count as dim: going 3, 0, 6 starts one fade, and
    // the return to 5 starts the second. The two leading 5s show that neither the first state nor
    // a repeated one fades when the overlay already fits.
    const Step steps[] = {
        {5, false, false, false, 0.0f}, // already clear: nothing
        {5, false, false, false, 0.0f}, {3, true, false, true, 0.8f},
        {0, false, true, true, 0.8f}, // still dim: no new fade
        {6, false, true, true, 0.8f},   {5, true, false, false, 0.0f},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.state);
        state(step.state);
        EXPECT_EQ(step.tweens ? 1 : 0, TweenKit::ActiveCount());
        EXPECT_EQ(step.stateButton, hud->stateButton->get_gameObject()->get_activeSelf());
        EXPECT_EQ(step.stateObject, hud->stateObject->get_activeSelf());
        if (step.tweens)
        {
            // Both fades run between 0 and 0.8, so half a second in the alpha is near 0.4
            // whichever way it goes, and one expected value serves both.
            Tweens(0.5);
            EXPECT_NEAR(0.4f, hud->overlay->get_color().a, 0.06f) << "halfway through the second";
        }
        // After the first half second another 0.6 carries a fade past its end at one second.
        // Without a fade a short run is enough to show that the alpha stays put.
        Tweens(step.tweens ? 0.6 : 0.1);
        EXPECT_NEAR(step.alpha, hud->overlay->get_color().a, 1e-4f);
        // White at the overlay's alpha over the cleared canvas.
        EXPECT_NEAR(255 * step.alpha, grey(), 3);
    }
    // Dim again, then hidden: the overlay clears at once and the HUD no longer follows the board.
    state(3);
    Tweens(1.1);
    hud->Hide();
    EXPECT_EQ(0.0f, hud->overlay->get_color().a);
    // State 0 would show the state button, which state 3 left hidden. That it stays hidden tells
    // that the record no longer arrives.
    state(0);
    EXPECT_FALSE(hud->stateButton->get_gameObject()->get_activeSelf()) << "unsubscribed at close";
}

TEST_F(HudTest, TheCounterOpensWithItsFirstValueAndCountsOnFromTheReachedOne)
{
    BattleHud* hud = NewHud();
    hud->Show();
    EXPECT_FALSE(hud->counterPanel->get_activeSelf());
    // The counter button lets taps through until there is a counter to close.
    EXPECT_FALSE(hud->counterButton->get_image()->get_raycastTarget());
    auto shown = [&](int32_t v)
    {
        auto* s = Tarvik::New<CounterShownSignal>();
        s->Value = v;
        m_Bus->Fire(s);
    };
    auto changed = [&](int32_t v)
    {
        auto* s = Tarvik::New<CounterChangedSignal>();
        s->Value = v;
        m_Bus->Fire(s);
    };
    hud->flagObject->SetActive(true);
    // The first value appears at once, without counting up from 0, and the flag object switched on
    // just above goes away as the panel opens.
    shown(10);
    EXPECT_TRUE(hud->counterPanel->get_activeSelf());
    EXPECT_EQ("10", TextOf(hud->counterText));
    EXPECT_TRUE(hud->counterButton->get_image()->get_raycastTarget());
    EXPECT_TRUE(AnimatorBool(hud->animator, BattleHud::kCounterPanelParameter));
    EXPECT_FALSE(hud->flagObject->get_activeSelf());

    // Shown again while open: only the raycast flag and the panel's animator flag.
    hud->counterButton->get_image()->set_raycastTarget(false);
    // Both flags are turned off by hand so that the second showing has something visible to
    // restore. The value 99 must be ignored, or a count already under way would jump.
    hud->animator->SetBool(Tarvik::String::New(BattleHud::kCounterPanelParameter), false);
    shown(99);
    EXPECT_EQ("10", TextOf(hud->counterText));
    EXPECT_EQ(10, hud->counterValue);
    EXPECT_TRUE(hud->counterButton->get_image()->get_raycastTarget());
    EXPECT_TRUE(AnimatorBool(hud->animator, BattleHud::kCounterPanelParameter));

    // Two quick changes: the first tween dies where it got to and the second counts on from there.
    changed(20);
    // Stops the count from 10 to 20 somewhere in between. The exact value depends on the easing,
    // so it is read from the HUD and only bounded, then used as the expected start of the next
    // count.
    Tweens(0.25);
    const int32_t reached = hud->counterValue;
    EXPECT_GT(reached, 10);
    EXPECT_LT(reached, 20);
    changed(30);
    EXPECT_EQ(1, TweenKit::ActiveCount()) << "the first tween was killed";
    Frame(0.01);
    // An update by no time lets the new tween set its starting value without moving on. Were it to
    // start at 20, the end the first tween aimed at, the counter would jump here.
    TweenKit::Update(0.0f, 0.0f);
    EXPECT_EQ(reached, hud->counterValue) << "the second starts at the reached value";
    Tweens(0.6);
    EXPECT_EQ(30, hud->counterValue);
    EXPECT_EQ("30", TextOf(hud->counterText));

    // The counter button closes the panel's animator flag.
    Click(hud->counterButton);
    EXPECT_FALSE(AnimatorBool(hud->animator, BattleHud::kCounterPanelParameter));
}

TEST_F(HudTest, HintsKeepTheirTextAgainstASelectedItemAndTheButtonsRaiseTheirRecords)
{
    BattleHud* hud = NewHud();
    hud->Show();
    // Builds a hint record; a null item means a hint without a text of its own.
    auto hint = [&](bool first, bool ignore, const char* item)
    {
        auto* s = Tarvik::New<HintStateSignal>();
        s->First = first;
        s->Ignore = ignore;
        s->Item = item != nullptr ? Tarvik::String::New(item) : nullptr;
        m_Bus->Fire(s);
    };
    // A booster of kind 3 and level 1, of which there are 4. The count gives the "x4" expected
    // further down, once no hint text takes its place.
    auto* booster = Tarvik::New<GameItem>(3, 1, 4);
    hint(false, false, "Swap two pieces");
    EXPECT_EQ("Swap two pieces", TextOf(hud->infoText));
    EXPECT_FALSE(hud->firstActionButton->get_interactable());
    EXPECT_TRUE(hud->secondActionButton->get_interactable());
    m_Bus->Fire(Tarvik::New<ItemSignal>(ItemSignal::kSelected, booster));
    EXPECT_TRUE(AnimatorBool(hud->animator, BattleHud::kItemPanelParameter));
    EXPECT_EQ("Swap two pieces", TextOf(hud->infoText)) << "the hint's text stays";
    EXPECT_EQ(booster, hud->selectedItem);
    // Kind 1 of the item record closes the item panel that kSelected opened. The hint's text is
    // not part of this and is checked apart.
    m_Bus->Fire(Tarvik::New<ItemSignal>(1, booster));
    EXPECT_FALSE(AnimatorBool(hud->animator, BattleHud::kItemPanelParameter));

    // An ignored hint changes nothing; a hint with the first action allowed drops the hint item.
    hint(false, true, nullptr);
    EXPECT_FALSE(hud->firstActionButton->get_interactable());
    // A hint with First set enables the first button and clears the stored hint, so its own text
    // "ignored" is not kept either. Only then does a selected item's count reach the info text.
    hint(true, false, "ignored");
    EXPECT_TRUE(hud->firstActionButton->get_interactable());
    EXPECT_EQ(nullptr, hud->hintItem);
    m_Bus->Fire(Tarvik::New<ItemSignal>(ItemSignal::kSelected, booster));
    EXPECT_EQ("x4", TextOf(hud->infoText));

    // The signal buttons, the flag records and the two actions.
    std::vector<std::string> heard;
    auto* first = Hold(Tarvik::Action<>::FromLambda([&heard] { heard.push_back("first"); }));
    auto* second = Hold(Tarvik::Action<>::FromLambda([&heard] { heard.push_back("second"); }));
    auto* third = Hold(Tarvik::Action<>::FromLambda([&heard] { heard.push_back("third"); }));
    m_Bus->Subscribe<HudFirstSignal>(first);
    m_Bus->Subscribe<HudSecondSignal>(second);
    m_Bus->Subscribe<HudThirdSignal>(third);
    // Button A gets an action and button B none. Five clicks must therefore leave four entries:
    // the three records and A's action, while B's click passes without effect.
    hud->firstAction = Tarvik::Action<>::FromLambda([&heard] { heard.push_back("action A"); });
    Click(Tarvik::Cast<Button>(hud->firstActionButton));
    Click(Tarvik::Cast<Button>(hud->secondActionButton));
    Click(hud->stateButton);
    Click(hud->buttonA);
    Click(hud->buttonB);
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third", "action A"}), heard);
    auto* flag = Tarvik::New<HudFlagSignal>();
    flag->Flag = true;
    m_Bus->Fire(flag);
    EXPECT_TRUE(hud->flagObject->get_activeSelf());
    m_Bus->Unsubscribe<HudFirstSignal>(first);
    m_Bus->Unsubscribe<HudSecondSignal>(second);
    m_Bus->Unsubscribe<HudThirdSignal>(third);
}

TEST_F(HudTest, ALevelShowsItsMovesAndAFlashRestartsTheMovesFlash)
{
    BattleHud* hud = NewHud();
    // A level with nothing but a turn limit of 23, the one number the HUD needs for its moves
    // text.
    auto* level = Tarvik::New<LevelData>();
    level->Turns = Tarvik::New<TurnLimit>();
    level->Turns->Turns = 23;
    // Two goal views of an earlier level are cleared by the show.
    Child("Old goal", hud->goalParent->get_gameObject());
    Child("Old goal", hud->goalParent->get_gameObject());
    hud->Show(level);
    Frame(0.1);
    // Objects destroyed in play go at the end of the frame, so the frame and the end-of-frame
    // calls have to run before the old goal views can be found gone.
    m_Calls->Update(DelayedCallManager::kEndOfFrame);
    EXPECT_EQ("23", TextOf(hud->movesText));
    EXPECT_FALSE(hud->movesFlash->get_activeSelf()) << "the show's moves do not flash";
    int destroyed = 0;
    // A destroyed child may still be listed under its parent, so the test compares the number of
    // dead children with the number of children: both are 0, or both are 2, but a living one makes
    // them differ.
    for (int32_t i = 0; i < hud->goalParent->get_childCount(); ++i)
        destroyed += ZorvaEngine::Object::op_Implicit(hud->goalParent->GetChild(i)->get_gameObject()) ? 0 : 1;
    EXPECT_EQ(hud->goalParent->get_childCount(), destroyed) << "no goal view of the earlier level is left";

    // The flash is asked for twice in a row because a second flash finds the object already active
    // and must end with it active again. A change without a flash switches it off.
    const std::pair<bool, bool> flashes[] = {{true, true}, {true, true}, {false, false}};
    for (auto [flash, shown] : flashes)
    {
        hud->SetMoves(7, flash);
        EXPECT_EQ("7", TextOf(hud->movesText));
        EXPECT_EQ(shown, hud->movesFlash->get_activeSelf());
    }
}

// The avatar's character: a copy of the catalogue entry's prefab under the avatar parent, read back by its
// colour; the prefabs themselves stand left of the canvas, where nothing of them draws.
TEST_F(HudTest, TheProfilesAvatarIsCopiedUnderItsParentOnEveryShowAndDestroyedAtClose)
{
    BattleHud* hud = NewHud();
    // The parent stands 100 to the right of the centre at 200, so a body 40 wide covers the
    // columns 280 to 319 with 1600 pixels.
    hud->avatarParent = Child("AvatarParent", hud->root, Vector2(40, 40), Vector2(100, 0))->get_transform();
    auto* catalogue = NewCatalogue();
    const Pixel red = {255, 0, 0, 255};
    const Pixel green = {0, 255, 0, 255};
    for (int32_t id : {1, 2})
    {
        // The prefabs are centred at -600, far left of the canvas, which begins at -200. Their own
        // bodies can then not be mistaken for the copy's.
        ZorvaEngine::GameObject* prefab =
            UIObject(("Character" + std::to_string(id)).c_str(), CanvasObject(), Vector2(40, 40), Vector2(-600, 0));
        AddComponent<UI::CanvasRenderer>(*Native(prefab));
        prefab->AddComponent<Zorva::Kits::Skeletons::SkeletonGraphic>();
        NewImage("Body", prefab, Vector2(40, 40));
        auto* entry = Tarvik::New<AvatarEntry>();
        entry->Id = id;
        entry->Character = prefab;
        catalogue->Entries->Add(entry);
    }
    hud->avatarCatalogue = catalogue;
    // A copy made here keeps none of the test-made parts' colours: the copy's body is coloured by its entry's id
    // after the show, so that the pixels tell which entry was copied and where it stands.
    auto paint = [&]
    {
        // A fatal assertion inside this lambda leaves only the lambda, not the test. The copy's
        // name is compared by its beginning, so whatever is added to the prefab's name on copying
        // does not matter.
        ZorvaEngine::Transform* copy = hud->avatar->get_transform();
        ASSERT_EQ(1, copy->get_childCount());
        EXPECT_EQ(0u, copy->get_name()->ToUtf8().rfind("Character" + std::to_string(m_Profile->get_AvatarId()), 0))
            << "the entry of the profile's avatar";
        auto* body = copy->GetChild(0)->get_gameObject()->GetComponent<ZorvaEngine::UI::Image>();
        ASSERT_NE(nullptr, body);
        body->set_color(m_Profile->get_AvatarId() == 1 ? ZorvaEngine::Color(1, 0, 0, 1)
                                                       : ZorvaEngine::Color(0, 1, 0, 1));
    };
    // The columns a colour covers, and how many pixels.
    auto seen = [&](const Pixel& colour)
    {
        // With no matching pixel the edges keep their starting values, the canvas width on the
        // left and -1 on the right, so for an absent colour only the count means anything.
        std::vector<uint8_t> pixels = DrawFrame();
        int count = 0, left = kWidth, right = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (SameColour(colour, At(pixels, x, y)))
                {
                    ++count;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::tuple<int, int, int>{count, left, right};
    };

    m_Profile->set_AvatarId(1);
    hud->Show();
    ASSERT_NE(nullptr, hud->avatar);
    EXPECT_EQ(hud->avatarParent, hud->avatar->get_transform()->get_parent());
    EXPECT_EQ(ZorvaEngine::Vector3(0, 0, 0), hud->avatar->get_transform()->get_localPosition());
    paint();
    EXPECT_EQ((std::tuple<int, int, int>{1600, 280, 319}), seen(red)) << "the 40 x 40 body at the parent's place";
    // Kept to show later that this very object was destroyed, and not merely hidden or moved
    // aside.
    ZorvaEngine::GameObject* first = hud->avatar->get_gameObject();

    // Shown again with another avatar: the first is destroyed, the second stands in its place.
    m_Profile->set_AvatarId(2);
    hud->Show();
    Frame(0.1);
    m_Calls->Update(DelayedCallManager::kEndOfFrame);
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(first));
    ASSERT_NE(nullptr, hud->avatar);
    paint();
    EXPECT_EQ(0, std::get<0>(seen(red)));
    EXPECT_EQ((std::tuple<int, int, int>{1600, 280, 319}), seen(green));

    // Closed: no character; an id without an entry shows none, and the reactions are called back at once.
    hud->Hide();
    Frame(0.1);
    m_Calls->Update(DelayedCallManager::kEndOfFrame);
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(hud->avatar));
    EXPECT_EQ(0, std::get<0>(seen(green)));
    // No catalogue entry has the id 9. The HUD then shows no character, and a caller that waits
    // for the end of a reaction must still be called back, at once and just once, or whatever
    // waits on the animation would hang.
    m_Profile->set_AvatarId(9);
    hud->Show();
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(hud->avatar));
    int calledBack = 0;
    hud->PlayCharacterAnimation(0, Tarvik::Action<>::FromLambda([&calledBack] { ++calledBack; }));
    EXPECT_EQ(1, calledBack);
}

// The level's goals are watched by the client counters, which keep each goal's latest text; the item panel's
// use button spends the selected item and its action shows it.
TEST_F(HudTest, TheGoalsLatestTextsReachTheClientCountersAndTheItemPanelUsesOrShowsTheSelectedItem)
{
    BattleHud* hud = NewHud();
    auto* goals = Tarvik::New<Tarvik::List<TypedHandler*>>();
    // Two goals with targets of 5 and 3 and a count of 0, so their texts start as what is left:
    // "5" and "3". After b reaches 2 its text is "1", and after a reaches 4 so is a's. The index
    // in the counters is the goal's place in this list.
    auto* a = Tarvik::New<CountedGoal>(5);
    auto* b = Tarvik::New<CountedGoal>(3);
    goals->Add(a);
    goals->Add(b);
    hud->BuildGoals(goals);
    ClientCounters* counters = ClientState::get_Instance()->get_Counters();
    // Gives "none" both for an index that is not held and for a null text, so a missing goal shows
    // up as a plain difference in the comparison.
    auto latest = [&](int32_t index)
    {
        Tarvik::String* text = nullptr;
        return counters->get_latestByIndex()->TryGetValue(index, text) && text != nullptr ? text->ToUtf8()
                                                                                          : std::string("none");
    };
    EXPECT_EQ("5", latest(0));
    EXPECT_EQ("3", latest(1));
    b->Set(2);
    EXPECT_EQ("5", latest(0));
    EXPECT_EQ("1", latest(1));
    a->Set(4);
    EXPECT_EQ("1", latest(0));

    // The item panel: a use spends one copy of the selected booster, an action publishes it as shown.
    auto* catalog = Hold(Tarvik::New<ItemCatalog>(m_Registry, m_Bus, m_Profile));
    catalog->set_Definitions(Tarvik::New<Tarvik::List<ItemDefinition*>>());
    hud->itemCatalog = catalog;
    // The arguments are kind, count and level: two copies of kind 3 at level 1. GetItemCount below
    // takes kind and level only, so the two calls are easily confused.
    m_Profile->AddItems(3, 2, 1);
    std::vector<int32_t> kinds;
    auto* heard =
        Hold(Tarvik::Action<ItemSignal*>::FromLambda([&kinds](ItemSignal* s) { kinds.push_back(s->get_Kind()); }));
    m_Bus->Subscribe<ItemSignal>(heard);
    auto* booster = Tarvik::New<GameItem>(3, 1, 2);
    // The item and the panel flag are set directly instead of through a selected record, since the
    // subscriber below notes every item record and should hear only those the HUD raises.
    hud->selectedItem = booster;
    hud->animator->SetBool(Tarvik::String::New(BattleHud::kItemPanelParameter), true);
    Click(hud->optionalButton);
    EXPECT_EQ(1, m_Profile->GetItemCount(3, 1)) << "one copy spent";
    EXPECT_FALSE(AnimatorBool(hud->animator, BattleHud::kItemPanelParameter));
    hud->animator->SetBool(Tarvik::String::New(BattleHud::kItemPanelParameter), true);
    // Showing the item closes the panel just as using it does but spends nothing, so the count
    // stays at the 1 left by the use.
    hud->OnItemAction();
    EXPECT_EQ(1, m_Profile->GetItemCount(3, 1));
    EXPECT_FALSE(AnimatorBool(hud->animator, BattleHud::kItemPanelParameter));
    EXPECT_EQ((std::vector<int32_t>{ItemSignal::kUsed, ItemSignal::kShown}), kinds);
    m_Bus->Unsubscribe<ItemSignal>(heard);
}

// ---- the result window ----

using ResultWindowTest = BattleWindowTest;

TEST_F(ResultWindowTest, StarsLightOneByOneWithASoundEachAndTheScoreCountsUpToItsValue)
{
    struct Case
    {
        int32_t levelId;
        int32_t stars;
        int toggles;
        std::vector<std::string> sounds;
        bool numbered; // title and second button shown
    };
    // The cases vary the level, the number of stars and the number of toggles separately. Level 0
    // is the one without a title and a second button, and five toggles with three stars show that
    // the stars above the result stay dark.
    const Case cases[] = {
        {1, 0, 3, {}, true},
        {2, 3, 5, {"star_1", "star_2", "star_3"}, true},
        {0, 2, 3, {"star_1", "star_2"}, false},
    };
    const Pixel yellow = PixelOf(255, 220, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stars);
        LevelCompleteWindow* window = NewResultWindow(c.toggles);
        (*window->stars)[0]->SetOn(true);
        Wake(window);
        // The ResultsShown event marks the end of the whole routine. It ends the count-up loop
        // below and must come exactly once for a show.
        int shownEvents = 0;
        window->add_ResultsShown(Tarvik::Action<>::FromLambda([&shownEvents] { ++shownEvents; }));

        auto* result = Tarvik::New<LevelResult>();
        result->LevelId = c.levelId;
        result->Score = 7;
        result->Coins = 150;
        result->Stars = c.stars;
        result->Number = 9;
        result->Title = Tarvik::Box(c.levelId);
        // Cleared after the window was built and woken, so that only what the show itself plays
        // and reports is compared.
        Sounds().clear();
        RecordingBackend::Lines().clear();
        window->Show(result);
        EXPECT_EQ("0", TextOf(window->scoreText));
        // Star 0 was switched on by hand before the window woke, as though left over from an
        // earlier result.
        EXPECT_FALSE((*window->stars)[0]->on) << "every star starts off";
        EXPECT_EQ(c.numbered, window->titleText->get_gameObject()->get_activeSelf());
        EXPECT_EQ(c.numbered, window->secondButton->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(window->bigNumberObject->get_activeSelf()) << "number 9 is above 7";
        if (c.numbered)
        {
            EXPECT_EQ("Level " + std::to_string(c.levelId) + " done", TextOf(window->titleText));
        }
        EXPECT_EQ(1u, Reports(events::kLevelResult).size());

        // Nothing lights before 1.23 s; then a star every 0.25 s.
        Wait(1230);
        EXPECT_EQ(0, CountColour(DrawFrame(), yellow));
        // The wait covers one interval for each toggle and not just for each star, so every star
        // that could light has had its turn before the dark ones are checked.
        Wait(250 * c.toggles);
        std::vector<std::string> stars;
        // Other sounds may be played during the show, so only those named star_ are compared, in
        // the order in which they came.
        for (const std::string& s : Sounds())
            if (s.rfind("star_", 0) == 0)
                stars.push_back(s);
        EXPECT_EQ(c.sounds, stars);
        for (int i = 0; i < c.toggles; ++i)
            EXPECT_EQ(i < c.stars, (*window->stars)[i]->on) << i;
        // With two stars this is 3200 pixels. Checking the picture as well as the flags makes sure
        // that each toggle really changed its sprite.
        EXPECT_EQ(40 * 40 * c.stars, CountColour(DrawFrame(), yellow)) << "lit stars on screen";

        // The count-up: 75 steps of 10 ms, through every value to the score itself.
        std::vector<std::string> scores;
        for (int step = 0; step < 80 && shownEvents == 0; ++step)
        {
            Wait(10);
            const std::string score = TextOf(window->scoreText);
            // A step that leaves the text unchanged adds nothing, so 75 steps for a score of 7
            // shrink to the list of distinct values, "0" to "7". A skipped value or a count going
            // back would show in that list.
            if (scores.empty() || scores.back() != score)
                scores.push_back(score);
        }
        EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}), scores);
        EXPECT_EQ("150", TextOf(window->coinsText));
        EXPECT_EQ(1, shownEvents);
        // Hides this case's window, whose yellow stars would otherwise be counted in the next
        // case's frame.
        window->get_gameObject()->SetActive(false);
    }
}

// Two unit bars, 200 x 20 and filled from the left: unit 1 (yellow) at level 1 with 7 of the 10 experience it
// needs, 5 of them gained in the battle; unit 2 (cyan) maxed at level 2. The value table gives unit 2 a factor of
// 1.5. The bars open at the experience before the battle and count up with the score to the experience now; the
// maxed bar is full at once, with the full (magenta) sprite and the max label.
TEST_F(ResultWindowTest, TheUnitBarsCountUpFromTheExperienceBeforeTheBattleAndBadgeTheUnitsWithAFactorOtherThanOne)
{
    // One row for each level, holding the experience it needs: 10 at level 1 and 20 at level 2.
    // The Entries are empty, so the default entry counts for both units.
    Tarvik::File::WriteAllText(GameContent::get_Path(),
                               Tarvik::String::New(R"({"LevelTable": {"Rows": [)"
                                                   R"({"DefaultEntry": {"Id": 0, "Required": 10}, "Entries": []},)"
                                                   R"({"DefaultEntry": {"Id": 0, "Required": 20}, "Entries": []}]}})"));
    GameServices::s_Profile = m_Profile;
    LevelCompleteWindow* window = NewResultWindow(3);
    window->factorSource = Hold(ZorvaEngine::ScriptableObject::CreateInstance<ValueTable>());
    window->factorSource->Factors->Add(Tarvik::New<ValueTableEntry>(1, 1.0f));
    window->factorSource->Factors->Add(Tarvik::New<ValueTableEntry>(2, 1.5f));
    ZorvaEngine::Sprite* full = NewSprite(TextureOf(4, 4, [](int, int) { return ColorRGBA32(255, 0, 255, 255); }));
    // The bars sit at heights -60 and -100, 20 high, so they overlap neither each other nor the
    // stars at 60.
    AddUnitBar(window, 1, ColorRGBA32(255, 220, 0, 255), full, -60);
    AddUnitBar(window, 2, ColorRGBA32(0, 230, 230, 255), full, -100);
    Wake(window);
    Frame(0.1);
    int shownEvents = 0;
    window->add_ResultsShown(Tarvik::Action<>::FromLambda([&shownEvents] { ++shownEvents; }));

    auto* result = Tarvik::New<LevelResult>();
    result->LevelId = 3;
    result->Score = 40;
    result->Stars = 0; // the lit stars are of bar 1's yellow
    result->Title = Tarvik::Box(3);
    // Unit 1 is at level 1 with 7.9 experience. The bar works in whole numbers: 7.9 is cut to 7,
    // the 5 gained are taken off, and it opens at 2 of 10, a fill of 0.2.
    result->UnitProgress->Set(1, Tarvik::New<UnitProgressEntry>(1, 7.9f, false));
    result->UnitProgress->Set(2, Tarvik::New<UnitProgressEntry>(2, 3.0f, true));
    result->GainedExperience->Set(1, 5);
    Tarvik::Dictionary<int32_t, int32_t>* gained = ClientState::get_Instance()->get_Counters()->get_GainedExperience();
    // An entry for a unit that has no bar here. It has to go when the window takes over the gains
    // of the shown battle, which leaves just the entries of the two bars.
    gained->Set(4, 9); // the last battle's
    window->Show(result);
    EXPECT_EQ(2, gained->Count()) << "the client state's gains are the shown battle's, for every bar";
    EXPECT_EQ(5, (*gained)[1]);
    EXPECT_EQ(0, (*gained)[2]) << "a unit without gain has its entry, 0";
    const Pixel yellow = PixelOf(255, 220, 0), cyan = PixelOf(0, 230, 230), magenta = PixelOf(255, 0, 255),
                green = PixelOf(40, 200, 60);
    std::vector<uint8_t> frame = DrawFrame();
    // The allowed difference of 30 pixels is one and a half columns of the 20 high bar, room for
    // the edge of the fill to fall within a pixel.
    EXPECT_NEAR(0.2 * 200 * 20, CountColour(frame, yellow), 20 * 1.5)
        << "unit 1 opens at 2 of 10 (7, truncated, less 5)";
    EXPECT_EQ(0, CountColour(frame, cyan)) << "the maxed bar shows no partial fill";
    EXPECT_NEAR(200 * 20, CountColour(frame, magenta), 20 * 1.5) << "unit 2 full at once";
    EXPECT_EQ(10 * 10, CountColour(frame, green)) << "only unit 2's badge: its factor is 1.5";
    EXPECT_EQ("Lv 1", TextOf((*window->unitBars)[0]->label));
    EXPECT_EQ("MAX", TextOf((*window->unitBars)[1]->label));

    // Runs in steps of 10 ms until the window reports its results, for at most 4 s. The limit
    // keeps a routine that never ends from hanging the test.
    for (int step = 0; step < 400 && shownEvents == 0; ++step)
        Wait(10);
    ASSERT_EQ(1, shownEvents);
    frame = DrawFrame();
    EXPECT_NEAR(0.7 * 200 * 20, CountColour(frame, yellow), 20 * 1.5) << "counted up to 7 of 10";
    EXPECT_NEAR(200 * 20, CountColour(frame, magenta), 20 * 1.5);

    // A unit the result has no progress of stops the show routine before the count-up.
    result->UnitProgress->Remove(2);
    shownEvents = 0;
    window->Show(result);
    for (int step = 0; step < 400; step += 10)
        Wait(10);
    EXPECT_EQ(0, shownEvents);
    window->get_gameObject()->SetActive(false);
    // The profile set above is a static of the game's services and would otherwise still be there
    // for the next test.
    GameServices::Reset();
    ZorvaEngine::Object::DestroyImmediate(window->factorSource);
    // The content file is removed so that a later test finds no level table it did not write
    // itself.
    Tarvik::File::Delete(GameContent::get_Path());
}

TEST_F(ResultWindowTest, TheButtonsRunTheOpenersActionsAndClose)
{
    LevelCompleteWindow* window = NewResultWindow(3);
    Wake(window);
    std::vector<std::string> ran;
    window->firstAction = Tarvik::Action<>::FromLambda([&ran] { ran.push_back("next"); });
    window->secondAction = Tarvik::Action<>::FromLambda([&ran] { ran.push_back("retry"); });
    for (Button* button : {window->firstButton, window->secondButton})
    {
        // The window is shown anew for each button, because a click also closes it. The listeners
        // are attached by the show and removed by the hide.
        window->Show(Tarvik::New<LevelResult>());
        EXPECT_TRUE(window->get_IsShown());
        Click(button);
        EXPECT_FALSE(window->get_IsShown());
    }
    EXPECT_EQ((std::vector<std::string>{"next", "retry"}), ran);
    // A click on the closed window must leave the two entries as they are.
    Click(window->firstButton);
    EXPECT_EQ(2u, ran.size()) << "no listener after the hide";
}

// ---- the two offers ----

// Window 13 tells the tutorial quests of its own action, opening window 35, and of no other button.
TEST_F(BattleWindowTest, ThePauseWindowsQuestActionIsItsOpeningOfWindow35)
{
    auto* pause = NewWindow<PauseWindow>("Pause");
    // Goes over the addresses of the window's fields, so that the loop can assign them and not
    // just read them.
    for (Button** button : {&pause->actionButton1, &pause->actionButton2, &pause->closeButton, &pause->actionButton4,
                            &pause->restartButton})
        *button = NewButton("Action", pause->root);
    pause->soundToggle = Child("Sound", pause->root)->AddComponent<ZorvaEngine::UI::Toggle>();
    pause->musicToggle = Child("Music", pause->root)->AddComponent<ZorvaEngine::UI::Toggle>();
    Wake(pause);
    // The stage listens to the pause window for one particular action. It is begun before the
    // first show, so the clicks on the other buttons happen while it is already listening.
    auto* stage = Tarvik::New<Game::ScreenActionStage>(12, pause, nullptr);
    stage->Begin();
    for (Button* other : {pause->actionButton1, pause->closeButton})
    {
        m_Registry->Show(WindowIds::kPauseWindow, Tarvik::New<SettingsArgs>());
        Click(other);
        EXPECT_FALSE(stage->get_IsCompleted());
        // Not every button closes the window, so it is hidden only if the click left it open. The
        // next round then starts from a closed window.
        if (pause->get_IsShown())
            pause->Hide();
    }
    m_Registry->Show(WindowIds::kPauseWindow, Tarvik::New<SettingsArgs>());
    Click(pause->actionButton4);
    EXPECT_TRUE(stage->get_IsCompleted());
    EXPECT_FALSE(pause->get_IsShown());
}

class OfferTest : public BattleWindowTest
{
protected:
    ContinueOfferWindow* NewContinueOffer(RewardedAdService* ads)
    {
        auto* window = NewWindow<ContinueOfferWindow>("Continue");
        window->adPanel = Child("AdPanel", window->root);
        window->noAdPanel = Child("NoAdPanel", window->root);
        // The window has two sets of price label and coin button, A on the panel with the video
        // and B on the one without. Both buy at the same price, and the window shows the panel
        // that fits the video's availability.
        window->priceLabelA = NewCoinLabel(window->adPanel);
        window->coinButtonA = NewButton("CoinsA", window->adPanel);
        window->priceLabelB = NewCoinLabel(window->noAdPanel);
        window->coinButtonB = NewButton("CoinsB", window->noAdPanel);
        window->declineButton = NewButton("Decline", window->root);
        window->adButton = NewButton("Ad", window->adPanel);
        window->adBonusText = NewText("Bonus", window->adPanel);
        window->profile = m_Profile;
        window->ads = ads;
        Wake(window);
        return window;
    }
    CoinOfferPopup* NewCoinOffer(RewardedAdService* ads)
    {
        auto* popup = NewWindow<CoinOfferPopup>("CoinOffer");
        popup->priceLabel = NewCoinLabel(popup->root);
        popup->buyButton = NewButton("Buy", popup->root);
        popup->closeButton = NewButton("Close", popup->root);
        popup->videoButton = NewButton("Video", popup->root);
        popup->profile = m_Profile;
        popup->adService = ads;
        Wake(popup);
        return popup;
    }
    // The coin shop: a headless window under 25 that only keeps its shown state.
    PopupView* NewCoinShop()
    {
        // Made and registered anew for each use, which replaces the shop under that id. OfferTest
        // reads m_CoinShop to see whether a window sent the player there.
        auto* shop = Tarvik::New<PopupView>();
        shop->set_Id(OfferRules::kCoinShop);
        m_Registry->Register(OfferRules::kCoinShop, shop);
        m_CoinShop = shop;
        return shop;
    }
    // Plays the ad network's part and reports how a video ended, without any button being clicked.
    // Both the callbacks and the continuations they post have run when it returns, so a test can
    // look at the window at once.
    void Video(bool rewarded)
    {
        if (rewarded)
            Ads::ReportReward(Tarvik::String::New("DefaultRewardedVideo"));
        else
            Ads::ReportShowFailed(Tarvik::String::New("no fill"));
        Ads::WaitForCallbacks();
        Drain();
    }

    PopupView* m_CoinShop = nullptr;
};

TEST_F(OfferTest, TheContinueOfferSpendsAnEqualBalanceAndReportsTheCoinBonusOrOpensTheShop)
{
    RewardedAdService* ads = NewAds(true, 3);
    ContinueOfferWindow* window = NewContinueOffer(ads);
    std::vector<int32_t> continued;
    int declined = 0;
    window->add_Continued(Tarvik::Action<int32_t>::FromLambda([&continued](int32_t n) { continued.push_back(n); }));
    window->add_Declined(Tarvik::Action<>::FromLambda([&declined] { ++declined; }));

    struct Case
    {
        const char* what;
        int32_t coins;
        int32_t price;
        bool continues;
        int32_t coinsAfter;
    };
    // The border lies at an equal balance: 40 coins pay a price of 40 and leave 0, and 39 do not
    // and stay 39. The third case shows that only the price is taken, 100 less 40 leaving 60.
    const Case cases[] = {
        {"a balance equal to the price buys", 40, 40, true, 0},
        {"one coin short opens the shop", 39, 40, false, 39},
        {"more than enough", 100, 40, true, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewCoinShop();
        m_Profile->Data->Coins = c.coins;
        continued.clear();
        RecordingBackend::Lines().clear();
        window->Show(Tarvik::New<ContinueOfferArgs>(17, c.price, 0));
        EXPECT_EQ("+3", TextOf(window->adBonusText));
        // The video is on offer here, so the window shows panel A, yet the click goes to B: clicks
        // are raised in code and reach a button on a hidden panel too.
        Click(window->coinButtonB);
        EXPECT_EQ(c.coinsAfter, m_Profile->get_Coins());
        EXPECT_EQ(c.continues, !window->get_IsShown());
        EXPECT_EQ(!c.continues, m_CoinShop->get_IsShown()) << "the coin shop over the offer";
        if (c.continues)
        {
            EXPECT_EQ(std::vector<int32_t>{ContinueOfferWindow::kCoinBonus}, continued);
            const auto reports = Reports(events::kContinueResult);
            ASSERT_EQ(1u, reports.size());
            // Coins give the window's fixed bonus of 5. The 3 set on the ad service belongs to the
            // video alone, and the label above shows it as "+3".
            EXPECT_NE(std::string::npos, reports[0].find("bonus=5"));
            EXPECT_NE(std::string::npos, reports[0].find("ad_offered=True"));
        }
        else
        {
            EXPECT_TRUE(continued.empty());
            EXPECT_TRUE(Reports(events::kContinueResult).empty());
            // When the coins do not suffice the offer stays open under the shop, so that the
            // player can come back to it. The test has to close it before the next case.
            window->Hide();
        }
        m_CoinShop->Hide();
    }
    EXPECT_EQ(0, declined);
}

TEST_F(OfferTest, TheAdPanelFollowsTheServiceUnlessBlockedAndAVideoContinuesWithTheContentsBonus)
{
    RewardedAdService* ads = NewAds(true, 3);
    ContinueOfferWindow* window = NewContinueOffer(ads);
    std::vector<std::string> heard;
    window->add_Continued(Tarvik::Action<int32_t>::FromLambda([&heard](int32_t n)
                                                              { heard.push_back("continued " + std::to_string(n)); }));
    window->add_Declined(Tarvik::Action<>::FromLambda(
        [&heard, window] { heard.push_back(window->get_IsShown() ? "declined while shown" : "declined hidden"); }));

    // Blocked: the ad panel hides and the service is not asked (no offer check counted).
    const int32_t checks = ads->GetState()->offerChecks;
    // The last argument of the offer decides about the video: 2 blocks it even though the service
    // has one, and 0 leaves the choice to the service.
    window->Show(Tarvik::New<ContinueOfferArgs>(5, 40, 2));
    EXPECT_FALSE(window->adPanel->get_activeSelf());
    EXPECT_TRUE(window->noAdPanel->get_activeSelf());
    EXPECT_EQ(checks, ads->GetState()->offerChecks);
    // Declined by the background: the event before the hide, and no report.
    Click(Tarvik::Cast<Button>(window->background));
    // The handler notes whether the window was still open, so the text itself proves the order:
    // listeners to Declined run first, and the hide follows.
    EXPECT_EQ(std::vector<std::string>{"declined while shown"}, heard);
    EXPECT_FALSE(window->get_IsShown());
    EXPECT_TRUE(RecordingBackend::Lines().empty());

    // Offered: a failed video is reported and keeps the offer; a rewarded one continues with 3 and the
    // coins untouched.
    heard.clear();
    m_Profile->Data->Coins = 100;
    window->Show(Tarvik::New<ContinueOfferArgs>(5, 40, 0));
    EXPECT_TRUE(window->adPanel->get_activeSelf());
    // Without a reward name and with an error, the next video fails to show. The failure is
    // reported as missed and counts as a watch, hence watch_count=1, but it neither continues the
    // game nor closes the offer.
    Ads::SetShowOutcome(nullptr, Tarvik::String::New("no fill"));
    Click(window->adButton);
    Ads::WaitForCallbacks();
    Drain();
    EXPECT_TRUE(window->get_IsShown());
    EXPECT_EQ(1u, Reports(events::kAdMissed).size());
    EXPECT_NE(std::string::npos, Reports(events::kAdMissed)[0].find("offer=5 watch_count=1"));
    // The reward arrives while the offer is still open after the failure and continues with the
    // service's bonus of 3. The coins, though enough for the price of 40, are not touched.
    Video(true);
    EXPECT_EQ(std::vector<std::string>{"continued 3"}, heard);
    EXPECT_EQ(100, m_Profile->get_Coins());
    ASSERT_EQ(1u, Reports(events::kContinueResult).size());
    EXPECT_NE(std::string::npos, Reports(events::kContinueResult)[0].find("bonus=3"));

    // Hidden, a later video reaches nothing.
    Video(true);
    EXPECT_EQ(1u, heard.size());
    // Not a continue offer: a cast error.
    EXPECT_ANY_THROW(window->Show(Tarvik::New<OfferRecord>()));
}

TEST_F(OfferTest, TheCoinOfferIsBoughtOrEarnedOnceByAVideoAndClosingDeclinesIt)
{
    RewardedAdService* ads = NewAds(true, 3);
    CoinOfferPopup* popup = NewCoinOffer(ads);
    int accepted = 0;
    std::vector<bool> declinedShown;
    popup->add_Accepted(Tarvik::Action<>::FromLambda([&accepted] { ++accepted; }));
    popup->add_Declined(
        Tarvik::Action<>::FromLambda([&declinedShown, popup] { declinedShown.push_back(popup->get_IsShown()); }));
    // Price 30 and amount 3 come back in the purchase report checked below. With noVideo set the
    // popup must not offer a video.
    auto offer = [](int32_t price, bool noVideo)
    {
        auto* record = Tarvik::New<OfferRecord>();
        record->Price = price;
        record->Amount = 3;
        record->Key = 8;
        record->NoVideo = noVideo;
        return record;
    };

    // noVideo hides the video button whatever the service says.
    popup->Show(offer(30, true));
    EXPECT_FALSE(popup->videoButton->get_gameObject()->get_activeSelf());
    popup->Hide();

    // A rewarded video: accepted once, the balance unchanged.
    m_Profile->Data->Coins = 10;
    popup->Show(offer(30, false));
    EXPECT_TRUE(popup->videoButton->get_gameObject()->get_activeSelf());
    Video(false);
    EXPECT_EQ(0, accepted) << "an unrewarded video: no event";
    EXPECT_TRUE(popup->get_IsShown());
    Video(true);
    EXPECT_EQ(1, accepted);
    EXPECT_EQ(10, m_Profile->get_Coins());
    EXPECT_FALSE(popup->get_IsShown());
    // The popup stops listening to the service when it hides. If it did not, a video watched for
    // another offer would accept this one a second time.
    Video(true);
    EXPECT_EQ(1, accepted) << "a hidden popup hears no video";
    ASSERT_EQ(1u, Reports(events::kOfferPurchased).size());
    EXPECT_NE(std::string::npos, Reports(events::kOfferPurchased)[0].find("price=30 amount=3"));

    // An equal balance buys; too few coins open the shop and keep the popup.
    NewCoinShop();
    m_Profile->Data->Coins = 30;
    popup->Show(offer(30, false));
    Click(popup->buyButton);
    EXPECT_EQ(2, accepted);
    EXPECT_EQ(0, m_Profile->get_Coins());
    // The first purchase used up all 30 coins, so the same offer now finds a balance of 0.
    popup->Show(offer(30, false));
    Click(popup->buyButton);
    EXPECT_EQ(2, accepted);
    EXPECT_TRUE(popup->get_IsShown());
    EXPECT_TRUE(m_CoinShop->get_IsShown());

    // Closed by the background: declined before the hide.
    Click(Tarvik::Cast<Button>(popup->background));
    // The single entry is true: Declined was raised once and while the popup was still open.
    EXPECT_EQ(std::vector<bool>{true}, declinedShown);
    EXPECT_FALSE(popup->get_IsShown());
    EXPECT_EQ(2, accepted);
}

// ---- rewards ----

class RewardTest : public BattleWindowTest
{
protected:
    // Three pooled reward views (copies of a prefab need its script asset, which these components lack).
    void FillPool(RewardListView* list)
    {
        for (int i = 0; i < 3; ++i)
        {
            ZorvaEngine::GameObject* go = Child("RewardView", CanvasObject());
            auto* view = go->AddComponent<RewardView>();
            view->amountText = go->AddComponent<Zorva::Text::RGX_TextBase>();
            // Views start out inactive, as a free view in the pool is one that does not show.
            go->SetActive(false);
            list->pool->Add(view);
        }
    }
    // Coin rewards; the resources hold no reward sprites, so their icons are none.
    Tarvik::List<ProfileReward*>* Rewards(std::initializer_list<int32_t> amounts)
    {
        // One provider serves every reward of a test. It is made on first use, since not all tests
        // of this fixture need rewards.
        if (m_Sprites == nullptr)
            m_Sprites = Hold(Tarvik::New<RewardSpriteProvider>());
        auto* list = Tarvik::New<Tarvik::List<ProfileReward*>>();
        for (int32_t amount : amounts)
        {
            auto* reward = Tarvik::New<CoinsReward>(amount);
            reward->spriteProvider = m_Sprites;
            list->Add(reward);
        }
        return list;
    }
    RewardSpriteProvider* m_Sprites = nullptr;
    // The shown views' amounts, in pool order.
    static std::vector<std::string> Shown(RewardListView* list)
    {
        std::vector<std::string> shown;
        for (RewardView* view : *list->pool)
            if (view->get_gameObject()->get_activeSelf())
                shown.push_back(TextOf(view->amountText) + (view->highlighted ? "*" : ""));
        return shown;
    }
};

TEST_F(RewardTest, TheLevelPopupShowsItsStarsAndOnlyTheShownLevelsRewards)
{
    auto* popup = NewWindow<LevelStartPopup>("LevelStart");
    popup->stars = NewStars(popup->root, 5);
    popup->playButton = NewButton("Play", popup->root);
    popup->closeButton = NewButton("Close", popup->root);
    popup->titleText = NewText("Title", popup->root);
    popup->costLabel = NewEnergyLabel(popup->root);
    popup->rewardParent = Child("Rewards", popup->root)->get_transform();
    FillPool(popup->rewardList);
    std::vector<int32_t> loaded;
    // Stands in for the level's reward table and notes each call. That is how the test can tell a
    // list loaded again from one kept from the last show.
    popup->rewardList->levelLoader = RewardListView::RewardsOfLevel::FromLambda(
        [&loaded, this](int32_t id)
        {
            loaded.push_back(id);
            return id == 2 ? Rewards({}) : Rewards({5, 2, 7});
        });
    Wake(popup);
    std::vector<LevelStartRequest*> asked;
    popup->PlayRequested =
        Tarvik::Action<LevelStartRequest*>::FromLambda([&asked](LevelStartRequest* r) { asked.push_back(r); });

    struct Case
    {
        int32_t level;
        int32_t stars;
        std::vector<std::string> rewards;
        std::vector<int32_t> loads; // every load so far
    };
    // Going from level 1 to 2 leaves no rewards, and going on to 3 brings back the same three
    // amounts. The list therefore has to hide used views and take them up again, with a pool of
    // three throughout.
    const Case cases[] = {
        {1, 3, {"5", "2", "7"}, {1}},
        {1, 0, {"5", "2", "7"}, {1}}, // the same level: loaded once
        {2, 1, {}, {1, 2}},           // no rewards: none of the earlier level's stay
        {3, 3, {"5", "2", "7"}, {1, 2, 3}},
    };
    const Pixel yellow = PixelOf(255, 220, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        auto* args = Tarvik::New<LevelStartArgs>();
        args->levelId = c.level;
        args->chapter = 0;
        args->value = 5;
        args->stars = c.stars;
        args->name = Tarvik::Box(c.level);
        popup->Show(args);
        EXPECT_EQ("Level " + std::to_string(c.level), TextOf(popup->titleText));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(i < c.stars, (*popup->stars)[i]->on) << i;
        EXPECT_EQ(40 * 40 * c.stars, CountColour(DrawFrame(), yellow));
        EXPECT_EQ(c.rewards, Shown(popup->rewardList));
        EXPECT_EQ(c.loads, loaded);
        // Includes views that do not show, since every view of the pool is moved under the popup's
        // reward parent. It holds for level 2 as well, because the views were moved at the first
        // show.
        for (RewardView* view : *popup->rewardList->pool)
            EXPECT_EQ(popup->rewardParent, view->get_transform()->get_parent());
    }
    Click(popup->playButton);
    // The request is built from the last arguments shown, those of level 3 with the value 5.
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(3, asked[0]->levelId);
    EXPECT_EQ(5, asked[0]->value);
    Click(Tarvik::Cast<Button>(popup->background));
    EXPECT_FALSE(popup->get_IsShown());
    EXPECT_EQ(3, popup->rewardList->pool->Count()) << "views are only hidden, never destroyed";
}

// The popup's two portraits, colours 4 (red) and 5 (blue), side by side; each has a green badge in its corner.
// The value table gives colour 5 a factor of 1.5 and colour 4 one of 1. A level shows the portrait of the colour
// that opens there, with its badge when its factor is not 1; every other portrait, badge and all, is hidden.
TEST_F(RewardTest, TheLevelPopupShowsThePortraitsOfTheColoursTheLevelOpensWithTheirBadgesByTheirFactor)
{
    auto* popup = NewWindow<LevelStartPopup>("LevelStart");
    popup->stars = NewStars(popup->root, 3);
    popup->playButton = NewButton("Play", popup->root);
    popup->closeButton = NewButton("Close", popup->root);
    popup->titleText = NewText("Title", popup->root);
    popup->costLabel = NewEnergyLabel(popup->root);
    popup->rewardParent = Child("Rewards", popup->root)->get_transform();
    popup->valueTable = Hold(ZorvaEngine::ScriptableObject::CreateInstance<ValueTable>());
    popup->valueTable->Factors->Add(Tarvik::New<ValueTableEntry>(4, 1.0f));
    popup->valueTable->Factors->Add(Tarvik::New<ValueTableEntry>(5, 1.5f));
    popup->portraits = Tarvik::New<Tarvik::List<CharacterSkinView*>>();
    const ColorRGBA32 colours[2] = {ColorRGBA32(220, 30, 30, 255), ColorRGBA32(30, 60, 220, 255)};
    for (int i = 0; i < 2; ++i)
    {
        // The portraits are centred at -60 and 60 and are 40 wide, so neither covers the other.
        ZorvaEngine::UI::Image* face = NewImage("Portrait", popup->root, Vector2(40, 40), Vector2(-60 + 120 * i, -80));
        face->set_sprite(NewSprite(TextureOf(4, 4, [&colours, i](int, int) { return colours[i]; })));
        // At (15, 15) the badge fills the square from 10 to 20 of a portrait reaching from -20 to
        // 20, exactly its upper right corner. It takes 100 of the portrait's 1600 pixels, which is
        // why 1500 blue ones are expected.
        ZorvaEngine::UI::Image* badge = NewImage("Badge", face->get_gameObject(), Vector2(10, 10), Vector2(15, 15));
        badge->set_sprite(NewSprite(TextureOf(4, 4, [](int, int) { return ColorRGBA32(40, 200, 60, 255); })));
        auto* portrait = face->get_gameObject()->AddComponent<CharacterSkinView>();
        portrait->skin = 4 + i;
        portrait->extraObject = badge->get_gameObject();
        popup->portraits->Add(portrait);
    }
    Wake(popup);
    const Pixel red = PixelOf(220, 30, 30), blue = PixelOf(30, 60, 220), green = PixelOf(40, 200, 60);
    struct Case
    {
        int32_t levelId;
        int reds, blues, greens;
    };
    // The level after the one that opens colour 5 is included to show that a portrait belongs to
    // its opening level alone, not to every level from there on.
    const Case cases[] = {
        {UnitColors::kFifthColourLevel, 0, 40 * 40 - 10 * 10, 10 * 10}, // colour 5, its factor 1.5: the badge
        {UnitColors::kFourthColourLevel, 40 * 40, 0, 0},                // colour 4, factor 1: no badge
        {1, 0, 0, 0},                                                   // opens nothing
        {UnitColors::kFifthColourLevel + 1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.levelId);
        auto* args = Tarvik::New<LevelStartArgs>();
        args->levelId = c.levelId;
        args->name = Tarvik::Box(c.levelId);
        popup->Show(args);
        const std::vector<uint8_t> frame = DrawFrame();
        EXPECT_EQ(c.reds, CountColour(frame, red));
        EXPECT_EQ(c.blues, CountColour(frame, blue));
        EXPECT_EQ(c.greens, CountColour(frame, green));
        popup->Hide();
    }

    // A portrait whose colour the table does not hold fails the show, as any unknown key of the table does.
    (*popup->portraits)[0]->skin = 6;
    // Level 1 opens no colour, and still the show fails: the factor is looked up for every
    // portrait in the list and not only for one about to show. Each portrait's colour therefore
    // needs an entry in the table.
    auto* args = Tarvik::New<LevelStartArgs>();
    args->levelId = 1;
    EXPECT_THROW(popup->Show(args), Tarvik::ThrownException);
    // The table is an asset: it outlives the popup unless destroyed.
    ZorvaEngine::Object::DestroyImmediate(popup->valueTable);
}

TEST_F(RewardTest, TheValueTablesKindOneGivesTheKeysFirstValueAndAnyOtherKindOrAnUnknownKeyRaises)
{
    auto* table = Hold(ZorvaEngine::ScriptableObject::CreateInstance<ValueTable>());
    // Key 3 is entered twice, with 1.25 first and 9 last, so that the result shows which entry
    // counts. Key 7 lies between them to show that the search does not stop at the first row.
    table->Factors->Add(Tarvik::New<ValueTableEntry>(3, 1.25f));
    table->Factors->Add(Tarvik::New<ValueTableEntry>(7, 0.5f));
    table->Factors->Add(Tarvik::New<ValueTableEntry>(3, 9.0f));
    EXPECT_FLOAT_EQ(1.25f, table->GetFactor(1, 3)) << "the first entry of the key";
    EXPECT_FLOAT_EQ(0.5f, table->GetFactor(1, 7));
    // Turns the type of the raised exception into a word: "key" for an unknown key, "kind" for a
    // kind other than 1, and "none" when nothing was raised.
    const auto raises = [table](int32_t kind, int32_t key) -> std::string
    {
        try
        {
            table->GetFactor(kind, key);
        }
        catch (const Tarvik::ThrownException& e)
        {
            return e.As<Tarvik::KeyNotFoundException>()          ? "key"
                   : e.As<Tarvik::ArgumentOutOfRangeException>() ? "kind"
                                                                 : "other";
        }
        return "none";
    };
    EXPECT_EQ("kind", raises(0, 3));
    EXPECT_EQ("kind", raises(2, 3));
    EXPECT_EQ("key", raises(1, 4));
    ZorvaEngine::Object::DestroyImmediate(table);
}

// A loadout of two slots under an owner's root; the profile owns one booster, kind 1 level 1.
class LoadoutTest : public BattleWindowTest
{
protected:
    ItemSlotList* NewLoadout(ZorvaEngine::GameObject* parent)
    {
        if (m_Catalog == nullptr)
        {
            // The catalogue and the profile's booster are made once per test, even when two
            // loadouts are built, so both lists show the same items. A second AddItems would
            // double the owned copies.
            m_Catalog = Hold(Tarvik::New<ItemCatalog>(m_Registry, m_Bus, m_Profile));
            m_Catalog->set_Definitions(Tarvik::New<Tarvik::List<ItemDefinition*>>());
            // Four copies of kind 1 at level 1; as elsewhere, the count stands between the kind
            // and the level.
            m_Profile->AddItems(1, 4, 1);
        }
        ZorvaEngine::GameObject* go = Child("Loadout", parent);
        go->SetActive(false);
        auto* list = go->AddComponent<ItemSlotList>();
        list->catalog = m_Catalog;
        // Two slots for one owned booster: the first is filled and the second stays empty, so a
        // test sees both kinds of slot at once.
        for (int i = 0; i < 2; ++i)
        {
            ZorvaEngine::GameObject* slotObject = Child("Slot", go);
            auto* slot = slotObject->AddComponent<ItemSlotView>();
            slot->emptyObject = Child("Empty", slotObject);
            slot->filledObject = Child("Filled", slotObject);
            slot->button = slotObject->AddComponent<Button>();
            slot->icon = NewImage("Icon", slotObject, Vector2(10, 10));
            slot->countText = NewText("Count", slotObject);
            list->slots->Add(slot);
        }
        go->SetActive(true);
        return list;
    }
    ItemCatalog* m_Catalog = nullptr;
};

// The HUD and the level popup each enable their loadout on every show, while the list is enabled with them
// as well: a tap on a slot still chooses its item once, on every show, and none once the owner is hidden.
TEST_F(LoadoutTest, ATapOnASlotOfTheHudsOrTheLevelPopupsLoadoutChoosesTheItemOnce)
{
    BattleHud* hud = NewHud();
    hud->itemList = NewLoadout(hud->root);
    auto* popup = NewWindow<LevelStartPopup>("LevelStart");
    popup->stars = NewStars(popup->root, 3);
    popup->playButton = NewButton("Play", popup->root);
    popup->closeButton = NewButton("Close", popup->root);
    popup->titleText = NewText("Title", popup->root);
    popup->costLabel = NewEnergyLabel(popup->root);
    popup->rewardParent = Child("Rewards", popup->root)->get_transform();
    popup->itemSlots = NewLoadout(popup->root);
    Wake(popup);

    // Writes an item as kind and level, "1.1" for the owned booster, and an empty slot as "none".
    const auto name = [](GameItem* item)
    { return item == nullptr ? "none" : std::to_string(item->get_Kind()) + "." + std::to_string(item->get_Level()); };
    std::vector<std::string> chosen;
    auto* heard = Hold(Tarvik::Action<ItemSignal*>::FromLambda(
        [&chosen, &name](ItemSignal* s)
        {
            if (s->get_Kind() == ItemSignal::kSelected)
                chosen.push_back(name(s->get_Item()));
        }));
    m_Bus->Subscribe<ItemSignal>(heard);
    // What the two windows have in common for this test. The argument is a function and not a
    // value, so every show gets a fresh record.
    struct Owner
    {
        const char* what;
        WindowBase* window;
        ItemSlotList* list;
        std::function<Tarvik::Object*()> argument;
    };
    const Owner owners[] = {
        {"the HUD", hud, hud->itemList,
         []
         {
             auto* level = Tarvik::New<LevelData>();
             level->Turns = Tarvik::New<TurnLimit>();
             level->Turns->Turns = 20;
             return static_cast<Tarvik::Object*>(level);
         }},
        {"the level popup", popup, popup->itemSlots,
         []
         {
             auto* args = Tarvik::New<LevelStartArgs>();
             args->levelId = 1;
             args->value = 5;
             args->name = Tarvik::Box(1);
             return static_cast<Tarvik::Object*>(args);
         }},
    };
    for (const Owner& owner : owners)
    {
        SCOPED_TRACE(owner.what);
        // Two rounds are needed. If a show added a second listener to a slot, or a hide left the
        // old one in place, the tap of the second round would choose the item twice.
        for (int show = 0; show < 2; ++show)
        {
            owner.window->Show(owner.argument());
            EXPECT_EQ("1.1", name((*owner.list->slots)[0]->get_Item())) << "the loadout fills the first slot";
            EXPECT_EQ("none", name((*owner.list->slots)[1]->get_Item()));
            chosen.clear();
            Click((*owner.list->slots)[0]->button);
            EXPECT_EQ(std::vector<std::string>{"1.1"}, chosen) << "show " << show;
            owner.window->Hide();
            // The slot's handler is called directly here, past the button. Even if some listener
            // were still attached, the hidden slot itself must not choose anything.
            chosen.clear();
            (*owner.list->slots)[0]->OnButtonClicked();
            EXPECT_TRUE(chosen.empty()) << "hidden, show " << show;
        }
    }
    m_Bus->Unsubscribe<ItemSignal>(heard);
}

TEST_F(RewardTest, TheRewardPopupHighlightsItsRewardsAndTheBackgroundClosesWithoutAClaim)
{
    auto* popup = NewWindow<RewardPopup>("Rewards");
    popup->titleText = NewText("Title", popup->root);
    popup->energyLabel = NewEnergyLabel(popup->root);
    popup->claimButton = NewButton("Claim", popup->root);
    popup->closeButton = NewButton("Close", popup->root);
    popup->rewardParent = Child("Rewards", popup->root)->get_transform();
    FillPool(popup->rewardList);
    Wake(popup);
    std::vector<std::string> heard;
    popup->add_Claimed(Tarvik::Action<>::FromLambda([&heard] { heard.push_back("claimed"); }));
    popup->add_Closed(Tarvik::Action<>::FromLambda([&heard] { heard.push_back("closed"); }));

    auto* record = Tarvik::New<LevelResult>();
    // The title is built from the record's name, with the same text as the start popup's: "Level
    // {0}" becomes "Level Forest 3".
    record->Name = Tarvik::String::New("Forest 3");
    record->Amount = 4;
    record->Rewards = Rewards({20, 1});
    Sounds().clear();
    popup->Show(record);
    EXPECT_EQ("Level Forest 3", TextOf(popup->titleText));
    EXPECT_EQ((std::vector<std::string>{"20*", "1*"}), Shown(popup->rewardList));
    EXPECT_EQ(std::vector<std::string>{RewardPopup::kOpenSound}, Sounds());
    EXPECT_EQ(1u, Reports(events::kRewardShown).size());
    Click(popup->claimButton);
    // A claim only raises the event. Closing is left to whoever opened the popup, who may still
    // want to act on the rewards.
    EXPECT_TRUE(popup->get_IsShown()) << "the owner hides it after a claim";

    // The popup is still open at this point, so this is a second show over the first. It has to
    // hide the two views of the earlier rewards although the new list has nothing to put in their
    // place.
    record->Rewards = Rewards({});
    popup->Show(record);
    EXPECT_TRUE(Shown(popup->rewardList).empty()) << "the earlier views stay hidden";
    Click(Tarvik::Cast<Button>(popup->background));
    // Closing by the background raises Closed and adds no second "claimed".
    EXPECT_EQ((std::vector<std::string>{"claimed", "closed"}), heard);
    EXPECT_FALSE(popup->get_IsShown());
}

TEST_F(RewardTest, TheLevelRewardsWindowShowsTheBoxedLevelsRewardsSilentlyAndItsButtonRunsTheOpenersAction)
{
    auto* window = NewWindow<LevelRewardsWindow>("LevelRewards");
    // Moved to a corner, because the icons counted below stand at the centre, where the button's
    // own picture would cover them.
    window->playButton = NewButton("Play", window->root, Vector2(10, 10), Vector2(150, 100));
    window->rewardParent = Child("Rewards", window->root)->get_transform();
    // Pooled views with icons of their own colour: the views sit on one spot, the later ones on top.
    const ZorvaEngine::Color colours[] = {ZorvaEngine::Color(1, 0, 0, 1), ZorvaEngine::Color(0, 1, 0, 1),
                                          ZorvaEngine::Color(0, 0, 1, 1)};
    // The order gives the pool order: red, green, blue. As later views cover earlier ones, the
    // colour on top tells how many views show: green alone means two, red means one.
    for (const ZorvaEngine::Color& colour : colours)
    {
        ZorvaEngine::GameObject* go = Child("RewardView", CanvasObject());
        auto* view = go->AddComponent<RewardView>();
        view->amountText = go->AddComponent<Zorva::Text::RGX_TextBase>();
        view->icon = NewImage("Icon", go, Vector2(20, 20));
        view->icon->set_color(colour);
        go->SetActive(false);
        window->rewardList->pool->Add(view);
    }
    std::vector<int32_t> loaded;
    window->rewardList->levelLoader = RewardListView::RewardsOfLevel::FromLambda(
        [&loaded, this](int32_t id)
        {
            loaded.push_back(id);
            return id == 4 ? Rewards({3, 9}) : id == 6 ? Rewards({12}) : Rewards({});
        });
    Wake(window);
    Sounds().clear();

    const Pixel red = PixelOf(255, 0, 0), green = PixelOf(0, 255, 0), blue = PixelOf(0, 0, 255);
    struct Case
    {
        int32_t level;
        std::vector<std::string> shown;
        int red, green; // icon pixels; the third view is never shown here
    };
    // An icon is 20 x 20, hence 400 pixels. With two rewards the green icon hides all of the red
    // one, so red counts 0 although its view is active.
    const Case cases[] = {
        {4, {"3", "9"}, 0, 400}, // the second view covers the first
        {6, {"12"}, 400, 0},
        {5, {}, 0, 0}, // a level without rewards hides the earlier ones
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        window->Show(Tarvik::Box(c.level));
        EXPECT_TRUE(window->get_IsShown());
        EXPECT_EQ(c.shown, Shown(window->rewardList));
        const auto frame = DrawFrame();
        EXPECT_EQ(c.red, CountColour(frame, red));
        EXPECT_EQ(c.green, CountColour(frame, green));
        EXPECT_EQ(0, CountColour(frame, blue));
    }
    EXPECT_EQ((std::vector<int32_t>{4, 6, 5}), loaded);

    // Without an action the button does nothing; with one, each click runs it once, also after a second show.
    Click(window->playButton);
    EXPECT_TRUE(window->get_IsShown());
    int played = 0;
    window->onPlay = Tarvik::Action<>::FromLambda([&played] { ++played; });
    // Shown twice without a hide between. If each show simply added the click listener, the one
    // click that follows would run the action twice.
    window->Show(Tarvik::Box(int32_t(4)));
    window->Show(Tarvik::Box(int32_t(4)));
    Click(window->playButton);
    EXPECT_EQ(1, played);
    EXPECT_EQ(window->linkedObject, window->get_LinkedObject());
    window->Hide();
    EXPECT_FALSE(window->get_IsShown());
    Click(window->playButton);
    EXPECT_EQ(1, played) << "the listener goes with the hide";
    EXPECT_TRUE(Sounds().empty()) << "the window opens and closes silently";
    // The window unboxes its argument as a number. A string raises instead of being parsed, even
    // when it spells a level.
    EXPECT_THROW(window->Show(Tarvik::String::New("4")), Tarvik::ThrownException) << "the level comes boxed";
    EXPECT_EQ(0, CountColour(DrawFrame(), green));
}

// ---- the board screen presenter ----

class PresenterTest : public OfferTest
{
protected:
    void SetUp() override
    {
        OfferTest::SetUp();
        // The recorder takes a plain Object, so one delegate can be subscribed for every kind of
        // board record, and all kinds land in one list in the order they were fired.
        auto* recorder =
            Hold(Tarvik::Action<Tarvik::Object*>::FromLambda([this](Tarvik::Object* s) { m_Fired.push_back(s); }));
        m_Recorder = recorder;
        // A won level's result carries the units' upgrades of the project's profile, whose last level is the
        // upgrade table's third.
        GameServices::s_Profile = m_Profile;
        m_Economy = ZorvaEngine::ScriptableObject::CreateInstance<GlobalEconomy>();
        // Three steps, so three levels: a unit at level 3 is at the end of the table. The card
        // counts 10, 20 and 40 match the level rows that the last presenter test writes to the
        // content file.
        for (int32_t cards : {10, 20, 40})
        {
            UpgradeStep step{};
            step.Default.Cards = cards;
            step.PerUnit = Tarvik::New<Tarvik::List<UpgradeRequirement>>();
            m_Economy->UnitUpgrades->Steps->Add(step);
        }
        UnitUpgradeProgress::set_Economy(m_Economy);
    }
    void TearDown() override
    {
        // The static is cleared before the asset is destroyed, so that it does not for a moment
        // point at a dead object.
        UnitUpgradeProgress::set_Economy(nullptr);
        ZorvaEngine::Object::DestroyImmediate(m_Economy);
        GameServices::Reset();
        OfferTest::TearDown();
    }
    // Named apart from Forget because a test picks the records it wants to hear. Each one recorded
    // must be forgotten again on the same bus.
    template <class S> void Record() { m_Bus->Subscribe<S, Tarvik::Object>(m_Recorder); }
    template <class S> void Forget() { m_Bus->Unsubscribe<S>(m_Recorder); }
    // Turns the records fired since the last call into short texts and empties the list, so each
    // check covers just the step before it. An unknown type gives "?". Flags are written out:
    // "FlagPairSignal TF" has First set and Second not.
    std::vector<std::string> FiredNames()
    {
        std::vector<std::string> names;
        for (Tarvik::Object* s : m_Fired)
        {
            std::string name = "?";
            if (auto* flags = Tarvik::As<FlagPairSignal>(s))
                name = std::string("FlagPairSignal") + (flags->First ? " T" : " F") + (flags->Second ? "T" : "F");
            if (auto* grant = Tarvik::As<TurnsGrantedSignal>(s))
                name = "TurnsGrantedSignal " + std::to_string(grant->Turns) + (grant->CountsAsOffer ? " offer" : "");
            if (auto* reply = Tarvik::As<TurnOfferReplySignal>(s))
                name = std::string("Reply") + (reply->Handled ? " handled" : "") + (reply->Accepted ? " accepted" : "");
            if (auto* id = Tarvik::As<LevelIdBoardSignal>(s))
                name = "LevelIdBoardSignal " + std::to_string(id->LevelId);
            if (Tarvik::As<PlainBoardSignalA>(s) != nullptr)
                name = "PlainBoardSignalA";
            if (Tarvik::As<PlainBoardSignalB>(s) != nullptr)
                name = "PlainBoardSignalB";
            names.push_back(name);
        }
        m_Fired.clear();
        return names;
    }

    Tarvik::Action<Tarvik::Object*>* m_Recorder = nullptr;
    std::vector<Tarvik::Object*> m_Fired;
    GlobalEconomy* m_Economy = nullptr;
};

TEST_F(PresenterTest, BoardRecordsReachTheirWindowsAndWindowEventsBecomeBoardRecordsUntilDisposed)
{
    RewardedAdService* ads = NewAds(true, 3);
    BattleHud* hud = NewHud();
    ContinueOfferWindow* offer = NewContinueOffer(ads);
    CoinOfferPopup* coins = NewCoinOffer(ads);
    LevelCompleteWindow* complete = NewResultWindow(3);
    Wake(complete);
    auto* rewards = NewWindow<RewardPopup>("Rewards");
    rewards->titleText = NewText("Title", rewards->root);
    rewards->energyLabel = NewEnergyLabel(rewards->root);
    rewards->claimButton = NewButton("Claim", rewards->root);
    rewards->closeButton = NewButton("Close", rewards->root);
    rewards->rewardParent = Child("Rewards", rewards->root)->get_transform();
    Wake(rewards);
    auto* levelRewards = NewWindow<LevelRewardsWindow>("LevelRewards");
    levelRewards->playButton = NewButton("Play", levelRewards->root);
    Wake(levelRewards);

    Record<TurnsGrantedSignal>();
    Record<FlagPairSignal>();
    Record<TurnOfferReplySignal>();
    Record<PlainBoardSignalA>();
    Record<PlainBoardSignalB>();
    Record<LevelIdBoardSignal>();
    // The windows were built and woken first, because the presenter finds them through the
    // registry it is given and listens to their events.
    auto* presenter = Hold(Tarvik::New<BoardScreenPresenter>(m_Registry, m_Bus, Tarvik::New<OptionalFeature>()));
    std::vector<std::string> actions;
    presenter->OnScreenActionA = Tarvik::Action<>::FromLambda([&actions] { actions.push_back("A"); });
    presenter->OnScreenActionB = Tarvik::Action<>::FromLambda([&actions] { actions.push_back("B"); });
    presenter->OnScreenActionC = Tarvik::Action<>::FromLambda([&actions] { actions.push_back("C"); });
    auto* level = Tarvik::New<LevelData>();
    level->Turns = Tarvik::New<TurnLimit>();
    level->Turns->Turns = 12;
    // The level's id comes back in the records the windows cause, as in "LevelIdBoardSignal 1004"
    // below.
    level->get_Runtime()->LevelId = 1004;
    presenter->Start(level);
    EXPECT_TRUE(hud->get_IsShown());
    EXPECT_EQ("12", TextOf(hud->movesText));

    // The moves: after a move, and the closing bonus's count with its pulse restarted.
    auto* turns = Tarvik::New<TurnsChangedSignal>();
    turns->TurnsLeft = 11;
    m_Bus->Fire(turns);
    EXPECT_EQ("11", TextOf(hud->movesText));
    EXPECT_FALSE(hud->movesFlash->get_activeSelf());
    auto* shown = Tarvik::New<TurnsShownSignal>();
    shown->Count = 4;
    shown->Flag = true;
    m_Bus->Fire(shown);
    EXPECT_EQ("4", TextOf(hud->movesText));
    EXPECT_TRUE(hud->movesFlash->get_activeSelf());

    // The out-of-moves offer: a continuation grants the turns as an offer and lets the board go on.
    m_Profile->Data->Coins = 50;
    auto* turnOffer = Tarvik::New<TurnOfferSignal>();
    turnOffer->LevelId = 1004;
    turnOffer->Price = 40;
    m_Bus->Fire(turnOffer);
    ASSERT_TRUE(offer->get_IsShown());
    EXPECT_EQ(40, offer->args->get_Price());
    Click(offer->coinButtonA);
    // The order is part of the contract: the turns are granted before the flags and the reply let
    // the board go on. A board told first would still find itself without turns.
    EXPECT_EQ((std::vector<std::string>{"TurnsGrantedSignal 5 offer", "FlagPairSignal TF", "Reply handled accepted"}),
              FiredNames());
    m_Bus->Fire(turnOffer);
    Click(offer->declineButton);
    // A decline grants nothing. The reply is still marked as handled, so that the board stops
    // waiting, but it is not marked as accepted.
    EXPECT_EQ((std::vector<std::string>{"FlagPairSignal TT", "Reply handled"}), FiredNames());

    // The coin offer: accepted lets the board go on, declined ends with action A.
    auto* coinOffer = Tarvik::New<OfferRecord>();
    // A price of 0 can be paid from whatever the first offer left, so the buy button accepts
    // without opening a shop.
    coinOffer->Price = 0;
    m_Bus->Fire(coinOffer);
    ASSERT_TRUE(coins->get_IsShown());
    Click(coins->buyButton);
    EXPECT_EQ(std::vector<std::string>{"FlagPairSignal FT"}, FiredNames());
    m_Bus->Fire(coinOffer);
    Click(coins->closeButton);
    EXPECT_EQ(std::vector<std::string>{"PlainBoardSignalA"}, FiredNames());
    EXPECT_EQ(std::vector<std::string>{"A"}, actions);

    // The level rewards window's play runs action C and tells the board nothing.
    levelRewards->OnPlayClick();
    EXPECT_TRUE(FiredNames().empty());
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), actions);

    // The result: won opens 8, lost 7; window 8's results name the level, its retry leaves the level.
    auto* result = Tarvik::New<LevelResultSignal>();
    result->LevelId = 1004;
    result->Stars = 2;
    result->Won = false;
    m_Bus->Fire(result);
    EXPECT_TRUE(rewards->get_IsShown());
    EXPECT_FALSE(complete->get_IsShown());
    // Hidden by hand, so that the popup of the lost result does not stand in the way of the won
    // one that follows.
    rewards->Hide();
    result->Won = true;
    m_Bus->Fire(result);
    ASSERT_TRUE(complete->get_IsShown());
    EXPECT_EQ(2, complete->result->Stars);
    // 1230 ms before the stars, 250 for each of the three toggles and 800 for a count-up that
    // takes 750: in all 2780 ms, enough for the results to be reported.
    Wait(1230 + 3 * 250 + 80 * 10);
    EXPECT_EQ(std::vector<std::string>{"LevelIdBoardSignal 1004"}, FiredNames());
    Click(complete->secondButton);
    EXPECT_EQ(std::vector<std::string>{"PlainBoardSignalB"}, FiredNames());
    EXPECT_FALSE(hud->get_IsShown()) << "leaving the level hides the HUD";
    EXPECT_EQ((std::vector<std::string>{"A", "C", "B"}), actions);

    // Disposed: neither board records nor window events reach anything.
    presenter->Dispose();
    // The HUD is shown directly, as the presenter no longer does it, and reads 12 again. The turns
    // record still says 11, so a presenter that listened on would change the text.
    hud->Show(level);
    m_Bus->Fire(turns);
    EXPECT_EQ("12", TextOf(hud->movesText));
    offer->Hide();
    m_Bus->Fire(turnOffer);
    EXPECT_FALSE(offer->get_IsShown());
    // The windows themselves keep working after the presenter is gone. Their clicks are repeated
    // here to show that no event of theirs leads to a record or an action any more.
    offer->Show(Tarvik::New<ContinueOfferArgs>(1, 0, 1));
    Click(offer->declineButton);
    complete->Show(Tarvik::New<LevelResult>());
    Click(complete->secondButton);
    levelRewards->OnPlayClick();
    EXPECT_TRUE(FiredNames().empty());
    EXPECT_EQ(3u, actions.size());
    // The bus keeps its subscribers until they are taken off, and this recorder refers to the
    // fixture, so it has to leave before the test ends.
    Forget<TurnsGrantedSignal>();
    Forget<FlagPairSignal>();
    Forget<TurnOfferReplySignal>();
    Forget<PlainBoardSignalA>();
    Forget<PlainBoardSignalB>();
    Forget<LevelIdBoardSignal>();
}
// The board's out-of-moves offer answered through the window: the offer step waits for the answer; a
// continuation with coins grants the five turns first, so the board plays on; a decline (by its button or the
// background) leaves no turn, the offer is done and the out-of-turns step ends the level.
TEST_F(PresenterTest, AnOutOfMovesBoardPlaysOnAfterAContinuationAndEndsAfterADecline)
{
    // The board's steps take the project container's bus.
    const bool hadContext = Zorva::Kits::ProjectContext::HasInstance();
    Zorva::Kits::SignalBus* board =
        Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    // No video is available, so the window shows the panel without one, and the coins are spent
    // with button B.
    ContinueOfferWindow* offer = NewContinueOffer(NewAds(false, 3));
    NewHud();
    struct Case
    {
        const char* answer;
        int32_t coins;
        int32_t turnsAfter;
        bool levelEnds;
    };
    // With 40 coins the price is paid in full and five turns are granted. The two declining cases
    // have enough coins as well, so it is the answer and not the balance that ends the level.
    const Case cases[] = {{"coins", 40, 5, false}, {"decline", 40, 0, true}, {"background", 100, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        m_Profile->Data->Coins = c.coins;
        auto* level = Tarvik::New<LevelData>();
        level->Turns = Tarvik::New<TurnLimit>();
        // One offer at a price of 40. The turn limit is otherwise left as created, so the board
        // starts without turns and the request step has a reason to ask.
        level->Turns->OfferValues = Tarvik::Array<int32_t>::New(1);
        (*level->Turns->OfferValues)[0] = 40;
        level->get_Runtime()->LevelId = 1004;
        auto* presenter = Hold(Tarvik::New<BoardScreenPresenter>(m_Registry, board, Tarvik::New<OptionalFeature>()));
        presenter->Start(level);
        // Only created here and run after the offer is answered, as the board does it. It reads
        // the same turn limit that the answer changes.
        auto* outOfTurns = Hold(Tarvik::New<OutOfTurnsStep>(level));
        std::vector<int32_t> states;
        outOfTurns->set_OnCompleted(Tarvik::Action<int32_t>::FromLambda([&states](int32_t s) { states.push_back(s); }));
        int endings = 0;
        auto* ended = Hold(Tarvik::Action<OutOfTurnsSignal*>::FromLambda([&endings](OutOfTurnsSignal*) { ++endings; }));
        board->Subscribe<OutOfTurnsSignal>(ended);
        auto* request = Hold(Tarvik::New<ViewRequestStep>(level->Turns, 1004));

        // The task stays open while the window is up, so it is kept and looked at twice: before
        // the answer and after it.
        Tarvik::Task* asked = request->Execute();
        Wait(100);
        ASSERT_TRUE(offer->get_IsShown());
        EXPECT_EQ(40, offer->args->get_Price());
        EXPECT_FALSE(asked->get_IsCompleted()) << "the board waits for the answer";
        const std::string answer = c.answer;
        if (answer == "coins")
            Click(offer->coinButtonB);
        else if (answer == "decline")
            Click(offer->declineButton);
        else
            Click(Tarvik::Cast<Button>(offer->background));
        Wait(100);
        EXPECT_FALSE(offer->get_IsShown());
        EXPECT_TRUE(asked->get_IsCompletedSuccessfully());
        EXPECT_EQ(c.turnsAfter, level->Turns->Turns);
        // The flag marks the offer as done without a continuation. The out-of-turns step below
        // goes by this state of the level.
        EXPECT_EQ(c.levelEnds, level->Turns->Flag);
        // A continuation costs the price of 40, which leaves 0 in the first case; a decline costs
        // nothing.
        EXPECT_EQ(c.coins - (c.levelEnds ? 0 : 40), m_Profile->Data->Coins);

        Tarvik::Task* after = outOfTurns->Execute();
        Wait(100);
        EXPECT_EQ(c.levelEnds ? 1 : 0, endings);
        // Without turns the step raises its record and then waits for the screen's notice; with
        // turns it finishes straight away and reports no state.
        EXPECT_EQ(!c.levelEnds, after->get_IsCompleted()) << "a continued level goes on at once";
        if (c.levelEnds)
        {
            board->Fire(Tarvik::New<ScreenNoticeSignal>());
            Wait(100);
            EXPECT_TRUE(after->get_IsCompletedSuccessfully());
            EXPECT_EQ(std::vector<int32_t>{OutOfTurnsStep::kLevelOverState}, states);
        }
        else
            EXPECT_TRUE(states.empty());
        // The bus belongs to the project context and serves all three cases. Whatever stayed
        // subscribed would answer the next case's offer too, so the listener, both steps and the
        // presenter are taken off in every round.
        board->Unsubscribe<OutOfTurnsSignal>(ended);
        request->CleanUp();
        outOfTurns->CleanUp();
        presenter->Dispose();
    }
    // A context made here goes as the game's does: with its object.
    if (!hadContext)
        ZorvaEngine::Object::DestroyImmediate(Zorva::Kits::ProjectContext::Get()->get_GameObject());
}

// A won level's result window gets every unit colour's progress as the profile holds it at the level's end: its
// level, its cards and whether that level is the upgrade table's last. A bar of the window shows its unit's.
TEST_F(PresenterTest, AWonLevelsResultCarriesEachUnitsUpgradeProgressToTheResultWindowsBars)
{
    Tarvik::File::WriteAllText(GameContent::get_Path(),
                               Tarvik::String::New(R"({"LevelTable": {"Rows": [)"
                                                   R"({"DefaultEntry": {"Id": 0, "Required": 10}, "Entries": []},)"
                                                   R"({"DefaultEntry": {"Id": 0, "Required": 20}, "Entries": []},)"
                                                   R"({"DefaultEntry": {"Id": 0, "Required": 40}, "Entries": []}]}})"));
    // Unit 1 stands at level 2 with 7 cards. Unit 4 is at level 3, the last of the economy's three
    // steps, so it counts as maxed although it holds cards.
    UnitUpgradeProgress* upgrades = m_Profile->get_UnitUpgrades();
    upgrades->GetEntry(1)->Level = 2;
    upgrades->GetEntry(1)->Cards = 7;
    upgrades->GetEntry(4)->Level = 3;
    upgrades->GetEntry(4)->Cards = 12;
    NewHud();
    LevelCompleteWindow* complete = NewResultWindow(3);
    complete->factorSource = Hold(ZorvaEngine::ScriptableObject::CreateInstance<ValueTable>());
    ZorvaEngine::Sprite* full = NewSprite(TextureOf(4, 4, [](int, int) { return ColorRGBA32(255, 0, 255, 255); }));
    // Only these two units have a bar, while the result carries the progress of all six. Each
    // needs its entry in the factor table, since the window looks a factor up for every bar.
    for (int32_t unit : {1, 4})
    {
        complete->factorSource->Factors->Add(Tarvik::New<ValueTableEntry>(unit, 1.0f));
        AddUnitBar(complete, unit, ColorRGBA32(255, 220, 0, 255), full, unit == 1 ? -60 : -100);
    }
    Wake(complete);
    auto* presenter = Hold(Tarvik::New<BoardScreenPresenter>(m_Registry, m_Bus, Tarvik::New<OptionalFeature>()));
    auto* level = Tarvik::New<LevelData>();
    level->Turns = Tarvik::New<TurnLimit>();
    level->get_Runtime()->LevelId = 3;
    presenter->Start(level);

    auto* won = Tarvik::New<LevelResultSignal>();
    won->LevelId = 3;
    won->Won = true;
    m_Bus->Fire(won);
    ASSERT_TRUE(complete->get_IsShown());
    Tarvik::Dictionary<int32_t, UnitProgressEntry*>* progress = complete->result->get_UnitProgress();
    ASSERT_EQ(6, progress->Count()) << "every unit colour";
    struct Expected
    {
        int32_t unit;
        int32_t level;
        float experience;
        bool maxed;
    };
    // Units 2 and 6 were not touched above and must still be in the result, at level 1 and with no
    // cards.
    for (const Expected& e : {Expected{1, 2, 7.0f, false}, Expected{2, 1, 0.0f, false}, Expected{4, 3, 12.0f, true},
                              Expected{6, 1, 0.0f, false}})
    {
        SCOPED_TRACE(e.unit);
        UnitProgressEntry* entry = (*progress)[e.unit];
        EXPECT_EQ(e.level, entry->Level);
        EXPECT_EQ(e.experience, entry->Experience);
        EXPECT_EQ(e.maxed, entry->Maxed);
    }
    Menu::ProgressBarView* first = (*complete->unitBars)[0];
    // Read straight after the show, before any count-up. This battle gained no experience, so the
    // bar opens where the profile stands, at 0.35.
    EXPECT_FLOAT_EQ(7.0f / 20.0f, first->fillImage->get_fillAmount()) << "7 of level 2's 20";
    EXPECT_EQ("Lv 2", TextOf(first->label));
    EXPECT_FLOAT_EQ(1.0f, (*complete->unitBars)[1]->fillImage->get_fillAmount());
    EXPECT_EQ("MAX", TextOf((*complete->unitBars)[1]->label));

    presenter->Dispose();
    // The show routine is still running after the presenter is disposed. It is let run to its end
    // before the factor table it uses is destroyed.
    Wait(1230 + 3 * 250 + 80 * 10);
    complete->get_gameObject()->SetActive(false);
    ZorvaEngine::Object::DestroyImmediate(complete->factorSource);
    Tarvik::File::Delete(GameContent::get_Path());
}

// The result window's animation sits on its content and plays its default clip when the content shows; each
// show first picks that clip by the result's number. A 100 x 100 panel grows from nothing to its size over
// 0.5 s ("result"), or to twice its size for a number above 7 ("result_big"); read in pixels half way and
// after the end.
TEST_F(ResultWindowTest, EachShowPicksTheResultClipByTheNumberAndTheContentPlaysItAsItShows)
{
    // The flag is global to the engine, so its old value is kept and put back in the last line of
    // the test.
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    // Makes a legacy clip that scales the child named "Panel" from 0 to the given size in half a
    // second and then stops. The name has to match the image made below, since the curve finds its
    // target by path.
    const auto clip = [this](const char* name, float to)
    {
        AnimationClip* made = CreateObjectFromCode<AnimationClip>();
        m_Objects.push_back(made);
        made->SetName(name);
        made->SetLegacy(true);
        made->SetWrapMode(::AnimationState::kWrapOnce);
        AnimationCurveVec3 curve;
        curve.AddKey(KeyframeVec3(0.0f, Vector3f(0, 0, 0)));
        curve.AddKey(KeyframeVec3(0.5f, Vector3f(to, to, 1)));
        made->AddScaleCurve(curve, "Panel");
        made->AwakeFromLoad(kDefaultAwakeFromLoad);
        return made;
    };
    AnimationClip* small = clip(LevelCompleteWindow::kResultState, 1.0f);
    AnimationClip* big = clip(LevelCompleteWindow::kBigResultState, 2.0f);
    // Runs the engine's legacy animation update by hand. It comes after Frame has advanced the
    // clock, so that the clip is sampled at the new time before the canvas is drawn.
    const auto legacyUpdate = []
    { GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_LegacyAnimationUpdate](); };
    const Pixel red = PixelOf(230, 40, 40);
    struct Case
    {
        int32_t number;
        AnimationClip* played;
        int halfWay;
        int atTheEnd;
    };
    // At half time the scale is half its end value, so the small clip shows 50 x 50 and the big
    // one 100 x 100; at the end they show 100 x 100 and 200 x 200. The numbers 3 and 9 lie on
    // either side of 7.
    const Case cases[] = {{3, small, 50 * 50, 100 * 100}, {9, big, 100 * 100, 200 * 200}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        LevelCompleteWindow* window = NewResultWindow(3);
        ZorvaEngine::UI::Image* panel = NewImage("Panel", window->root, Vector2(100, 100));
        panel->set_sprite(NewSprite(TextureOf(4, 4, [](int, int) { return ColorRGBA32(230, 40, 40, 255); })));
        ::Animation& player = AddComponent<::Animation>(*Native(window->root));
        player.AddClip(small);
        player.AddClip(big);
        // Starts with the wrong clip on purpose. If the show did not choose, the player would
        // still hold the other clip and the comparison below would fail.
        player.SetClip(big == c.played ? small : big);
        window->animation = window->root->GetComponent<ZorvaEngine::Animation>();
        ASSERT_NE(nullptr, window->animation);
        Wake(window);
        EXPECT_FALSE(player.IsPlaying()) << "the hidden content does not play";
        // The game clock runs on from here (its first frames after a reset stand still).
        Frame(0.1);
        Frame(0.1);

        auto* result = Tarvik::New<LevelResult>();
        result->LevelId = 2;
        result->Number = c.number;
        result->Title = Tarvik::Box(2);
        window->Show(result);
        EXPECT_EQ(c.played, player.GetClip());
        ASSERT_TRUE(player.IsPlaying());
        Frame(0.25);
        legacyUpdate();
        // The allowance is a narrow band along the panel's edge, where scaling may gain or lose a
        // pixel. It is far smaller than the difference between the two clips.
        EXPECT_NEAR(c.halfWay, CountColour(DrawFrame(), red), 2 * 200);
        // Together with the first 0.25 s this makes 0.6 s, past the clip's end at 0.5.
        Frame(0.35);
        legacyUpdate();
        EXPECT_NEAR(c.atTheEnd, CountColour(DrawFrame(), red), 2 * 400);
        EXPECT_FALSE(player.IsPlaying()) << "a once clip stops at its end";
        // Lets the stars and the count-up finish, so that no routine of this window runs on into
        // the next case.
        Wait(1230 + 3 * 250 + 80 * 10);
        window->get_gameObject()->SetActive(false);
    }

    // A window whose animation lacks the state of its result fails its show before the count-up.
    LevelCompleteWindow* window = NewResultWindow(3);
    ::Animation& player = AddComponent<::Animation>(*Native(window->root));
    // Only the small clip is added, while the number 9 asks for the big one.
    player.AddClip(small);
    window->animation = window->root->GetComponent<ZorvaEngine::Animation>();
    Wake(window);
    int shownEvents = 0;
    window->add_ResultsShown(Tarvik::Action<>::FromLambda([&shownEvents] { ++shownEvents; }));
    auto* result = Tarvik::New<LevelResult>();
    result->Number = 9;
    window->Show(result);
    // The same time that brings a complete show to its end, so the missing event means that the
    // routine stopped and not that it is merely late.
    Wait(1230 + 3 * 250 + 80 * 10);
    EXPECT_EQ(0, shownEvents);
    window->get_gameObject()->SetActive(false);
    SetIsWorldPlaying(wasPlaying);
}
} // namespace battlewindowtest
