// The chapter map's parts on the UI package's canvas fixture: level buttons and their states (the current
// level's sprite read back on Mesa), stars, recorded positions and quest markers; the path's progress and the
// anchors; the player's marker; the chests' two phases, stages, positions and views; the chapter controller's
// locked message and its switch that always ends; the scroll positioner's helpers.

#include "game/board/config/Economy.h"
#include "game/board/config/GameSignals.h"
#include "game/board/ui/MapScrollPositioner.h"
#include "game/board/ui/UiHelpers.h"
#include "game/boot/content/IChapterDownloader.h"
#include "game/boot/LevelLauncher.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/NumberUtil.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/LevelProgressRecord.h"
#include "game/ui/battle/LoadingScreens.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/map/ChapterMapView.h"
#include "game/ui/map/LevelButton.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/map/LevelSelectionController.h"
#include "game/ui/map/MapAnchorPoint.h"
#include "game/ui/map/MapChestTracker.h"
#include "game/ui/map/MapChestView.h"
#include "game/ui/map/PlayerMarkerController.h"
#include "game/ui/menu/MenuViews.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/LevelProgressWindow.h"
#include "game/ui/shop/RewardArgs.h"
#include "game/ui/windows/ChapterRange.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/PopupView.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/SpriteAtlas.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Slider.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chaptermaptest
{
// The message box as the map uses it: it keeps what it was shown with.
class RecordingBox final : public Game::PopupView
{
    TARVIK_CLASS(RecordingBox, Game::PopupView)

public:
    // One entry for each time the box received data, so the count after a Clear tells how many
    // messages a single step of a test brought up.
    Tarvik::List<Tarvik::Object*>* shown = Tarvik::New<Tarvik::List<Tarvik::Object*>>();

protected:
    void ReceiveData(Tarvik::Object* data) override { shown->Add(data); }
};
} // namespace chaptermaptest

TARVIK_REGISTER(chaptermaptest::RecordingBox, Game::kGameImage, "GameTests", "RecordingBox")
{
    r.Field("shown", &chaptermaptest::RecordingBox::shown);
}

namespace chaptermaptest
{
// The range download with a fixed answer; it keeps the ranges it was asked for.
class FixedDownloader final : public Tarvik::Object, public Game::IChapterDownloader
{
    TARVIK_CLASS(FixedDownloader, Tarvik::Object)

public:
    // The task is already completed when it is returned, so the switch under test waits on its
    // animations and not on the download. The answer is read at the time of the call; a test sets
    // result before it opens a chapter.
    Tarvik::TaskOf<int32_t>* DownloadRange(Game::ChapterRange* range) override
    {
        // The two numbers are copied out of the range, so the record does not depend on what
        // happens to the range object later.
        asked.push_back({range->get_First(), range->get_Last()});
        auto* task = Tarvik::New<Tarvik::TaskOf<int32_t>>();
        task->TrySetResult(result);
        return task;
    }

    int32_t result = Game::IChapterDownloader::kNoResult;
    std::vector<std::pair<int32_t, int32_t>> asked;
};
} // namespace chaptermaptest

TARVIK_REGISTER(chaptermaptest::FixedDownloader, Game::kGameImage, "GameTests", "FixedDownloader")
{
    r.Implements<Game::IChapterDownloader>();
}

namespace chaptermaptest
{
// The quests' markers as the map reaches them: what they were told, in order.
class RecordingQuestMarkers final : public Tarvik::Object, public Game::IQuestMarkers
{
    TARVIK_CLASS(RecordingQuestMarkers, Tarvik::Object)

public:
    // Both calls write into one list of texts, so a single comparison checks the order of the
    // calls as well as the chapter numbers.
    void PrepareMarkers(int32_t chapter) override { heard.push_back("prepare " + std::to_string(chapter)); }
    void AttachMarkers(Game::ChapterMapView* map) override
    {
        heard.push_back("attach " + std::to_string(Tarvik::Ref<Game::ChapterMapView>(map)->get_ChapterNumber()));
    }

    std::vector<std::string> heard;
};
} // namespace chaptermaptest

TARVIK_REGISTER(chaptermaptest::RecordingQuestMarkers, Game::kGameImage, "GameTests", "RecordingQuestMarkers")
{
    r.Implements<Game::IQuestMarkers>();
}

namespace chaptermaptest
{
using namespace canvaspixels;
using namespace Game;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

// One list for the whole test program, because the sound output is a plain function without a
// fixture to write to. SetUp clears it, so the counts in a test start at zero.
std::vector<std::string>& Sounds()
{
    static std::vector<std::string> sounds;
    return sounds;
}
void Sound(Tarvik::String* name, int32_t, float)
{
    // A null name is kept as an empty text, so the sound still counts.
    Sounds().push_back(name != nullptr ? name->ToUtf8() : "");
}

// Chapter 0's chest 1 over levels 1 to 4, made by the fixture.
ChapterEconomy* g_Economy = nullptr;
// Ignores the chapter it is asked for and hands out the fixture's economy. The tracker's loader is
// set to the address of this plain function, which is why the economy is reached through a global.
ChapterEconomy* ChestEconomyOf(int32_t)
{
    return g_Economy;
}

// Holds what the map's parts share: a profile and progress store in memory, the popups, the signal
// bus, the level selection and one chest's economy. Time has two sources here: Run advances frames
// for coroutines, and Wait advances the virtual clock for tasks. Moving one does not move the
// other.
class ChapterMapTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage, ZorvaEngine::kAnimationModuleImage,
                ZorvaEngine::kParticleSystemModuleImage};
    }
    void SetUp() override
    {
        ImageTest::SetUp();
        Zorva::Kits::TweenKit::Init();
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        // Tasks take their time from this clock, so a delay of seconds passes as fast as Wait can
        // step through it.
        Tarvik::SetTaskClock(&m_Tasks);
        Sounds().clear();
        // Sounds go to the recorder above, so tests read names and counts in place of hearing
        // anything.
        GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::Create(&Sound);
        Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(
            "map.chapter.locked=Finish this chapter first\n"));
        // The tables are static, so a position recorded by one test would still be found by the
        // next. They are reset here and again in TearDown.
        LevelSelectionController::ResetTables();
        m_Profile = Hold(Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>()));
        m_Store = Hold(Tarvik::New<LevelProgressStore>());
        m_Store->profile = m_Profile;
        // The results start as an empty list, which Won fills. The unlocked level is kept apart
        // from it, in a cache that Unlock sets, so a test can have wins without an unlock and the
        // other way round.
        m_Store->results = Tarvik::New<Tarvik::List<LevelProgressRecord*>>();
        m_Popups = Hold(Tarvik::New<PopupService>());
        m_Bus = Hold(Tarvik::New<Zorva::Kits::SignalBus>());
        m_Selection = Hold(Tarvik::New<LevelSelectionController>(m_Store, m_Popups));
        g_Economy = Hold(Tarvik::New<ChapterEconomy>());
        auto* chest = Tarvik::New<ChestEconomy>();
        chest->Id = 1;
        // Four levels of up to three stars each make this a chest of 12 stars, the maximum that
        // the chest tests count against.
        for (int32_t level = 1; level <= 4; ++level)
            chest->Levels->Add(level);
        g_Economy->Chests->Add(chest);
        Frame(0.1);
        Frame(0.1);
    }
    void TearDown() override
    {
        // Pending continuations run first, while the economy, the sound output and the text table
        // they may use are still there. The handles are freed near the end, and the base fixture
        // goes last because the objects live on what it set up.
        Drain();
        ZorvaEngine::Object::DestroyImmediate(g_Economy);
        g_Economy = nullptr;
        TriggerEndOfFrameCallbacks();
        Zorva::Kits::TweenKit::Clear();
        GameAudioManager::Output = nullptr;
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        LevelSelectionController::ResetTables();
        Tarvik::SetTaskClock(nullptr);
        for (Tarvik::GCHandle handle : m_Held)
            Tarvik::FreeHandle(handle);
        m_Held.clear();
        ImageTest::TearDown();
    }
    // The fixture's members are raw pointers, so a strong handle keeps each object alive for the
    // collector until TearDown frees it. Objects that are reachable from a held one need no handle
    // of their own.
    template <class T> T* Hold(T* object)
    {
        m_Held.push_back(Tarvik::NewStrongHandle(object));
        return object;
    }
    static void Drain()
    {
        // A continuation can post another one, so a single pass is not enough. Eight passes follow
        // a chain of eight; a longer one needs another Drain, which Wait gives it at its next
        // step.
        for (int i = 0; i < 8; ++i)
            ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    }
    // Frames of 0.05 s with their routines and the end of each frame.
    void Run(double seconds)
    {
        // The small allowance keeps rounding from losing the last frame, since sums of 0.05 do not
        // hit their target exactly. Run(0.4) makes 8 frames and Run(1.0) makes 20.
        for (double t = 0.05; t <= seconds + 1e-6; t += 0.05)
        {
            Frame(0.05);
            // Routines that yield WaitForEndOfFrame, such as the marker's hop, go on from here;
            // without this call they would stay at their first such yield.
            m_Calls->Update(DelayedCallManager::kEndOfFrame);
        }
    }
    void Wait(int64_t milliseconds)
    {
        // The clock moves in steps of 10 ms with a Drain after each, so that a delay started by a
        // continuation begins at its proper time. One jump over the whole span would start a chain
        // of delays only at its end. Wait(5000) takes 500 steps.
        for (int64_t t = 0; t < milliseconds; t += 10)
        {
            m_Tasks.Advance(10);
            Drain();
        }
    }
    // The unlocked level, and a level's result as the store keeps it.
    void Unlock(int32_t id) { m_Store->unlockedCache = id; }
    // Only adds a record; it does not unlock the following level or raise an event. Tests that
    // need those do them separately. A second call for the same level adds a second record and
    // does not replace the first.
    void Won(int32_t id, int32_t stars)
    {
        auto* record = Tarvik::New<LevelProgressRecord>();
        record->Level = id;
        record->Stars = stars;
        record->Best = 100;
        m_Store->results->Add(record);
    }
    // A flat sprite of the colour.
    ZorvaEngine::Sprite* SpriteIn(const Pixel& colour)
    {
        ZorvaEngine::Texture2D* texture =
            TextureOf(2, 2, [&](int, int) { return ColorRGBA32(colour[0], colour[1], colour[2], 255); });
        return NewSprite(texture);
    }

    // A level button of the level number with its id, over a 60 x 60 background at the point.
    LevelButton* NewButton(ZorvaEngine::GameObject* parent, int32_t number, int32_t id, Vector2 at = Vector2(0, 0))
    {
        // The button ends up with four children: the face and the three stars. The sparkles hang
        // under their stars and not under the button, so a test that counts markers subtracts 4
        // from the button's child count. Adding another direct child here would break that sum.
        ZorvaEngine::GameObject* object = UIObject("Level", parent, Vector2(60, 60), at);
        auto* button = object->AddComponent<LevelButton>();
        button->levelNumber = number;
        button->set_LevelInfo(Tarvik::New<LevelInfo>(Tarvik::String::New(std::to_string(number).c_str()), id, 0, 5));
        Image* face = NewImage("Face", object, Vector2(60, 60));
        button->background = face;
        button->button = face->get_gameObject()->AddComponent<ZorvaEngine::UI::Button>();
        // Without a transition the button does not tint its image, so the pixels read back have
        // the plain colour of the sprite, also while the button cannot be pressed.
        button->button->set_transition(ZorvaEngine::UI::Selectable::Transition::None);
        for (int i = 0; i < 3; ++i)
        {
            (*button->starObjects)[i] = UIObject("Star", object, Vector2(4, 4), Vector2(float(i * 10), 40));
            (*button->starEffects)[i] = UIObject("Sparkle", (*button->starObjects)[i], Vector2(2, 2));
        }
        return button;
    }

    // An orthographic camera that shows the world's (0, 0) ... (400, 300) on the whole screen.
    ZorvaEngine::Camera* ScreenCamera()
    {
        ZorvaEngine::GameObject* object = Keep(Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Camera")));
        auto* camera = object->AddComponent<ZorvaEngine::Camera>();
        static_cast<::Camera*>(camera->GetCachedPtr())->SetOrthographic(true);
        // The orthographic size is half the visible height. With a screen of 400 x 300 that is 150
        // above and below the centre (200, 150), and the aspect of 400 / 300 gives 200 to each
        // side, so one world unit is one pixel.
        camera->set_orthographicSize(kHeight / 2.0f);
        camera->set_aspect(float(kWidth) / float(kHeight));
        object->get_transform()->set_position(Vector3(kWidth / 2.0f, kHeight / 2.0f, -10));
        return camera;
    }

    std::vector<Tarvik::GCHandle> m_Held;
    Tarvik::VirtualTaskClock m_Tasks;
    PlayerProfile* m_Profile = nullptr;
    LevelProgressStore* m_Store = nullptr;
    PopupService* m_Popups = nullptr;
    Zorva::Kits::SignalBus* m_Bus = nullptr;
    LevelSelectionController* m_Selection = nullptr;
};

// ---- screen helpers ----

TEST_F(ChapterMapTest, HalfScreenTakesTheLongSideOnlyOnScreensTallerThanOneAndAHalfWidths)
{
    struct Case
    {
        int32_t width, height;
        float half;
    };
    // 2340 / 1080 is about 2.17 and 1334 / 750 about 1.78, both above 1.5, so half the height
    // comes back: 1170 and 667. 2048 / 1536 is about 1.33, so half the width does: 768. 1500 /
    // 1000 is exactly 1.5 and still takes the width, 500, which fixes the comparison as strictly
    // greater.
    for (const Case& c : {Case{1080, 2340, 1170}, Case{1536, 2048, 768}, Case{750, 1334, 667}, Case{1000, 1500, 500}})
        EXPECT_EQ(c.half, MapScrollPositioner::HalfScreen(c.width, c.height)) << c.width << " x " << c.height;
    EXPECT_EQ(0, MapScrollPositioner::TopInset(2340, 0, 2340)) << "no insets: the padding stays";
    // What is left above the safe area: 2340 - 34 - 2218 = 88, with the 34 below it taken off
    // first.
    EXPECT_EQ(88, MapScrollPositioner::TopInset(2340, 34, 2218)) << "the inset above the safe area";
}

TEST_F(ChapterMapTest, OnlyTheBaseScreensAreNotCountedAndKindsOutsideTheTableRaise)
{
    for (int32_t id : {1, 2, 3, 9, 17})
        EXPECT_FALSE(UiHelpers::IsCountedPopup(id)) << id;
    // These ids lie right beside uncounted ones: 0 beside 1, 4 beside 3, and 16 and 18 on both
    // sides of 17. A test for a range in place of the exact ids would fail here.
    for (int32_t id : {0, 4, 16, 18})
        EXPECT_TRUE(UiHelpers::IsCountedPopup(id)) << id;
    for (int32_t kind = 0; kind < UiHelpers::kKindCount; ++kind)
        EXPECT_FALSE(Tarvik::String::IsNullOrEmpty(UiHelpers::KindText(kind))) << kind;
    // An index past the end and a negative one both raise, so a wrong kind does not pass as an
    // empty text.
    EXPECT_THROW(UiHelpers::KindText(5), Tarvik::ThrownException);
    EXPECT_THROW(UiHelpers::KindText(-1), Tarvik::ThrownException);
}

TEST_F(ChapterMapTest, ARectangleOffTheScreensEdgeGivesTheShiftBackAndTheStripMovesOnlySideways)
{
    ZorvaEngine::Camera* camera = ScreenCamera();
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ZorvaEngine::GameObject* root = UIObject("Root", canvas, Vector2(100, 50));
    auto* rect = Tarvik::Cast<ZorvaEngine::RectTransform>(root->get_transform());
    // Centred at (30, 150): the left corners 20 pixels off the screen.
    rect->set_position(Vector3(30, 150, 0));
    // The rectangle is 100 wide and centred at x = 30, so it reaches from -20 to 80. Its two left
    // corners are outside and its two right ones inside. The shift that brings it back is +20 in x
    // and nothing in y.
    EXPECT_EQ(2, UiHelpers::VisibleCorners(rect, camera));
    Vector2 offset = UiHelpers::OffsetIntoScreen(rect, camera);
    EXPECT_NEAR(20, offset.x, 0.01);
    EXPECT_NEAR(0, offset.y, 0.01);
    rect->set_position(Vector3(200, 150, 0));
    EXPECT_TRUE(UiHelpers::IsFullyVisible(rect, camera));

    // A reward strip whose panel sticks out 30 on the right and 10 at the top moves left by 30 only.
    ZorvaEngine::GameObject* stripObject = UIObject("Strip", canvas, Vector2(10, 10));
    auto* strip = stripObject->AddComponent<RewardStripView>();
    ZorvaEngine::GameObject* panel = UIObject("Panel", canvas, Vector2(100, 40));
    strip->panel = panel;
    strip->panelRect = Tarvik::Cast<ZorvaEngine::RectTransform>(panel->get_transform());
    strip->set_Camera(camera);
    // The panel of 100 x 40 centred at (380, 290) ends at x = 430 and y = 310 on a screen of 400 x
    // 300. Both directions are over the edge, so the test tells a strip that moves sideways from
    // one that applies the whole shift.
    strip->panelRect->set_position(Vector3(380, 290, 0));
    // Positions are compared in anchored coordinates before and after the call, so only the
    // movement matters and not where the canvas has its origin.
    const Vector2 before = strip->panelRect->get_anchoredPosition();
    strip->KeepOnScreen();
    const Vector2 after = strip->panelRect->get_anchoredPosition();
    EXPECT_NEAR(before.x - 30, after.x, 0.01);
    EXPECT_NEAR(before.y, after.y, 0.01);
    // Fully inside: not moved.
    strip->panelRect->set_position(Vector3(200, 150, 0));
    const Vector2 inside = strip->panelRect->get_anchoredPosition();
    strip->KeepOnScreen();
    EXPECT_NEAR(inside.x, strip->panelRect->get_anchoredPosition().x, 0.01);
    ZorvaEngine::Object::DestroyImmediate(camera->get_gameObject());
}

// A chest's rewards fill the strip's rows in order with each item's icon and name; rows beyond them hide.
TEST_F(ChapterMapTest, AChestsRewardsFillTheStripsRowsInOrderAndTheRestHide)
{
    Zorva::Kits::LocalizationTable::set_Current(
        Zorva::Kits::LocalizationTable::FromText("item.name.2=Shield\nitem.name.5=Potion\n"));
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ZorvaEngine::GameObject* chestObject = UIObject("Chest", canvas);
    // The object is inactive before the view is added and stays so, because this view has no
    // button or bar for its start-up to work with. SetRewards is called on it directly.
    chestObject->SetActive(false);
    auto* view = chestObject->AddComponent<MapChestView>();
    auto* strip = UIObject("Strip", chestObject)->AddComponent<RewardStripView>();
    strip->itemViews = Tarvik::New<Tarvik::List<RewardItemView*>>();
    for (int i = 0; i < 3; ++i)
    {
        auto* row = UIObject("Row", strip->get_gameObject())->AddComponent<RewardItemView>();
        row->icon = NewImage("Icon", row->get_gameObject(), Vector2(10, 10));
        row->caption = UIObject("Caption", row->get_gameObject())->AddComponent<Zorva::Text::RGX_TextBase>();
        // Three rows for two items: the third one has to be hidden, and not left with whatever it
        // showed before.
        strip->itemViews->Add(row);
    }
    view->rewardStrip = strip;
    ZorvaEngine::Sprite* shield = SpriteIn({10, 20, 30});
    ZorvaEngine::Sprite* potion = SpriteIn({30, 20, 10});
    auto* items = Tarvik::New<Tarvik::List<GameItem*>>();
    // The ids 2 and 5 select item.name.2 and item.name.5 from the table above. They differ from
    // the row numbers 0 and 1, so a name looked up by row would not match.
    items->Add(Tarvik::New<GameItem>(2, 1));
    items->Add(Tarvik::New<GameItem>(5, 1));
    (*items)[0]->icon = shield;
    (*items)[1]->icon = potion;
    view->SetRewards(items);
    ZorvaEngine::Sprite* icons[2] = {shield, potion};
    const char* names[2] = {"Shield", "Potion"};
    for (int i = 0; i < 2; ++i)
    {
        RewardItemView* row = (*strip->itemViews)[i];
        EXPECT_TRUE(row->get_Shown()) << i;
        EXPECT_EQ(icons[i], row->icon->get_sprite()) << i;
        EXPECT_EQ(names[i], row->caption->get_text()->ToUtf8()) << i;
    }
    EXPECT_FALSE((*strip->itemViews)[2]->get_Shown());
    // The strip hangs under an inactive object, so the row's own flag is what tells whether the
    // row was switched off.
    EXPECT_FALSE((*strip->itemViews)[2]->get_gameObject()->get_activeSelf());
}

// ---- level buttons ----

TEST_F(ChapterMapTest, TheUnlockedLevelsButtonIsCurrentAndPlayableAndDrawsTheCurrentSpriteWhileStillLocked)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    const Pixel orange = PixelOf(255, 128, 0), grey = PixelOf(100, 100, 100), blue = PixelOf(0, 0, 255);
    struct Case
    {
        int32_t unlocked;
        Pixel seen;
        bool interactable, current;
    };
    // Level id 3's button with unlocked levels 2 (locked), 3 (current), 4 (open).
    for (const Case& c : {Case{2, grey, false, false}, Case{3, orange, true, true}, Case{4, blue, true, false}})
    {
        // The background is one image whose sprite stands for the state, so the three states get
        // three flat colours that can be told apart in the drawn frame.
        LevelButton* button = NewButton(canvas, 3, 3);
        button->currentSprite = SpriteIn(orange);
        button->lockedSprite = SpriteIn(grey);
        button->openSprite = SpriteIn(blue);
        button->currentHighlight = UIObject("Highlight", button->get_gameObject(), Vector2(1, 1));
        Unlock(c.unlocked);
        // Each case starts from a locked button, so the refresh has to lift the lock for levels 3
        // and 4 and keep it when only level 2 is unlocked.
        button->isLocked = true;
        m_Selection->RefreshLevelButton(button);
        // The locked flag set again after the refresh does not hide the current level.
        if (c.current)
            button->set_IsLocked(true);
        EXPECT_EQ(c.interactable, button->button->get_interactable()) << c.unlocked;
        EXPECT_EQ(c.current, button->currentHighlight->get_activeSelf()) << c.unlocked;
        const std::vector<uint8_t> pixels = DrawFrame();
        EXPECT_TRUE(SameColour(c.seen, At(pixels, 200, 150))) << c.unlocked;
        // The button is centred at (200, 150) and 60 wide and high, so it covers x from 170 to 230
        // and y from 120 to 180. The point (172, 122) lies two pixels inside its corner and (168,
        // 150) two pixels outside its left edge.
        EXPECT_TRUE(SameColour(c.seen, At(pixels, 172, 122))) << c.unlocked;
        EXPECT_TRUE(SameColour(kBlack, At(pixels, 168, 150))) << "60 x 60 only";
        // The cases share one canvas, so the button goes at once; otherwise the next case would be
        // drawn together with it at the same place.
        ZorvaEngine::Object::DestroyImmediate(button->get_gameObject());
    }
}

TEST_F(ChapterMapTest, StarsFromOneToThreeWithSoundShowTheFirstAtOnceAndEachGainWithItsSparkleAndPause)
{
    LevelButton* button = NewButton(CanvasObject(), 1, 1);
    for (int i = 0; i < 3; ++i)
        (*button->starObjects)[i]->SetActive(false);
    // Start is called by hand before the first check, since the sparkles are hidden there and no
    // frame has run yet.
    button->Start();
    const auto shown = [&](int i) { return (*button->starObjects)[i]->get_activeSelf(); };
    const auto sparkling = [&](int i) { return (*button->starEffects)[i]->get_activeSelf(); };
    EXPECT_FALSE(sparkling(0) || sparkling(1) || sparkling(2)) << "the sparkles start hidden";
    // From one star to three: star 1 only appears, star 2 comes at once with its sparkle and
    // sound, and star 3 has to wait. The final count is set straight away, so get_Stars answers 3
    // while the third star is still hidden.
    button->PlayStars(1, 3, true);
    EXPECT_EQ(3, button->get_Stars());
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(sparkling(0)) << "star 1 was there before";
    EXPECT_TRUE(shown(1) && sparkling(1));
    EXPECT_FALSE(shown(2));
    EXPECT_EQ(std::vector<std::string>{LevelButton::kStarSound}, Sounds());
    Run(0.4);
    EXPECT_FALSE(shown(2)) << "within the pause";
    // Together with the run before it this makes 0.6 s. Star 3 is absent after 0.4 s and present
    // now, so the two checks hold the pause between those two times without fixing its exact
    // length.
    Run(0.2);
    EXPECT_TRUE(shown(2) && sparkling(2));
    EXPECT_EQ(2u, Sounds().size());
    // Without sound: every star at once, no sparkle, no pause.
    LevelButton* quiet = NewButton(CanvasObject(), 2, 2);
    quiet->Start();
    quiet->PlayStars(0, 2, false);
    EXPECT_TRUE((*quiet->starObjects)[0]->get_activeSelf() && (*quiet->starObjects)[1]->get_activeSelf());
    EXPECT_FALSE((*quiet->starObjects)[2]->get_activeSelf());
    EXPECT_FALSE((*quiet->starEffects)[1]->get_activeSelf());
    // The count is still the 2 from the first button, so the quiet one added no sound.
    EXPECT_EQ(2u, Sounds().size());
}

TEST_F(ChapterMapTest, ALevelsFirstRecordedPositionStaysAndAClickLeavesNoPendingGain)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    Unlock(9);
    m_Selection->RegisterLevelButton(NewButton(canvas, 5, 5, Vector2(10, 20)));
    // Clear forgets the buttons but not the recorded positions. That difference is what the rest
    // of the test relies on.
    m_Selection->Clear();
    // A later map places the same level elsewhere.
    LevelButton* again = NewButton(canvas, 5, 5, Vector2(30, 40));
    m_Selection->RegisterLevelButton(again);
    Vector3 at;
    ASSERT_TRUE(m_Selection->TryGetLevelPosition(5, at));
    // The first record (10, 20) wins over the later (30, 40), while FindButton below returns the
    // new button: positions last over maps, buttons do not.
    EXPECT_EQ(10, at.x);
    EXPECT_EQ(20, at.y);
    EXPECT_FALSE(m_Selection->TryGetLevelPosition(6, at));
    EXPECT_EQ(m_Selection->FindButton(5), again);

    // A gain of level 5 from 1 to 3 stars is kept as pending until something takes it or forgets
    // it. Reading it does not remove it.
    m_Selection->OnStarsChanged(Tarvik::New<StarsChange>(5, 1, 3));
    StarsChange* change = nullptr;
    EXPECT_TRUE(m_Selection->TryGetPendingStarsChange(change));
    EXPECT_EQ(5, change->levelId);
    // Window 4 of another class: the click only forgets the gain.
    m_Popups->Register(LevelSelectionController::kLevelWindow, Tarvik::New<RecordingBox>());
    again->OnClick();
    EXPECT_FALSE(m_Selection->TryGetPendingStarsChange(change));
    // After a failed read the caller can still look at the change; its level id is 0.
    EXPECT_EQ(0, change->levelId);
}

TEST_F(ChapterMapTest, MarkingAPassedRangeMarksOnlyTheLevelsWithAtMostTwoStars)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    Unlock(9);
    // Levels 2 and 4 have 2 and 1 stars and get a marker; levels 1 and 3 have all three stars and
    // get none.
    const int32_t stars[4] = {3, 2, 3, 1};
    LevelButton* buttons[4] = {};
    for (int32_t n = 1; n <= 4; ++n)
    {
        buttons[n - 1] = NewButton(canvas, n, n);
        buttons[n - 1]->set_Stars(stars[n - 1]);
        m_Selection->RegisterLevelButton(buttons[n - 1]);
    }
    // As many markers as levels, so a button without one was passed over and did not just find the
    // pool empty.
    for (int i = 0; i < 4; ++i)
        m_Selection->markerPool->Add(UIObject("Marker", nullptr, Vector2(5, 5))->get_transform());
    auto* ids = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t id : {1, 2, 3, 4})
        ids->Add(id);
    m_Selection->MarkLevels(ids);
    // The 4 taken off are the button's own children, the face and three stars, so what remains is
    // the number of markers.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stars[i] <= 2 ? 1 : 0, buttons[i]->get_transform()->get_childCount() - 4) << "level " << i + 1;

    // A range the player is inside: the levels still ahead of the passed ones are marked.
    Unlock(3);
    auto* inside = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t id : {2, 3, 4})
        inside->Add(id);
    m_Selection->MarkLevels(inside);
    EXPECT_EQ(1, buttons[1]->get_transform()->get_childCount() - 4) << "level 2 passed: its first marker only";
    // Level 3 got no marker in the first round because of its three stars. Now it is the unlocked
    // level and gets one, so the stars are not what decides there. Level 2 is behind it and keeps
    // just the marker it already had.
    EXPECT_EQ(1, buttons[2]->get_transform()->get_childCount() - 4) << "level 3 is the unlocked one";
}

// The quests' markers hear of the chapter and then get its map; with none bound the map goes on without.
TEST_F(ChapterMapTest, TheQuestMarkersHearOfTheChapterThenGetItsMapAndWithoutThemNothingHappens)
{
    auto* map = UIObject("Map", CanvasObject())->AddComponent<ChapterMapView>();
    map->chapterInfo->chapterNumber = 1;
    m_Selection->PrepareQuestMarkers(1);
    m_Selection->AttachQuestMarkers(map);
    // The two calls above ran without any markers bound, and they neither raised nor created some.
    EXPECT_EQ(nullptr, m_Selection->questMarkers);

    auto* markers = Tarvik::New<RecordingQuestMarkers>();
    m_Selection->questMarkers = markers;
    m_Selection->PrepareQuestMarkers(1);
    m_Selection->AttachQuestMarkers(map);
    EXPECT_EQ((std::vector<std::string>{"prepare 1", "attach 1"}), markers->heard);
}

// ---- the map view and the anchors ----

TEST_F(ChapterMapTest, TheLastLevelLiesHalfAStepOnAndNodesAtTheProgressCountAsReached)
{
    ZorvaEngine::GameObject* root = UIObject("Map", CanvasObject(), Vector2(10, 10));
    auto* map = root->AddComponent<ChapterMapView>();
    map->chapterInfo->lastLevelNumber = 4;
    map->chapterInfo->pathSteps = 4;
    EXPECT_FLOAT_EQ(0.25f, map->GetPathProgress(1));
    EXPECT_FLOAT_EQ(0.75f, map->GetPathProgress(3));
    // The first levels are level / pathSteps: 1 / 4 and 3 / 4. The last one does not give 4 / 4 =
    // 1 but 1.5, which also passes a node set beyond the end, such as the one at 1.4 below.
    EXPECT_FLOAT_EQ(1.5f, map->GetPathProgress(4));
    // Level 2 gives exactly 0.5. The node at 0.5 then counts as reached and the one at 0.5001 does
    // not, so the comparison includes equality. The node at 1.4 is reached by the last level
    // alone.
    const float thresholds[4] = {0.25f, 0.5f, 0.5001f, 1.4f};
    for (float threshold : thresholds)
    {
        auto* node = Tarvik::New<MapPathNode>();
        node->reachedObject = UIObject("Reached", root);
        node->unreachedObject = UIObject("Unreached", root);
        node->threshold = threshold;
        map->pathNodes->Add(node);
    }
    // The path's particles are clipped a quarter step past the progress; past the end nothing is clipped.
    ZorvaEngine::GameObject* sparkles = UIObject("PathParticles", root);
    auto* particles = sparkles->AddComponent<ZorvaEngine::ParticleSystem>();
    map->pathParticles->Add(particles);
    map->SetProgress(1);
    EXPECT_FLOAT_EQ(0.3125f, particles->get_shape().get_textureClipThreshold()) << "level 1: 1.25 of its own";
    map->SetProgress(2);
    // (2 + 0.25) / 4 = 0.5625. Level 2 settles what level 1 leaves open: a quarter more of the
    // progress itself would give 0.3125 for level 1 as well, but 0.625 here.
    EXPECT_FLOAT_EQ(0.5625f, particles->get_shape().get_textureClipThreshold());
    const bool reached[4] = {true, true, false, false};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(reached[i], (*map->pathNodes)[i]->reachedObject->get_activeSelf()) << thresholds[i];
        EXPECT_EQ(!reached[i], (*map->pathNodes)[i]->unreachedObject->get_activeSelf()) << thresholds[i];
    }
    map->SetProgress(4);
    EXPECT_TRUE((*map->pathNodes)[3]->reachedObject->get_activeSelf()) << "the last level reaches the path's end";
    // The last level's progress is 1.5, yet the threshold stops at 1.
    EXPECT_FLOAT_EQ(1.0f, particles->get_shape().get_textureClipThreshold());

    // The record of a system's clip texture: its name, whether an atlas packs it, and clearing it.
    EXPECT_EQ(nullptr, Tarvik::New<ParticleShapeTexture>(particles)->textureName);
    // Null is passed for the atlas on purpose: without a texture the answer has to be false before
    // the atlas is used.
    EXPECT_FALSE(Tarvik::New<ParticleShapeTexture>(particles)->IsInAtlas(nullptr)) << "no texture, no atlas asked";
    ZorvaEngine::Texture2D* path = TextureOf(2, 1, [](int x, int) { return ColorRGBA32(255, 255, 255, x * 255); });
    path->set_name(Tarvik::String::New("PathClip"));
    particles->get_shape().set_texture(path);
    auto* record = Tarvik::New<ParticleShapeTexture>(particles);
    EXPECT_EQ("PathClip", Tarvik::Ref<Tarvik::String>(record->textureName)->ToUtf8());
    ::SpriteAtlas* atlas = CreateObjectFromCode<::SpriteAtlas>();
    m_Objects.insert(m_Objects.begin(), atlas);
    auto* scriptAtlas =
        ZorvaEngine::FromScriptingObject<ZorvaEngine::U2D::SpriteAtlas>(GetOrCreateScriptingWrapper(atlas));
    EXPECT_FALSE(record->IsInAtlas(scriptAtlas));
    ::Sprite* packed = NativeSprite(NewSprite(path));
    // The atlas was empty at the first question. Once a sprite with the clip texture's name is
    // packed, the same record answers true, so the atlas is read at each call and the answer is
    // not kept.
    packed->SetName("PathClip");
    SpriteAtlasData placement;
    placement.texture = PPtr<::Texture2D>(static_cast<::Texture2D*>(path->GetCachedPtr()));
    placement.textureRect = Rectf(0, 0, 2, 1);
    atlas->AddPackedSprite(*packed, placement);
    EXPECT_TRUE(record->IsInAtlas(scriptAtlas));
    record->ClearTexture();
    EXPECT_EQ(nullptr, particles->get_shape().get_texture());
    // The atlas still holds the sprite, but the record has given up its texture and so belongs to
    // none.
    EXPECT_FALSE(record->IsInAtlas(scriptAtlas));

    // The anchors: the home one first, the second only when set; without an anchor transform its own.
    map->homeAnchor = UIObject("Home", root)->AddComponent<MapAnchorPoint>();
    Tarvik::List<MapAnchorPoint*>* anchors = map->GetAnchors();
    ASSERT_EQ(1, anchors->Count());
    EXPECT_EQ(map->homeAnchor, (*anchors)[0]);
    EXPECT_EQ(map->homeAnchor->get_transform(), map->get_HomeAnchorTransform());
    map->secondAnchor = UIObject("Second", root)->AddComponent<MapAnchorPoint>();
    // The list is asked for again after the second anchor is set, and the home anchor has to stay
    // first in it.
    anchors = map->GetAnchors();
    ASSERT_EQ(2, anchors->Count());
    EXPECT_EQ(map->homeAnchor, (*anchors)[0]);
    EXPECT_EQ(map->secondAnchor, (*anchors)[1]);

    // A registry relays a click once per registration.
    auto* registry = Tarvik::New<MapAnchorRegistry>();
    // The leading plus turns the lambda into a plain function, which cannot capture, so the clicks
    // go to a static list. It is cleared for the case that the test runs more than once in a
    // process.
    static std::vector<int32_t> clicks;
    clicks.clear();
    registry->add_AnchorClicked(Tarvik::Action<int32_t>::Create(+[](int32_t id) { clicks.push_back(id); }));
    map->secondAnchor->id = 1;
    registry->Register(map->secondAnchor);
    map->secondAnchor->OnClick();
    registry->Register(map->secondAnchor);
    map->secondAnchor->OnClick();
    // One registration gives one entry for the first click, and the second registration makes the
    // next click count twice: 1 + 2 = 3 entries. Registering again adds a handler and does not
    // replace the old one, so a caller registers an anchor once.
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1}), clicks);
}

// ---- the player's marker ----

TEST_F(ChapterMapTest, TheMarkerStandsOnTheUnlockedLevelHopsOneStepJumpsFartherAndStaysWithoutAPosition)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    auto* markers = Tarvik::New<PlayerMarkerController>(m_Selection, m_Store);
    ZorvaEngine::GameObject* markerObject = UIObject("Marker", canvas, Vector2(20, 20));
    markerObject->AddComponent<ZorvaEngine::Canvas>();
    auto* view = markerObject->AddComponent<PlayerMarkerView>();
    view->animator = markerObject->AddComponent<ZorvaEngine::Animator>();
    view->rect = Tarvik::Cast<ZorvaEngine::RectTransform>(markerObject->get_transform());
    view->canvas = markerObject->GetComponent<ZorvaEngine::Canvas>();
    view->picture = NewImage("Picture", markerObject, Vector2(20, 20));
    // The view is put together here and handed over, so the controller finds a marker and does not
    // go to load the prefab.
    markers->markerView = view;
    Unlock(9);
    // The points follow from the level number: level 3 at (30, 60), level 4 at (40, 80) and level
    // 5 at (50, 100). Level 7 gets no button and therefore no position.
    for (int32_t n = 3; n <= 5; ++n)
        m_Selection->RegisterLevelButton(NewButton(canvas, n, n, Vector2(float(n * 10), float(n * 20))));

    struct Case
    {
        int32_t unlocked, shown;
        bool previous, moved, hop;
    };
    // No position for level 7; 5 after 3 jumps; 4 after 3 hops; 4 after 3 shown already stepped stays still.
    for (const Case& c : {Case{7, 6, false, false, false}, Case{5, 3, false, true, false},
                          Case{4, 3, false, true, true}, Case{4, 3, true, true, false}})
    {
        // A point that none of the levels has, so a marker that was not moved can be recognised.
        view->rect->set_anchoredPosition(Vector2(-1, -1));
        // ShowMarkerAtProgress sets a hop but does not clear an old one, so what an earlier case
        // left would be taken for this case's result.
        markers->pendingMove = nullptr;
        Unlock(c.unlocked);
        m_Store->shownCache = c.shown;
        m_Store->shownIsPrevious = c.previous;
        markers->ShowMarkerAtProgress(canvas->get_transform());
        const Vector2 at = view->rect->get_anchoredPosition();
        if (c.moved)
        {
            EXPECT_EQ(c.unlocked * 10, at.x) << c.unlocked;
            // Level 4 lies at y = 80 and the marker's default offset adds 110, so the marker
            // stands at 190.
            EXPECT_EQ(c.unlocked * 20 + 110, at.y) << "above the button";
            EXPECT_TRUE(view->canvas->get_overrideSorting());
        }
        else
            EXPECT_EQ(-1, at.x) << "not moved";
        EXPECT_EQ(c.hop, markers->pendingMove != nullptr) << c.unlocked << " after " << c.shown;
    }
    // The hop: from level 3, a 0.3 s pause, then half a second towards level 4.
    markers->PlayPendingMove();
    // The last case prepared no hop, so the call had nothing to play and the pending move is still
    // null.
    EXPECT_EQ(nullptr, markers->pendingMove);
    Unlock(4);
    // The shown level is still 3 from the last case. With the flag taken back the step from 3 to 4
    // counts as new, and the next call prepares the hop.
    m_Store->shownIsPrevious = false;
    markers->ShowMarkerAtProgress(canvas->get_transform());
    markers->PlayPendingMove();
    // The marker was placed on level 4 at x = 40. The routine runs up to its first yield within
    // the call, so it is back at 30 before a frame has passed.
    EXPECT_EQ(30, view->rect->get_anchoredPosition().x) << "the hop starts on level 3";
    // The pause of 0.3 s and the hop of 0.5 s make 0.8 s, so one second covers both.
    Run(1.0);
    // In frames of 0.05 s the last step can fall at t = 0.45, which is 0.9 of the way: 30 + 0.9 *
    // 10 = 39. The tolerance allows for that missing last part.
    EXPECT_NEAR(40, view->rect->get_anchoredPosition().x, 1.5) << "and ends by level 4";

    // A finished chapter: the home anchor's stand, its scale, no override sorting.
    ZorvaEngine::GameObject* home = UIObject("Home", canvas);
    markers->ShowMarkerAt(home->get_transform(), 0.3f);
    // The marker exists already, so it is moved under the home object and not created a second
    // time.
    EXPECT_EQ(home->get_transform(), view->get_transform()->get_parent());
    EXPECT_FLOAT_EQ(0.3f, view->get_transform()->get_localScale().x);
    EXPECT_FALSE(view->canvas->get_overrideSorting());
    EXPECT_TRUE(markers->get_IsMarkerShown());
}

// ---- chests ----

class ChestTest : public ChapterMapTest
{
protected:
    MapChestTracker* Tracker()
    {
        auto* tracker = Tarvik::New<MapChestTracker>();
        // The loader is replaced before Construct, so the tracker works with the fixture's economy
        // from the beginning.
        tracker->loadEconomy = &ChestEconomyOf;
        tracker->Construct(m_Store, nullptr, m_Selection, m_Profile, m_Bus);
        return Hold(tracker);
    }
    MapChestView* View(int32_t chestId = 1)
    {
        ZorvaEngine::GameObject* object = UIObject("Chest", CanvasObject(), Vector2(40, 40));
        // The object stays inactive until its parts are assigned, so the view starts up with its
        // button and bar in place. Activated earlier, it would start with null fields.
        object->SetActive(false);
        auto* view = object->AddComponent<MapChestView>();
        view->chestId = chestId;
        view->button = NewImage("Face", object, Vector2(40, 40))->get_gameObject()->AddComponent<ZorvaEngine::UI::Button>();
        view->passedObject = UIObject("Passed", object);
        view->notPassedObject = UIObject("NotPassed", object);
        view->levelsDoneOverlay = UIObject("Done", object);
        view->readyOverlay = UIObject("Ready", object);
        ZorvaEngine::GameObject* barObject = UIObject("Bar", object, Vector2(30, 6));
        // The bar is attached from the start and no placeholder is set, so AttachBar has nothing
        // to do. The reward strip is left out; the test that needs it adds one before it binds a
        // chest.
        view->bar = barObject->AddComponent<ChestProgressBar>();
        view->bar->fill = NewImage("Fill", barObject, Vector2(30, 6));
        view->bar->highlight = UIObject("Highlight", barObject);
        object->SetActive(true);
        return view;
    }
};

TEST_F(ChestTest, AFourLevelChestCountsWinsThenRestartsAtZeroAndCountsTheStarsUp)
{
    Unlock(4);
    Won(1, 3);
    Won(2, 2);
    Won(3, 1);
    MapChestTracker* tracker = Tracker();
    MapChestView* view = View();
    tracker->RegisterView(view);
    MapChest* chest = view->get_Chest();
    ASSERT_NE(nullptr, chest);
    EXPECT_EQ(12, chest->MaxStars);
    EXPECT_FALSE(chest->StarMode);
    // Three wins, although they brought 3 + 2 + 1 = 6 stars: in the first phase the chest counts
    // levels won.
    EXPECT_EQ(3, chest->Progress);
    EXPECT_EQ(MapChest::kOpen, chest->Stage);
    EXPECT_EQ(MapChest::kInside, chest->Position);
    static std::vector<int32_t> steps;
    steps.clear();
    // The handler is added after the view is registered, so the list holds only the steps that the
    // fourth win causes.
    Tarvik::AddHandler(chest->ProgressChanged, Tarvik::Action<int32_t>::Create(+[](int32_t v) { steps.push_back(v); }));
    tracker->Subscribe();

    // The fourth win, with 2 stars.
    Won(4, 2);
    // The store is brought up to date before the event is raised, because the event carries just
    // the change of level 4 and the totals come from the store.
    Unlock(5);
    Tarvik::Ref<LevelProgressStore>(m_Store)->StarsChanged->Invoke(Tarvik::New<StarsChange>(4, 0, 2));
    tracker->ApplyPendingChange();
    Wait(5000);
    EXPECT_TRUE(chest->StarMode);
    // The fourth win completes the first phase at 4. The chest then starts again at 0 in star mode
    // and climbs one step at a time to 3 + 2 + 1 + 2 = 8.
    EXPECT_EQ((std::vector<int32_t>{4, 0, 1, 2, 3, 4, 5, 6, 7, 8}), steps);
    EXPECT_EQ(8, chest->Progress);
    // Level 5 is unlocked and the chest's levels end at 4, so the player is now beyond it.
    EXPECT_EQ(MapChest::kPassed, chest->Position);
    EXPECT_TRUE(view->levelsDoneOverlay->get_activeSelf());
    EXPECT_FALSE(view->bar->highlight->get_activeSelf()) << "the pulse ends off";
}

TEST_F(ChestTest, StagesPositionsAndTapsFollowTheStoredStatesAndTheStars)
{
    Unlock(7);
    for (int32_t id = 1; id <= 4; ++id)
        Won(id, 2);
    MapChestTracker* tracker = Tracker();
    MapChestView* view = View();
    tracker->RegisterView(view);
    MapChest* chest = view->get_Chest();
    EXPECT_EQ(MapChest::kPassed, chest->Position);
    EXPECT_TRUE(view->passedObject->get_activeSelf());
    EXPECT_FALSE(view->notPassedObject->get_activeSelf());
    int positions = 0;
    static int* s_Positions;
    // The handler is a plain function without captures, so it reaches this test's counter through
    // a static pointer that is set anew on each run.
    s_Positions = &positions;
    Tarvik::AddHandler(chest->PositionChanged, Tarvik::Action<int32_t>::Create(+[](int32_t) { ++*s_Positions; }));
    tracker->UpdatePosition(chest);
    // The position was worked out when the view was registered. Computing the same value again
    // raises no event, so followers hear only of real changes.
    EXPECT_EQ(0, positions) << "still passed: nothing set";

    // Star mode with 8 of 12: a ready stage below the maximum ignores a tap.
    ASSERT_TRUE(chest->StarMode);
    chest->SetStage(MapChest::kReady);
    view->OnClicked();
    // Four levels with 2 stars make 8 of 12. The stage alone is not enough for a tap to open the
    // chest; the stars have to be complete too.
    EXPECT_EQ(MapChest::kReady, chest->Stage);
    // Opening an open chest does nothing.
    chest->SetStage(MapChest::kOpen);
    tracker->OpenChest(2);
    // The sound belongs to the change of stage: an open chest keeps its stage and stays silent,
    // while the locked one below plays it exactly once.
    EXPECT_TRUE(Sounds().empty());
    // A locked one opens with its sound.
    chest->SetStage(MapChest::kLocked);
    tracker->OpenChest(2);
    EXPECT_EQ(MapChest::kOpen, chest->Stage);
    EXPECT_EQ(std::vector<std::string>{MapChestTracker::kOpenSound}, Sounds());

    // Stored as taken: taps do nothing, whatever the stage.
    m_Profile->MarkBonusBoxClaimed(1);
    chest->SetStage(MapChest::kReady);
    // Ready and 12 of 12, so the missing stars that stopped the earlier tap are no longer a
    // reason. What stops this one is the claim stored in the profile.
    chest->SetProgress(12);
    view->OnClicked();
    EXPECT_EQ(MapChest::kReady, chest->Stage);
}

TEST_F(ChestTest, ABoundViewShowsTheReadyOverlayAndHidesTheBarWhenTakenOrAhead)
{
    MapChestTracker* tracker = Tracker();
    struct Case
    {
        int32_t stage, position;
        bool ready, bar, strip;
    };
    // The overlay follows the ready stage. The bar goes when the chest is taken or still ahead of
    // the player. The strip shows for the open and locked stages and is hidden for ready and
    // taken, whatever the position.
    for (const Case& c : {Case{MapChest::kReady, MapChest::kInside, true, true, false},
                          Case{MapChest::kTaken, MapChest::kInside, false, false, false},
                          Case{MapChest::kOpen, MapChest::kAhead, false, false, true},
                          Case{MapChest::kLocked, MapChest::kPassed, false, true, true}})
    {
        MapChestView* view = View();
        view->rewardStrip = UIObject("Strip", view->get_gameObject())->AddComponent<RewardStripView>();
        MapChest* chest = tracker->CreateChest(1);
        // Stage and position are written to the fields before the chest is bound, without events,
        // so the view has to read the present state in Bind and cannot wait for a change to tell
        // it.
        chest->Stage = c.stage;
        chest->Position = c.position;
        view->Bind(chest);
        EXPECT_EQ(c.ready, view->readyOverlay->get_activeSelf()) << c.stage << "/" << c.position;
        EXPECT_EQ(c.bar, view->get_BarObject()->get_activeSelf()) << c.stage << "/" << c.position;
        EXPECT_EQ(c.strip, view->get_RewardStripObject()->get_activeSelf()) << c.stage << "/" << c.position;
        // The strip opening reports like a tap.
        MapChest* heard = nullptr;
        static MapChest** s_Heard;
        s_Heard = &heard;
        view->add_Clicked(Tarvik::Action<MapChest*>::Create(+[](MapChest* tapped) { *s_Heard = tapped; }));
        view->rewardStrip->panel = UIObject("Panel", view->get_gameObject());
        // Raises the strip's event directly. The view was bound with the strip in place, so it
        // follows the event and passes its own chest on.
        view->rewardStrip->Opened->Invoke();
        EXPECT_EQ(chest, heard);
    }
    // A bar already attached stays: a second attach finds no placeholder to replace.
    MapChestView* view = View();
    ChestProgressBar* bar = view->bar;
    view->AttachBar();
    EXPECT_EQ(bar, view->bar);
}

// ---- the chapter controller ----

class ControllerTest : public ChapterMapTest
{
protected:
    ChapterMapController* Controller()
    {
        auto* controller = Tarvik::New<ChapterMapController>();
        auto* tracker = Tarvik::New<MapChestTracker>();
        tracker->loadEconomy = &ChestEconomyOf;
        tracker->Construct(m_Store, nullptr, m_Selection, m_Profile, m_Bus);
        // The parts are built over the fixture's store, selection and profile, so what a test sets
        // there is what the controller and its helpers read.
        controller->Construct(m_Popups, m_Store, tracker, Tarvik::New<MapAnchorRegistry>(), m_Selection, m_Profile,
                              Tarvik::New<PlayerMarkerController>(m_Selection, m_Store), m_Bus);
        return Hold(controller);
    }
    void TearDown() override
    {
        // The switch may still have continuations waiting that use the objects made here, so they
        // run first. The engine objects in m_Made are destroyed by hand, and the shared teardown
        // follows.
        Drain();
        for (::Object* made : m_Made)
            DestroyObjectHighLevel(made);
        m_Made.clear();
        ChapterMapTest::TearDown();
    }
    // Chapter 0's map of five levels, shown by the controller.
    ChapterMapView* ShownMap(ChapterMapController* controller)
    {
        auto* map = UIObject("Map", CanvasObject())->AddComponent<ChapterMapView>();
        map->chapterInfo->chapterNumber = 0;
        map->chapterInfo->lastLevelNumber = 5;
        // Sets the map directly as the one on show, so a test starts in chapter 0 without loading
        // anything.
        controller->currentMapView = map;
        return map;
    }
    // Window 21 over the skeleton test rig: it appears with "turn" ("wave" forward) and leaves with "wave"
    // ("blink" forward).
    DownloadPopup* NewDownloadPopup()
    {
        ZorvaEngine::GameObject* host = UIObject("Download", CanvasObject());
        host->SetActive(false);
        auto* popup = host->AddComponent<DownloadPopup>();
        popup->registry = m_Popups;
        popup->signalBus = m_Bus;
        popup->root = UIObject("Root", host);
        popup->slider = UIObject("Slider", popup->root)->AddComponent<ZorvaEngine::UI::Slider>();
        popup->countText = UIObject("Count", popup->root)->AddComponent<ZorvaEngine::UI::Text>();
        ZorvaEngine::GameObject* figure = UIObject("Character", popup->root, Vector2(100, 100));
        // The figure is inactive until its skeleton data is complete, for the same reason as the
        // host around it: neither should start with half its fields set.
        figure->SetActive(false);
        popup->character = figure->AddComponent<Zorva::Kits::Skeletons::SkeletonGraphic>();
        auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<Zorva::Kits::Skeletons::SkeletonDataAsset>();
        m_Made.push_back(static_cast<::Object*>(asset->GetCachedPtr()));
        asset->set_name(Tarvik::String::New("rig"));
        asset->skeletonJSON = skeletontest::RigText(m_Made, "rig.json", skeletontest::kJson);
        asset->atlasText = skeletontest::RigText(m_Made, "rig.atlas", skeletontest::kAtlas);
        asset->materials = Tarvik::Array<ZorvaEngine::Material*>::New(0);
        asset->scale = 1;
        popup->character->skeletonDataAsset = asset;
        figure->SetActive(true);
        popup->appearAnimation = Tarvik::String::New("turn");
        popup->appearAnimationAlt = Tarvik::String::New("wave");
        popup->disappearAnimation = Tarvik::String::New("wave");
        popup->disappearAnimationAlt = Tarvik::String::New("blink");
        // The idle animation has the same name as the alternative appear animation. In the list
        // that RunSwitch collects, appearing and waiting therefore melt into a single "wave".
        popup->idleAnimation = Tarvik::String::New("wave");
        host->SetActive(true);
        popup->character->Initialize(false);
        return popup;
    }
    // Frames of the task clock and the character until the switch ends (or the frames run out).
    void RunSwitch(ChapterMapController* controller, DownloadPopup* popup, std::vector<std::string>* animations)
    {
        // The limit of 100 rounds ends the loop if the switch gets stuck; the caller then sees
        // busy still set. A round moves the clock by 10 ms but the character by 0.1 s, so the
        // animations finish within few rounds.
        for (int i = 0; i < 100 && controller->busy; ++i)
        {
            m_Tasks.Advance(10);
            Drain();
            auto* entry = popup->character->get_AnimationState()->GetCurrent(0);
            const std::string name = entry != nullptr ? entry->get_Animation()->get_Name()->ToUtf8() : "";
            // A name is added only when it differs from the last one, so an animation that plays
            // over many rounds gives one entry.
            if (animations != nullptr && !name.empty() && (animations->empty() || animations->back() != name))
                animations->push_back(name);
            popup->character->AdvanceAndApply(0.1f);
            // Drained a second time because the end of an animation can also release the switch,
            // not just the clock.
            Drain();
        }
    }

    std::vector<::Object*> m_Made;
};

TEST_F(ControllerTest, TheNextChapterStaysLockedUntilItsPredecessorIsFinishedAndBusyEnds)
{
    auto* box = Tarvik::New<RecordingBox>();
    m_Popups->Register(WindowIds::kMessageBoxWindow, box);
    ChapterMapController* controller = Controller();
    ShownMap(controller);
    int switched = 0;
    static int* s_Switched;
    s_Switched = &switched;
    controller->add_ChapterSwitched(Tarvik::Action<>::Create(+[] { ++*s_Switched; }));
    // Chapter 0 has five levels. At 3 the player is in the middle of it; at 5 the last level is
    // open but not yet won. Both leave chapter 1 locked.
    for (int32_t unlocked : {3, 5})
    {
        m_Profile->SetLastLevelUnlocked(unlocked);
        box->shown->Clear();
        controller->OpenChapter(1);
        Drain();
        // The message appears once for each attempt, and busy is free again afterwards, so the
        // second attempt is not swallowed by the first.
        ASSERT_EQ(1, box->shown->Count()) << unlocked;
        EXPECT_EQ("Finish this chapter first",
                  Tarvik::Cast<MessageBoxArgs>((*box->shown)[0])->message->ToUtf8());
        EXPECT_FALSE(controller->busy);
        EXPECT_EQ(0, switched) << "no switch";
        EXPECT_EQ(0, m_Profile->get_CurrentChapter());
    }
}

TEST_F(ControllerTest, ASwitchEndedByAnErrorClearsBusySoTheNextOneStarts)
{
    ChapterMapController* controller = Controller();
    // No map shown: the routine fails at once.
    controller->OpenChapter(1);
    Drain();
    EXPECT_FALSE(controller->busy);
    EXPECT_GT(m_Log->Count("NullReferenceException"), 0) << "the error is logged";
    // Set by hand to act as a switch in progress. OpenChapter has to return and leave the flag to
    // the switch that owns it.
    controller->busy = true;
    controller->OpenChapter(1);
    EXPECT_TRUE(controller->busy) << "a switch already running ignores a second one";
}

TEST_F(ControllerTest, AFreshUnlockIsOneLevelBelowUntilTheRevealAndAPendingGainAnimatesFromTheOldStars)
{
    ChapterMapController* controller = Controller();
    ZorvaEngine::GameObject* root = UIObject("Map", CanvasObject());
    auto* map = root->AddComponent<ChapterMapView>();
    map->chapterInfo->lastLevelNumber = 5;
    map->chapterInfo->pathSteps = 5;
    auto* node = Tarvik::New<MapPathNode>();
    node->reachedObject = UIObject("Reached", root);
    node->unreachedObject = UIObject("Unreached", root);
    // On a path of 5 steps level 3 lies at 3 / 5 = 0.6, and a node exactly at the progress counts
    // as reached.
    node->threshold = 0.6f;
    map->pathNodes->Add(node);
    controller->currentMapView = map;
    m_Profile->SetLastLevelUnlocked(4);
    Unlock(4);
    m_Store->shownCache = 3;
    m_Store->shownIsPrevious = false;
    // Unlocked 4 and shown 3 are one step apart and the step has not been shown. Below, the flag
    // alone and then a gap of two levels each turn the answer to false.
    EXPECT_TRUE(controller->get_HasFreshUnlock());
    m_Store->shownIsPrevious = true;
    EXPECT_FALSE(controller->get_HasFreshUnlock()) << "the step was shown already";
    m_Store->shownCache = 2;
    m_Store->shownIsPrevious = false;
    EXPECT_FALSE(controller->get_HasFreshUnlock()) << "two levels on";
    // Progress after a refresh: level 3 (0.6) reached.
    controller->RefreshMapProgress();
    EXPECT_TRUE(node->reachedObject->get_activeSelf());

    // A gain of level 2 from 1 to 3 stars plays on that level's button with its sounds.
    LevelButton* button = NewButton(root, 2, 2);
    map->levelButtons->Add(button);
    controller->AnimateStarsGain(Tarvik::New<StarsChange>(2, 1, 3));
    EXPECT_EQ(3, button->get_Stars());
    EXPECT_EQ(1u, Sounds().size()) << "star 2 at once, star 3 after the pause";
    Run(0.6);
    EXPECT_EQ(2u, Sounds().size());
}

// Back on the map after a won level: the unlock's presentation plays the pending stars gain on its button and the
// marker's pending hop, once, and brings the map's progress up to the won level (the map was shown a level behind):
// the node after it is reached and the path's particles are clipped past it. The gain is forgotten and the unlock
// counts as shown, so the next entry presents nothing and a later show of the map draws the won stars as they stand.
TEST_F(ControllerTest, TheUnlocksPresentationPlaysThePendingGainAndTheMarkersHopOnce)
{
    ChapterMapController* controller = Controller();
    ZorvaEngine::GameObject* root = UIObject("Map", CanvasObject());
    auto* map = root->AddComponent<ChapterMapView>();
    LevelButton* button = NewButton(root, 1, 1);
    map->levelButtons->Add(button);
    map->chapterInfo->lastLevelNumber = 5;
    map->chapterInfo->pathSteps = 5;
    auto* node = Tarvik::New<MapPathNode>();
    node->reachedObject = UIObject("Reached", root);
    node->unreachedObject = UIObject("Unreached", root);
    // Level 1 of 5 steps lies at 1 / 5 = 0.2, so this node is out of reach at progress 0 and
    // reached as soon as level 1 counts.
    node->threshold = 0.2f;
    map->pathNodes->Add(node);
    auto* particles = UIObject("PathParticles", root)->AddComponent<ZorvaEngine::ParticleSystem>();
    map->pathParticles->Add(particles);
    controller->currentMapView = map;
    Unlock(2);
    m_Profile->SetLastLevelUnlocked(2);
    m_Store->shownCache = 1;
    // As the map is shown with level 2 freshly unlocked: a level behind.
    map->SetProgress(0);
    ASSERT_FALSE(node->reachedObject->get_activeSelf());
    // The gain is placed in the selection directly, as if the level's result had just been
    // reported.
    m_Selection->pendingChange = Tarvik::New<StarsChange>(1, 0, 2);
    int hops = 0;
    // A counter takes the place of the real hop, so the test needs no marker view and can tell one
    // call from two.
    controller->markerController->pendingMove = Tarvik::Action<>::FromLambda([&hops] { ++hops; });
    auto* presenter = Tarvik::New<UnlockPresenter>();
    presenter->mapController = controller;
    // Presented twice in a row. The first round has to use up the gain and the hop, so the second
    // finds neither and the counts below stay as they were.
    for (int k = 0; k < 2; ++k)
        presenter->Present(1);
    EXPECT_EQ(2, button->get_Stars());
    EXPECT_EQ(1, hops);
    EXPECT_TRUE(node->reachedObject->get_activeSelf()) << "level 1 won: the node after it is reached";
    // Level 1 plus a quarter step on a path of 5: 1.25 / 5 = 0.25.
    EXPECT_FLOAT_EQ(0.25f, particles->get_shape().get_textureClipThreshold()) << "a quarter step past it";
    StarsChange* pending = nullptr;
    EXPECT_FALSE(m_Selection->TryGetPendingStarsChange(pending));
    // The shown level has caught up with the unlocked one, which is why no fresh unlock is left.
    EXPECT_EQ(2, m_Store->get_ShownLevel());
    EXPECT_FALSE(controller->get_HasFreshUnlock());
}

// A chapter not on the device downloads behind window 21; answers 2 (the application is too old), 3 (the
// update failed, the chapter not in the manifest) and 4 (the chapter failed) each show their message, switch
// nothing and still end the switch with ChapterSwitched; the character appears and leaves each time.
TEST_F(ControllerTest, ADownloadThatFailsShowsItsMessageSwitchesNothingAndStillEndsTheSwitch)
{
    Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(
        "map.chapter.link=Update the game\nmap.chapter.failed=Chapter {0} failed\n"
        "map.chapter.unavailable=Not there yet\n"));
    auto* box = Tarvik::New<RecordingBox>();
    m_Popups->Register(WindowIds::kMessageBoxWindow, box);
    DownloadPopup* popup = NewDownloadPopup();
    ChapterMapController* controller = Controller();
    ChapterMapView* map = ShownMap(controller);
    auto* downloader = Hold(Tarvik::New<FixedDownloader>());
    controller->contentCache = downloader;
    int switched = 0;
    static int* s_Switched;
    s_Switched = &switched;
    controller->add_ChapterSwitched(Tarvik::Action<>::Create(+[] { ++*s_Switched; }));
    // The id joined from 1 and 1 belongs to the next chapter, so chapter 0 counts as finished and
    // the lock does not stop the switch before the download.
    m_Profile->SetLastLevelUnlocked(NumberUtil::ConcatInts(1, 1));

    struct Case
    {
        int32_t result;
        const char* message;
        bool twoButtons;
    };
    // The second message takes the chapter number for its {0}. Only answer 2 gives the player a
    // choice, so it alone has two buttons and something to do on confirming.
    for (const Case& c : {Case{2, "Update the game", true}, Case{4, "Chapter 1 failed", false},
                          Case{3, "Not there yet", false}})
    {
        SCOPED_TRACE(c.result);
        downloader->result = c.result;
        downloader->asked.clear();
        box->shown->Clear();
        // The counter runs on through all the cases, so each one is compared with its own starting
        // value.
        const int before = switched;
        std::vector<std::string> animations;
        controller->OpenChapter(1);
        RunSwitch(controller, popup, &animations);
        ASSERT_FALSE(controller->busy) << "the switch ended";
        // One request for each attempt, and it covers everything from the current chapter to the
        // wanted one.
        EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 1}}), downloader->asked) << "chapters 0 to 1";
        ASSERT_EQ(1, box->shown->Count());
        auto* args = Tarvik::Cast<MessageBoxArgs>((*box->shown)[0]);
        EXPECT_EQ(c.message, args->message->ToUtf8());
        EXPECT_EQ(c.twoButtons, !args->singleButton);
        EXPECT_EQ(c.twoButtons, args->onConfirm != nullptr) << "only the link message opens a page";
        EXPECT_EQ(before + 1, switched) << "ChapterSwitched all the same";
        EXPECT_EQ(map, controller->currentMapView) << "no switch";
        EXPECT_TRUE(ZorvaEngine::Object::op_Implicit(map));
        // The profile keeps chapter 0 although the switch was announced; listeners of
        // ChapterSwitched therefore cannot take the event as proof of a new chapter.
        EXPECT_EQ(0, m_Profile->get_CurrentChapter());
        // Forward: the alternative appear, then its disappear; the popup is hidden again.
        EXPECT_EQ((std::vector<std::string>{"wave", "blink"}), animations);
        EXPECT_FALSE(popup->root->get_activeSelf());
    }
    // The link message's second button only declines.
    m_Log->Clear();
    downloader->result = 2;
    box->shown->Clear();
    controller->OpenChapter(1);
    RunSwitch(controller, popup, nullptr);
    Tarvik::Cast<MessageBoxArgs>((*box->shown)[0])->onCancel->Invoke();
    EXPECT_EQ(1, m_Log->Count("Update page declined"));
}

// A second tap while the character is still appearing is ignored: one download, one switch event.
TEST_F(ControllerTest, ASecondOpenDuringASwitchIsIgnored)
{
    auto* box = Tarvik::New<RecordingBox>();
    m_Popups->Register(WindowIds::kMessageBoxWindow, box);
    DownloadPopup* popup = NewDownloadPopup();
    ChapterMapController* controller = Controller();
    ShownMap(controller);
    auto* downloader = Hold(Tarvik::New<FixedDownloader>());
    downloader->result = 4;
    controller->contentCache = downloader;
    m_Profile->SetLastLevelUnlocked(NumberUtil::ConcatInts(1, 1));
    controller->OpenChapter(1);
    // OpenChapter returns with the flag set and the switch waiting, since neither the clock nor
    // the character has moved. The second call falls into exactly that moment.
    EXPECT_TRUE(controller->busy);
    controller->OpenChapter(1);
    RunSwitch(controller, popup, nullptr);
    EXPECT_FALSE(controller->busy);
    EXPECT_EQ(1u, downloader->asked.size());
    // The switch ends with the failure message of answer 4. A second switch would have shown it
    // twice.
    EXPECT_EQ(1, box->shown->Count());
}

// The saved avatar's picture goes on the marker; an id the catalogue lacks raises, -1 keeps the picture.
TEST_F(ControllerTest, TheSavedAvatarsPictureStandsOnTheMarkerAndAnUnknownOneRaises)
{
    ChapterMapController* controller = Controller();
    auto* catalogue = Tarvik::New<AvatarCatalogue>();
    m_Made.push_back(static_cast<::Object*>(catalogue->GetCachedPtr()));
    ZorvaEngine::Sprite* pictures[2] = {SpriteIn({200, 40, 40}), SpriteIn({40, 200, 40})};
    for (int32_t id = 0; id < 2; ++id)
    {
        auto* entry = Tarvik::New<AvatarEntry>();
        entry->Id = id;
        entry->Sprite = pictures[id];
        catalogue->Entries->Add(entry);
    }
    controller->avatarCatalogue = catalogue;
    ZorvaEngine::GameObject* markerObject = UIObject("Marker", CanvasObject(), Vector2(20, 20));
    auto* view = markerObject->AddComponent<PlayerMarkerView>();
    // Only the picture is assigned, because setting the avatar touches no other part of the
    // marker.
    view->picture = NewImage("Picture", markerObject, Vector2(20, 20));
    controller->markerController->markerView = view;

    m_Profile->set_AvatarId(1);
    controller->ApplySavedAvatar();
    EXPECT_EQ(pictures[1], view->picture->get_sprite());
    // -1 is not looked up in the catalogue: it does not raise, and the picture set before stays.
    controller->ApplyAvatar(-1);
    EXPECT_EQ(pictures[1], view->picture->get_sprite()) << "-1 keeps the picture";
    m_Profile->set_AvatarId(7);
    EXPECT_THROW(controller->ApplySavedAvatar(), Tarvik::ThrownException);
    // The catalogue holds the ids 0 and 1. The lookup of 7 raises before the marker is touched, so
    // the old picture remains.
    EXPECT_EQ(pictures[1], view->picture->get_sprite());
}

// The home screen's play button plays the unlocked level through its map button, while the map shows it.
TEST_F(ControllerTest, TheLauncherPlaysTheUnlockedLevelsButtonOnlyWhileTheMapShowsItAndAnnouncesChangesOnce)
{
    ChapterMapController* controller = Controller();
    // Window 4 is the drawn level popup elsewhere; here a stand-in the selection passes by.
    m_Popups->Register(LevelSelectionController::kLevelWindow, Tarvik::New<RecordingBox>());
    auto* launcher = Hold(Tarvik::New<LevelLauncher>());
    launcher->Construct(m_Store, m_Selection, controller, m_Bus);
    static std::vector<int32_t> s_Clicked, s_Changes;
    s_Clicked.clear();
    s_Changes.clear();
    // One handler for all three buttons; it records the level id, so the list shows which button
    // was pressed as well as how often.
    auto* clicked = Tarvik::Action<LevelInfo*>::Create(+[](LevelInfo* info) { s_Clicked.push_back(info->levelId); });
    launcher->add_CanPlayChanged(Tarvik::Action<bool>::Create(+[](bool can) { s_Changes.push_back(can ? 1 : 0); }));
    ZorvaEngine::GameObject* canvas = CanvasObject();
    for (int32_t id = 1; id <= 3; ++id)
    {
        LevelButton* button = NewButton(canvas, id, id, Vector2(0, float(id * 70)));
        m_Selection->RegisterLevelButton(button);
        button->add_Clicked(clicked);
    }

    // Level 2 of the three on the map, so a launcher that took the first or the last button would
    // be noticed.
    Unlock(2);
    EXPECT_TRUE(launcher->get_CanPlay());
    launcher->Launch();
    EXPECT_EQ(std::vector<int32_t>{2}, s_Clicked) << "the unlocked level's button is clicked";
    m_Bus->Fire<MapReady>();
    m_Bus->Fire<MapReady>();
    // Both signals find the same answer. The first differs from the starting state and is
    // announced, the second changes nothing and stays silent.
    EXPECT_EQ(std::vector<int32_t>{1}, s_Changes) << "a new map announces the change once";

    // A finished chapter: the unlocked level is on the next chapter's map.
    Unlock(NumberUtil::ConcatInts(1, 1));
    // The unlocked level has no button among the three registered ones. The answer is worked out
    // when asked, although no signal has come since the unlock.
    EXPECT_FALSE(launcher->get_CanPlay());
    launcher->Launch();
    EXPECT_EQ(std::vector<int32_t>{2}, s_Clicked) << "nothing to play";
    controller->ChapterSwitched->Invoke();
    // The change to "cannot play" reaches the listeners only with the switch event, even though
    // get_CanPlay already answered so before it.
    EXPECT_EQ((std::vector<int32_t>{1, 0}), s_Changes) << "a chapter switch reads it again";
}
} // namespace chaptermaptest
