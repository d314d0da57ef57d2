// The comics on the UI package's canvas fixture (Mesa): pages that fade their panels in on the frame clock
// (read back through the blend over a grey backdrop), turn touches into taps and swipes, the comics window's
// first and repeat showings, its strip moves, and the comics service between the profile and the window.

#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/menu/ComicPage.h"
#include "game/ui/menu/ComicsService.h"
#include "game/ui/menu/ComicsWindow.h"
#include "game/ui/windows/LockCounter.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace comicstest
{
using namespace canvaspixels;
using namespace Game;
using Zorva::Kits::TweenKit;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector2Int;
using ZorvaEngine::Vector3;

// Three 80 x 80 panels in a row across the middle of the screen, each a flat colour of its own.
struct PanelLook
{
    // Fills the panel's whole texture, so any pixel inside the panel can stand for it.
    ColorRGBA32 colour;
    // Seconds on the frame clock, copied into ComicPanel::delay.
    float delay;
    // Offset of the panel's centre from the middle of the canvas. With 80 wide panels at -120, 0
    // and 120 a gap of 40 stays between neighbours, where the backdrop can be read.
    float x;
};
// Each panel colour differs from this grey by far more than the tolerance of Near, so a hidden
// panel and a whole one cannot be mistaken for each other.
const ColorRGBA32 kBackdrop(128, 128, 128, 255);
const std::vector<PanelLook> kLevelTwoPanels = {{ColorRGBA32(220, 40, 40, 255), 0.0f, -120.0f},
                                                {ColorRGBA32(40, 200, 60, 255), 1.5f, 0.0f},
                                                {ColorRGBA32(50, 80, 230, 255), 3.0f, 120.0f}};
// Screen pixel of a panel's centre: canvas (x, 0) is screen (x + 200, 150).
int ScreenX(const PanelLook& panel)
{
    // The three panels land on 80, 200 and 320.
    return int(panel.x) + 200;
}

// Sets up what the comics need around them: silent audio, a two-line text table, a registry, a
// profile kept in memory, and a canvas with an inactive corner for prefabs. Tests build pages or a
// window with the New helpers, advance time with Run, and read the result from panel alphas, drawn
// pixels or counters. Time moves only when a test asks for frames, so the moments it checks are
// repeatable.
class ComicsTest : public ImageTest
{
protected:
    // The script images whose classes the tests create: the kits, the game and the text package.
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage};
    }
    void SetUp() override
    {
        ImageTest::SetUp();
        // The window copies its page prefabs: the script fields' copy routines, as scripting start makes them.
        CreateTransferFunctionScriptingTraits();
        TweenKit::Init();
        // The output is static and would outlive the test, so it gets a handler that does nothing
        // here and is set back to null in TearDown. The text table below is handled the same way.
        GameAudioManager::Output =
            Tarvik::Action<Tarvik::String*, int32_t, float>::FromLambda([](Tarvik::String*, int32_t, float) {});
        // Two different titles let a test tell the one for a single page from the one for several.
        Zorva::Kits::LocalizationTable::set_Current(
            Zorva::Kits::LocalizationTable::FromText("comics.title=Story\ncomics.title.pages=Stories\n"));
        m_Registry = Hold(Tarvik::New<KeyedObjectMap>());
        m_Profile = Hold(Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>()));
        m_Canvas = CanvasObject();
        m_Prefabs = UIObject("Prefabs", m_Canvas, Vector2(400, 300));
        // Pages built below this object stay inactive in the hierarchy even after their own
        // SetActive(true), so a prefab neither wakes nor draws; the window's copies do.
        m_Prefabs->SetActive(false);
        Frame(0.1);
    }
    // Undoes SetUp from the game's side towards the engine's: statics first, then the held
    // objects, then the callbacks still waiting for the end of a frame. The copy routines go after
    // those, and the base fixture last.
    void TearDown() override
    {
        TweenKit::Clear();
        GameAudioManager::Output = nullptr;
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        for (Tarvik::GCHandle handle : m_Held)
            Tarvik::FreeHandle(handle);
        m_Held.clear();
        TriggerEndOfFrameCallbacks();
        SerializationCache::Clear();
        DestroyTransferFunctionScriptingTraits();
        ImageTest::TearDown();
    }
    // Keeps a script object alive through a strong handle until TearDown. Objects known only to
    // this fixture's C++ fields or to a test's locals need it, since the collector may run during
    // any frame.
    template <class T> T* Hold(T* object)
    {
        m_Held.push_back(Tarvik::NewStrongHandle(object));
        return object;
    }
    // Frames of 20 ms: each 10 ms step of a fade resumes in the next frame. Tweens move on the same clock.
    void Run(double seconds)
    {
        // The small margin stops rounding in the sum from adding a frame: 0.1 seconds are 5
        // frames. A time that is no multiple of 0.02 is rounded up, so 0.03 seconds run 2.
        for (double t = 0.0; t < seconds - 1e-6; t += 0.02)
        {
            Frame(0.02);
            TweenKit::Update(0.02f, 0.02f);
        }
    }
    // A page of the given panels over a 400 x 300 art; built inactive so that it wakes with its panels.
    ComicPage* NewPage(ZorvaEngine::GameObject* parent, int32_t id, const std::vector<PanelLook>& looks,
                       bool withGroup = false)
    {
        ZorvaEngine::GameObject* go = UIObject("Page", parent, Vector2(400, 300));
        go->SetActive(false);
        auto* page = go->AddComponent<ComicPage>();
        page->id = id;
        page->frame = RectOf(go);
        ZorvaEngine::GameObject* art = UIObject("Art", go, Vector2(400, 300));
        page->artwork = RectOf(art);
        for (const PanelLook& look : looks)
        {
            Image* image = NewImage("Panel", art, Vector2(80, 80), Vector2(look.x, 0));
            image->set_sprite(NewSprite(TextureOf(2, 2, [&](int, int) { return look.colour; })));
            auto* panel = image->get_gameObject()->AddComponent<ComicPanel>();
            panel->delay = look.delay;
            // Without a group the field stays unset and the fade is read from the graphic's colour
            // alone; with one, a test can check that both fade together.
            if (withGroup)
                panel->canvasGroup = image->get_gameObject()->AddComponent<ZorvaEngine::CanvasGroup>();
            // Added in the order of the looks, so panel i of a page belongs to entry i of the list
            // it was made from.
            page->panels->Add(panel);
        }
        go->SetActive(true);
        return page;
    }
    // The id is the level the comic belongs to and the number by which the profile remembers it as
    // seen.
    ComicPage* NewPrefab(int32_t id, const std::vector<PanelLook>& looks) { return NewPage(m_Prefabs, id, looks); }
    // Window 27 over a grey backdrop that fills the screen: viewport and strip as large as the screen.
    ComicsWindow* NewWindow()
    {
        ZorvaEngine::GameObject* host = UIObject("Comics", m_Canvas, Vector2(400, 300));
        // Inactive until the fields are filled: the component must not wake with its registry,
        // root or strip unset.
        host->SetActive(false);
        auto* window = Hold(host->AddComponent<ComicsWindow>());
        window->registry = m_Registry;
        window->profile = m_Profile;
        window->root = UIObject("Root", host, Vector2(400, 300));
        // Created before the viewport, so as the earlier sibling it is drawn behind the pages.
        Image* backdrop = NewImage("Backdrop", window->root, Vector2(400, 300));
        backdrop->set_sprite(NewSprite(TextureOf(2, 2, [](int, int) { return kBackdrop; })));
        // Its width of 400 is the distance the strip travels from one page to the next.
        ZorvaEngine::GameObject* viewport = UIObject("Viewport", window->root, Vector2(400, 300));
        window->viewport = RectOf(viewport);
        window->strip = RectOf(UIObject("Strip", viewport, Vector2(400, 300)));
        window->titleText = UIObject("Title", window->root, Vector2(10, 10))->AddComponent<Zorva::Text::RGX_TextBase>();
        // From here on the registry finds the window, so Show with ComicsWindow::kId works.
        host->SetActive(true);
        return window;
    }
    // Takes prefabs. The window makes its own copies of them, so a test has to look at ShownPage
    // and not at the page it passed in.
    static ComicsWindowArgs* Args(bool firstTime, std::initializer_list<ComicPage*> pages)
    {
        auto* args = Tarvik::New<ComicsWindowArgs>();
        args->firstTime = firstTime;
        for (ComicPage* page : pages)
            args->pages->Add(page);
        return args;
    }
    // Reads the colour of the panel's graphic, not its canvas group, and does not clamp: a
    // finished fade may stand slightly above 1.
    static float AlphaOf(ComicPage* page, int i) { return (*page->panels)[i]->graphic->get_color().a; }
    static std::vector<float> Alphas(ComicPage* page)
    {
        std::vector<float> alphas;
        for (int i = 0; i < page->panels->Count(); ++i)
            alphas.push_back(AlphaOf(page, i));
        return alphas;
    }
    // "Class: message" of the script exception the call raises; "" when it raises none.
    static std::string RaisedBy(const std::function<void()>& call)
    {
        // Other C++ exceptions pass through and fail the test. Comparing the result with an empty
        // text makes a failure print the script's class and message.
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& e)
        {
            return e.Get()->GetClass()->Name() + std::string(": ") + e.Get()->GetMessage()->ToUtf8();
        }
        return "";
    }
    static ComicPage* ShownPage(ComicsWindow* window, int i) { return (*window->pages)[i]; }
    static std::string Title(ComicsWindow* window) { return window->titleText->get_text()->ToUtf8(); }
    int Counter(Tarvik::Action<>*& into)
    {
        // The handler keeps a pointer to this element. A deque leaves its elements in place when
        // it grows at the end, while a vector could move them and leave the earlier handlers with
        // dangling pointers.
        int* count = &m_Counts.emplace_back(0);
        into = Tarvik::Action<>::FromLambda([count] { ++*count; });
        // Returns an index for Count, so one test can follow several events.
        return int(m_Counts.size()) - 1;
    }
    int& Count(int index) { return m_Counts[size_t(index)]; }

    // The colour a panel of that alpha leaves over the backdrop.
    static Pixel Blended(ColorRGBA32 colour, float alpha)
    {
        // Clamped because a fade's last step can pass 1. Red 220 at alpha 0.5 over grey 128 gives
        // 174.
        alpha = std::min(1.0f, std::max(0.0f, alpha));
        auto mix = [&](uint8_t c, uint8_t b) { return uint8_t(std::lround(c * alpha + b * (1.0f - alpha))); };
        return Pixel{mix(colour.r, kBackdrop.r), mix(colour.g, kBackdrop.g), mix(colour.b, kBackdrop.b), 255};
    }
    // Allows for rounding in the blend and the read back. Only red, green and blue are compared.
    static bool Near(const Pixel& expected, const Pixel& actual, int tolerance = 2)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(expected[c]) - int(actual[c])) > tolerance)
                return false;
        return true;
    }
    static std::string Text(const Pixel& p)
    {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }

    KeyedObjectMap* m_Registry = nullptr;
    PlayerProfile* m_Profile = nullptr;
    ZorvaEngine::GameObject* m_Canvas = nullptr;
    ZorvaEngine::GameObject* m_Prefabs = nullptr;
    // Handles of everything passed to Hold, freed together in TearDown.
    std::vector<Tarvik::GCHandle> m_Held;
    // One number per Counter call; the handlers write into it directly, so it must not shrink
    // while they can still be raised.
    std::deque<int> m_Counts;
};

TEST_F(ComicsTest, TheFirstComicOfLevelTwoRevealsItsPanelsOneAfterAnotherOnTheFrameClock)
{
    ComicsWindow* window = NewWindow();
    ComicPage* prefab = NewPrefab(2, kLevelTwoPanels);
    m_Registry->Show(ComicsWindow::kId, Args(true, {prefab}));
    // The window's copy is the one that plays, so the Completed handler belongs on it; on the
    // prefab it would not hear this showing.
    ComicPage* page = ShownPage(window, 0);
    Tarvik::Action<>* completed = nullptr;
    const int done = Counter(completed);
    page->add_Completed(completed);

    // After each time, the panels that must be whole; the others must still be the backdrop.
    struct Moment
    {
        double at;
        int whole;
    };
    // Run takes a length and not a moment, so the difference is passed: 1.3, then 1.5, then 2.2
    // seconds. The first two moments lie just before the delays of 1.5 and 3.0, when the next
    // panel must not have begun.
    double now = 0.0;
    for (Moment moment : {Moment{1.3, 1}, Moment{2.8, 2}, Moment{5.0, 3}})
    {
        SCOPED_TRACE(moment.at);
        Run(moment.at - now);
        now = moment.at;
        const std::vector<uint8_t> pixels = DrawFrame();
        for (int i = 0; i < 3; ++i)
        {
            const PanelLook& look = kLevelTwoPanels[size_t(i)];
            const float alpha = i < moment.whole ? 1.0f : 0.0f;
            // The upper clamp forgives a finished fade that passed 1, but a waiting panel must be
            // at exactly 0.
            EXPECT_FLOAT_EQ(alpha, std::min(1.0f, AlphaOf(page, i))) << "panel " << i;
            // The panel reaches 40 pixels to each side, so all three probes lie inside it; the one
            // at 45 further down falls into the gap.
            for (int dx : {-30, 0, 30})
            {
                const Pixel read = At(pixels, ScreenX(look) + dx, 150);
                EXPECT_TRUE(Near(Blended(look.colour, alpha), read)) << "panel " << i << " reads " << Text(read);
            }
            // Just outside the panel the backdrop shows.
            EXPECT_TRUE(Near(Blended(look.colour, 0.0f), At(pixels, ScreenX(look) + 45, 150)));
        }
        // Completed has to wait for the last panel and be raised once.
        EXPECT_EQ(moment.whole == 3 ? 1 : 0, Count(done));
    }
    EXPECT_TRUE(m_Profile->get_SeenComics()->Contains(2));
    EXPECT_TRUE(window->closable);
}

// Compares a half-finished fade with a blend computed from the same alpha, which the whole and
// hidden panels of the test above cannot show.
TEST_F(ComicsTest, AFadeReadsThroughTheBlendAtItsOwnAlpha)
{
    NewImage("Backdrop", m_Canvas, Vector2(400, 300))
        ->set_sprite(NewSprite(TextureOf(2, 2, [](int, int) { return kBackdrop; })));
    PanelLook green = kLevelTwoPanels[1];
    // Starts at once instead of after 1.5 seconds, so 0.3 seconds are enough to be in the middle
    // of the fade.
    green.delay = 0.0f;
    ComicPage* page = NewPage(m_Canvas, 2, {green});
    page->Play(true);
    Run(0.3);
    const float alpha = AlphaOf(page, 0);
    // Guards the pixel check: near 0 or 1 it would pass without proving that anything is blended.
    ASSERT_GT(alpha, 0.2f);
    ASSERT_LT(alpha, 0.8f);
    const Pixel read = At(DrawFrame(), 200, 150);
    EXPECT_TRUE(Near(Blended(kLevelTwoPanels[1].colour, alpha), read)) << alpha << " reads " << Text(read);
}

TEST_F(ComicsTest, ARepeatComicShowsItsPanelsAtOnceAndStaysWholeAfterThePageStarts)
{
    ComicsWindow* window = NewWindow();
    ComicPage* prefab = NewPrefab(2, kLevelTwoPanels);
    ASSERT_EQ("", RaisedBy([&] { m_Registry->Show(ComicsWindow::kId, Args(false, {prefab})); }));
    // The page's own start comes in these frames and must not hide the panels that the showing has
    // already made whole.
    Run(0.1);
    const std::vector<uint8_t> pixels = DrawFrame();
    for (const PanelLook& look : kLevelTwoPanels)
        EXPECT_TRUE(Near(Blended(look.colour, 1.0f), At(pixels, ScreenX(look), 150)));
    EXPECT_TRUE(window->closable);
    // One page takes the singular title; the strip test below sees the plural one for two pages.
    EXPECT_EQ("Story", Title(window));
}

TEST_F(ComicsTest, APageWithoutPanelsCompletesOnlyThroughShowAllNow)
{
    ComicPage* page = NewPage(m_Canvas, 4, {});
    Tarvik::Action<>* completed = nullptr;
    const int done = Counter(completed);
    page->add_Completed(completed);
    // With no panel to finish, playing never raises Completed, however long it runs. A tap is what
    // ends such a page, through ShowAllNow.
    page->Play(true);
    Run(2.0);
    EXPECT_EQ(0, Count(done));
    page->ShowAllNow();
    EXPECT_EQ(1, Count(done));
}

TEST_F(ComicsTest, ShowAllNowJumpsTheRestToFullAndCompletesOnceWhateverTheStoppedRoutinesLeft)
{
    ComicPage* page = NewPage(m_Canvas, 2, kLevelTwoPanels, true);
    Tarvik::Action<>* completed = nullptr;
    const int done = Counter(completed);
    page->add_Completed(completed);
    page->Play(true);
    // The second panel's delay of 1.5 is 0.3 seconds past, so one panel is whole, one is fading
    // and the third still waits: ShowAllNow meets all three states.
    Run(1.8);
    EXPECT_EQ(1, page->shownCount) << "the first panel has shown";
    EXPECT_LT(AlphaOf(page, 1), 1.0f);
    EXPECT_FLOAT_EQ(AlphaOf(page, 1), (*page->panels)[1]->canvasGroup->get_alpha()) << "faded together";
    page->ShowAllNow();
    EXPECT_EQ((std::vector<float>{1, 1, 1}), Alphas(page));
    EXPECT_EQ(1, Count(done));
    // Long past the last delay of 3.0, so a routine that had survived would have finished and
    // raised Completed again.
    Run(6.0);
    EXPECT_EQ(1, Count(done)) << "no routine is left to complete it again";
    EXPECT_EQ((std::vector<float>{1, 1, 1}), Alphas(page));
    for (ComicPanel* panel : *page->panels)
        EXPECT_FLOAT_EQ(1.0f, panel->canvasGroup->get_alpha());
}

TEST_F(ComicsTest, ATouchIsATapUpToAHundredPixelsAndElseASwipeAlongItsLongerAxis)
{
    ComicPage* page = NewPage(m_Canvas, 1, {});
    std::vector<std::string> heard;
    std::vector<std::string>* into = &heard;
    page->add_Tapped(Tarvik::Action<>::FromLambda([into] { into->push_back("tap"); }));
    // Kept in a variable because the end of the test has to remove this very handler.
    auto* swiped = Tarvik::Action<Vector2Int>::FromLambda(
        [into](Vector2Int d)
        { into->push_back("swipe " + std::to_string(d.get_x()) + "," + std::to_string(d.get_y())); });
    page->add_Swiped(swiped);
    struct Case
    {
        Vector3 from, to;
        const char* heard;
    };
    // The length of the touch decides first and the axis second. From 200,0 to 50,20 is about 151
    // pixels with x the longer side, so a swipe to the left; 80,80 is about 113 pixels with equal
    // sides and counts as vertical.
    const Case cases[] = {
        {{10, 10, 0}, {110, 10, 0}, "tap"},       // exactly 100 pixels
        {{10, 10, 0}, {70, 90, 0}, "tap"},        // 60 across, 80 up: 100 again
        {{0, 0, 0}, {100.5f, 0, 0}, "swipe 1,0"}, // just past
        {{200, 0, 0}, {50, 20, 0}, "swipe -1,0"}, // mostly left
        {{0, 0, 0}, {80, 80, 0}, "swipe 0,1"},    // |dx| = |dy|: vertical
        {{0, 0, 0}, {-80, -80, 0}, "swipe 0,-1"}, {{0, 300, 0}, {30, 100, 0}, "swipe 0,-1"},
    };
    for (const Case& c : cases)
    {
        heard.clear();
        // Sets the start of the touch directly, which leaves the pointer events out and tests the
        // decision alone.
        page->pressPosition = c.from;
        page->EndTouch(c.to);
        // The whole list is compared, so a touch heard both as a tap and as a swipe fails too.
        EXPECT_EQ((std::vector<std::string>{c.heard}), heard)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    }
    // Nobody listens to swipes: a long touch is neither a swipe nor a tap.
    page->remove_Swiped(swiped);
    heard.clear();
    page->pressPosition = Vector3(0, 0, 0);
    page->EndTouch(Vector3(300, 0, 0));
    EXPECT_TRUE(heard.empty());
}

// The event system's order of a touch: press, then (once it passed the drag threshold) the drag's begin, the
// release, and the drag's end. A touch that never dragged is decided at its release, a dragged one at its drag's
// end only: each touch is heard once.
TEST_F(ComicsTest, ATouchWithoutADragIsDecidedAtItsReleaseAndADraggedOneOnlyAtItsDragsEnd)
{
    ComicPage* page = NewPage(m_Canvas, 1, {});
    std::vector<std::string> heard;
    std::vector<std::string>* into = &heard;
    page->add_Tapped(Tarvik::Action<>::FromLambda([into] { into->push_back("tap"); }));
    page->add_Swiped(Tarvik::Action<Vector2Int>::FromLambda(
        [into](Vector2Int d) { into->push_back("swipe " + std::to_string(d.get_x()) + "," + std::to_string(d.get_y())); }));
    auto* touch = Hold(Tarvik::New<ZorvaEngine::UI::PointerEventData>(nullptr));
    struct Case
    {
        Vector2 press, dragFrom, release;
        bool dragged;
        const char* heard;
    };
    // The third touch covers 160 pixels without a drag and is still a swipe. The fourth ends 60
    // pixels from its press and 45 from its drag's begin, below the limit either way.
    const Case cases[] = {
        {{200, 150}, {}, {200, 150}, false, "tap"},          // held still
        {{200, 150}, {}, {206, 152}, false, "tap"},          // a finger's wobble under the threshold
        {{200, 150}, {}, {360, 150}, false, "swipe 1,0"},    // released far off without a drag event
        {{200, 150}, {215, 150}, {260, 150}, true, "tap"},   // dragged, ending near the drag's begin
        {{200, 150}, {190, 150}, {40, 150}, true, "swipe -1,0"},
    };
    for (const Case& c : cases)
    {
        heard.clear();
        // The same event object serves all the touches and would otherwise carry the flag over
        // from a dragged one.
        touch->dragging = false;
        touch->position = c.press;
        page->OnPointerDown(touch);
        if (c.dragged)
        {
            touch->position = c.dragFrom;
            page->OnBeginDrag(touch);
            // Raised between the drag's begin and the release, so OnPointerUp sees a touch in
            // progress and must leave the decision to OnEndDrag. If both decided, two entries
            // would be heard.
            touch->dragging = true;
        }
        touch->position = c.release;
        page->OnPointerUp(touch);
        if (c.dragged)
            page->OnEndDrag(touch);
        EXPECT_EQ((std::vector<std::string>{c.heard}), heard)
            << c.press.x << " -> " << c.release.x << (c.dragged ? ", dragged" : "");
    }
}

// Touches held still, as the event system hands them to the shown page: a seen comic shown again closes on the
// first; a first showing, tapped while its panels play, shows them all on the first and closes on the second.
TEST_F(ComicsTest, AStillTouchClosesARepeatComicAndAFirstOneOnTheTouchAfterTheOneThatShowsItWhole)
{
    ComicsWindow* window = NewWindow();
    auto* touch = Hold(Tarvik::New<ZorvaEngine::UI::PointerEventData>(nullptr));
    touch->position = Vector2(200, 150);
    // The argument record alone says which kind of showing it is. Both use the same window, so the
    // second round also shows that it can open again after a tap has closed it.
    for (const bool firstTime : {false, true})
    {
        SCOPED_TRACE(firstTime ? "first showing" : "repeat");
        m_Registry->Show(ComicsWindow::kId, Args(firstTime, {NewPrefab(2, kLevelTwoPanels)}));
        Run(0.2);
        ASSERT_TRUE(window->get_IsShown());
        ComicPage* page = ShownPage(window, 0);
        // Press and release at one point with no drag between, the shortest touch the page can
        // get.
        const auto still = [&]
        {
            page->OnPointerDown(touch);
            page->OnPointerUp(touch);
        };
        if (firstTime)
        {
            // Makes sure the first touch has something left to reveal; otherwise it would rightly
            // close the window.
            EXPECT_LT(AlphaOf(page, 2), 1.0f) << "the last panel still hidden";
            still();
            EXPECT_EQ((std::vector<float>{1, 1, 1}), Alphas(page));
            EXPECT_TRUE(m_Profile->get_SeenComics()->Contains(2));
            EXPECT_TRUE(window->get_IsShown()) << "whole, and still shown";
        }
        still();
        EXPECT_FALSE(window->get_IsShown());
        Run(0.1);
    }
}

TEST_F(ComicsTest, AFirstComicTappedEarlyShowsWholeIsMarkedSeenAndStaysUntilTheSecondTap)
{
    ComicsWindow* window = NewWindow();
    m_Registry->Show(ComicsWindow::kId, Args(true, {NewPrefab(2, kLevelTwoPanels)}));
    Tarvik::Action<>* hidden = nullptr;
    const int closes = Counter(hidden);
    // Subscribed after the showing, so the counter holds closings from this point on.
    window->add_Hidden(hidden);
    ComicPage* page = ShownPage(window, 0);
    Run(0.2);
    EXPECT_FALSE(window->closable);
    // Ending where the touch began has length 0 and is therefore a tap.
    page->EndTouch(page->pressPosition);
    EXPECT_EQ((std::vector<float>{1, 1, 1}), Alphas(page));
    EXPECT_TRUE(m_Profile->get_SeenComics()->Contains(2));
    EXPECT_TRUE(window->get_IsShown());
    EXPECT_EQ(0, Count(closes));
    page->EndTouch(page->pressPosition);
    EXPECT_FALSE(window->get_IsShown());
    EXPECT_EQ(1, Count(closes));
    // Neither showing the page whole nor closing it may enter the comic a second time.
    EXPECT_EQ(1, m_Profile->get_SeenComics()->Count()) << "marked once";
}

TEST_F(ComicsTest, TheStripMovesOneViewportPerSwipeIgnoresSwipesWhileMovingAndReopensAtTheStart)
{
    ComicsWindow* window = NewWindow();
    ComicPage* first = NewPrefab(2, kLevelTwoPanels);
    ComicPage* second = NewPrefab(3, {kLevelTwoPanels[0]});
    m_Registry->Show(ComicsWindow::kId, Args(false, {first, second}));
    EXPECT_EQ("Stories", Title(window));
    ComicPage* shown = ShownPage(window, 1);
    window->OnPageSwiped(Vector2Int(-1, 0));
    // Comes with no frame after the first swipe, so the strip has not yet arrived.
    window->OnPageSwiped(Vector2Int(-1, 0));
    // 35 frames, time enough for one move of the strip to end.
    Run(0.7);
    EXPECT_FLOAT_EQ(-400.0f, window->strip->get_anchoredPosition().x) << "the second swipe came while moving";
    window->OnPageSwiped(Vector2Int(0, 1));
    Run(0.7);
    EXPECT_FLOAT_EQ(-400.0f, window->strip->get_anchoredPosition().x) << "a vertical swipe moves nothing";
    window->OnPageSwiped(Vector2Int(1, 0));
    Run(0.7);
    EXPECT_FLOAT_EQ(0.0f, window->strip->get_anchoredPosition().x);
    window->OnPageSwiped(Vector2Int(-1, 0));
    Run(0.7);

    shown->EndTouch(shown->pressPosition);
    EXPECT_FALSE(window->get_IsShown());
    // The views are not gone at the moment of hiding: a frame and its end-of-frame callbacks have
    // to pass first.
    Frame(0.02);
    TriggerEndOfFrameCallbacks();
    // The pointer itself is still not null; the conversion asks whether the object behind it still
    // exists.
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(shown)) << "the page views go with the hide";
    EXPECT_FLOAT_EQ(0.0f, window->strip->get_anchoredPosition().x);

    // Opens with one page where two were shown before, so a page left over from the last showing
    // would be counted.
    m_Registry->Show(ComicsWindow::kId, Args(false, {first}));
    ASSERT_EQ(1, window->pages->Count());
    EXPECT_NE(shown, ShownPage(window, 0));
    // A new copy of the prefab starts from nothing and keeps only the prefab's own data, such as
    // its id of 2.
    EXPECT_EQ(0, ShownPage(window, 0)->shownCount);
    EXPECT_EQ(2, ShownPage(window, 0)->get_Id());
}

TEST_F(ComicsTest, TheServiceOpensOnlyUnseenPagesAndReleasesItsCounterWhenTheWindowCloses)
{
    ComicsWindow* window = NewWindow();
    auto* service = Hold(Tarvik::New<ComicsService>(m_Registry, m_Profile));
    EXPECT_FALSE(service->HasPendingPage()) << "no pages yet";
    Tarvik::Action<>* changed = nullptr;
    Tarvik::Action<>* closed = nullptr;
    const int changes = Counter(changed);
    const int closes = Counter(closed);
    service->add_PagesChanged(changed);
    service->add_ComicsClosed(closed);
    auto* pages = Tarvik::New<Tarvik::List<ComicPage*>>();
    pages->Add(NewPrefab(2, kLevelTwoPanels));
    pages->Add(NewPrefab(3, {kLevelTwoPanels[0]}));
    service->SetPages(pages);
    // Set twice on purpose: PagesChanged is raised for each list, but the window's Hidden must not
    // be subscribed again, which the count of closings below proves.
    service->SetPages(pages);
    EXPECT_EQ(2, Count(changes));
    EXPECT_EQ(window, service->comicsWindow);

    // A comic becomes pending once its level lies behind the player: page 2 is not pending while
    // level 2 is the last one unlocked, and is when level 3 opens.
    m_Profile->SetLastLevelUnlocked(2);
    EXPECT_FALSE(service->HasPendingPage()) << "the first page is of the current level";
    m_Profile->SetLastLevelUnlocked(3);
    EXPECT_TRUE(service->HasPendingPage());

    // No page for level 5: a counter already done, no window.
    LockCounter* none = service->ShowComics(5);
    EXPECT_TRUE(none->get_Notifier()->get_IsCompleted());
    EXPECT_FALSE(window->get_IsShown());

    LockCounter* lock = service->ShowComics(2);
    EXPECT_FALSE(lock->get_Notifier()->get_IsCompleted());
    ASSERT_TRUE(window->get_IsShown());
    ComicPage* page = ShownPage(window, 0);
    // The first tap shows the unseen comic whole and marks it, the second closes the window and so
    // releases the counter.
    page->EndTouch(page->pressPosition);
    page->EndTouch(page->pressPosition);
    EXPECT_FALSE(window->get_IsShown());
    EXPECT_TRUE(lock->get_Notifier()->get_IsCompleted());
    EXPECT_EQ(1, Count(closes)) << "one Hidden subscription for the two page lists";
    EXPECT_TRUE(service->IsSeen(2));
    // Two pages are known, but only the one that was shown counts as seen.
    ASSERT_EQ(1, service->SeenPages()->Count());
    EXPECT_EQ(2, (*service->SeenPages())[0]->get_Id());

    // Seen now: done at once, nothing opens.
    LockCounter* again = service->ShowComics(2);
    EXPECT_TRUE(again->get_Notifier()->get_IsCompleted());
    EXPECT_FALSE(window->get_IsShown());
    // A direct opening reuses the last counter, which is already done.
    service->OpenWindow(Args(false, {(*pages)[1]}));
    // Opening the window past ShowComics makes no counter of its own, yet its closing is still
    // reported through ComicsClosed.
    EXPECT_EQ(again, service->lock);
    window->Hide();
    EXPECT_EQ(2, Count(closes));
}

TEST_F(ComicsTest, TheServiceNeedsTheComicsWindowOnItsFirstPages)
{
    auto* service = Hold(Tarvik::New<ComicsService>(m_Registry, m_Profile));
    // No window was built, so the registry has none to offer. The list is empty to show that the
    // lookup fails by itself, whatever the pages are.
    EXPECT_THROW(service->SetPages(Tarvik::New<Tarvik::List<ComicPage*>>()), Tarvik::ThrownException);
}
} // namespace comicstest
