// The window base on real components and the registry that drives it: waking hidden and silent, sounds and
// hooks per show, sibling order, the timed show's hide, background and root, destruction and duplicates;
// back navigation by sibling index; the message box, confirm window, two-button panel and chapter range;
// the level tables of the content.

#include "game/Tests/FramesFixture.h"
#include "game/Tests/SceneCleanup.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/battle/LevelTables.h"
#include "game/ui/windows/ChapterRange.h"
#include "game/ui/windows/ConfirmWindow.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/MessageBoxWindow.h"
#include "game/ui/windows/TwoButtonPanel.h"
#include "game/ui/windows/WindowBase.h"
#include "game/util/KeyedObjectMap.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Platform/Kits/Tests/KitsTestFixture.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Text.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace windowtest
{
// One log shared by sounds, hooks, events and button actions, so a single comparison checks their
// order across sources. It is static and outlives a test: SetUp empties it, and tests clear it
// again right before the step they check.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}
void Sound(Tarvik::String* name, int32_t mode, float volume)
{
    // std::to_string writes 1.0f as "1.000000"; the first three characters leave "1.0", as in
    // "sound window_show 1 1.0".
    Heard().push_back("sound " + name->ToUtf8() + " " + std::to_string(mode) + " " +
                      std::to_string(volume).substr(0, 3));
}
// NewWindow subscribes this to the Hidden event of the windows it makes. The "hiding" line comes
// from TestWindow's own hook instead, so other window classes log "hidden" without it.
void Hidden()
{
    Heard().push_back("hidden");
}
void Confirmed()
{
    Heard().push_back("confirmed");
}
void Cancelled()
{
    Heard().push_back("cancelled");
}
void First()
{
    Heard().push_back("first");
}
void Second()
{
    Heard().push_back("second");
}

// A window whose id is set before it wakes and whose hooks say when they run.
class TestWindow final : public Game::WindowBase
{
    TARVIK_CLASS(TestWindow, Game::WindowBase)

public:
    int32_t get_Id() override { return id; }
    int32_t id = 40;
    // Written only by the hook that takes an argument. It stays null until then, which tells a
    // show with an argument from a plain one.
    Tarvik::Object* lastArgs = nullptr;

protected:
    // The two overloads log different lines, so the log shows which kind of show ran.
    void OnBeforeShow() override { Heard().push_back("before"); }
    void OnBeforeShow(Tarvik::Object* args) override
    {
        lastArgs = args;
        Heard().push_back("before args");
    }
    void OnShown() override { Heard().push_back("shown"); }
    void OnHiding() override { Heard().push_back("hiding"); }
    void OnAwake() override { Heard().push_back("awake"); }
};

// Records which registrations were announced.
class RegistrationLog final : public Tarvik::Object
{
    TARVIK_CLASS(RegistrationLog, Tarvik::Object)

public:
    // Writes to the shared log, where the announcements mix with the windows' own lines. A test
    // that wants only these has to filter them out.
    void On(int32_t id, Game::IWindow*) { Heard().push_back("registered " + std::to_string(id)); }
};
} // namespace windowtest

TARVIK_REGISTER(windowtest::TestWindow, kitstest::kTestImage, "GameTests", "TestWindow")
{
    r.Method("get_Id", &windowtest::TestWindow::get_Id);
}
TARVIK_REGISTER(windowtest::RegistrationLog, kitstest::kTestImage, "GameTests", "RegistrationLog") {}

namespace
{
using namespace Game;
using windowtest::Heard;
using windowtest::TestWindow;
using ZorvaEngine::GameObject;
using ZorvaEngine::UI::Button;
using ZorvaEngine::UI::Text;

using Lines = std::vector<std::string>;

// Fixture for windows that wake under one canvas and enter one registry. Both are made anew per
// test, so ids such as 40 can be used again and sibling indices start at 0.
class WindowTest : public gametest::FramesTest
{
protected:
    // A window's length comes from the clip of its Animation component, a class of the animation module.
    const char* ExtraModuleImage() const override { return ZorvaEngine::kAnimationModuleImage; }
    void SetUp() override
    {
        FramesTest::SetUp();
        m_Cleanup.emplace();
        Heard().clear();
        // The sound output is a static hook; routing it into the log lets tests place a sound
        // before or after a window's hooks.
        GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::Create(&windowtest::Sound);
        Zorva::Kits::LocalizationTable::set_Current(
            Zorva::Kits::LocalizationTable::FromText("popup.button.ok=OK\npopup.button.cancel=Cancel\n"));
        registry = Tarvik::New<KeyedObjectMap>();
        canvas = Object("Canvas");
    }
    void TearDown() override
    {
        // The objects are destroyed while the table and the sound output are still set, since a
        // window may use them on its way out. Both are static and are then cleared for the next
        // test.
        m_Cleanup->DestroyNew();
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        GameAudioManager::Output = nullptr;
        FramesTest::TearDown();
    }

    static GameObject* Object(const char* name, GameObject* parent = nullptr)
    {
        auto* go = Tarvik::New<GameObject>(Tarvik::String::New(name));
        if (parent != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    }
    // A window object under the canvas with its root under it; wakes once its fields are set.
    template <class W> W* NewWindow(const char* name, int32_t id = 0, void (*prepare)(W*) = nullptr)
    {
        GameObject* go = Object(name, canvas);
        // An inactive object holds back the wake-up. Without this the window would wake inside
        // AddComponent, before it has a root, a registry or an id.
        go->SetActive(false);
        W* window = go->template AddComponent<W>();
        window->root = Object("Root", go);
        window->registry = registry;
        // Only TestWindow has a settable id. Other window classes bring their own, and the id
        // argument is ignored for them.
        if constexpr (std::is_same_v<W, TestWindow>)
            window->id = id;
        // Prepare is a plain function pointer, so the lambdas passed in cannot capture. It runs
        // after root and registry are set and may therefore build children under the root.
        if (prepare != nullptr)
            prepare(window);
        // Subscribed before activation so that the hide a window performs on itself at wake-up is
        // heard too.
        window->add_Hidden(Tarvik::Action<>::Create(&windowtest::Hidden));
        // Activation wakes the window, which registers and hides itself. The caller gets it
        // registered but not shown.
        go->SetActive(true);
        return window;
    }
    static Button* NewButton(const char* name, GameObject* parent)
    {
        return Object(name, parent)->AddComponent<Button>();
    }

    std::optional<gametest::SceneCleanup> m_Cleanup;
    KeyedObjectMap* registry = nullptr;
    GameObject* canvas = nullptr;
};

// Neither Show nor Hide checks the current state first. A repeated call plays its sound and runs
// its hooks again, so code in a hook must bear being run twice in a row.
TEST_F(WindowTest, AWindowWakesHiddenAndSilentAndEachShowPlaysItsSoundAndHooksAgain)
{
    TestWindow* window = NewWindow<TestWindow>("Window", 40);
    EXPECT_EQ((Lines{"awake", "hiding", "hidden"}), Heard()) << "hidden at once, no hide sound, one Hidden";
    EXPECT_FALSE(window->get_IsShown());
    EXPECT_TRUE(window->ready);
    EXPECT_EQ(window, Tarvik::As<TestWindow>(registry->GetObject(40)));

    Heard().clear();
    window->Show();
    window->Show();
    EXPECT_TRUE(window->get_IsShown());
    const Lines once = {"sound window_show 1 1.0", "before", "shown"};
    EXPECT_EQ((Lines{once[0], once[1], once[2], once[0], once[1], once[2]}), Heard());

    Heard().clear();
    // The boxed value is compared by pointer, so the test requires the very same object and not
    // just an equal 7.
    auto* args = Tarvik::Box(7);
    registry->Show(40, args);
    EXPECT_EQ(args, window->lastArgs) << "the argument reaches the hook unchanged";
    registry->Hide(40);
    registry->Hide(40);
    // Unlike the hide at wake-up, a requested one plays its sound, ahead of the hook and the
    // event. The hook with arguments runs in place of the plain one, not in addition to it.
    EXPECT_EQ((Lines{"sound window_show 1 1.0", "before args", "shown", "sound window_hide 1 1.0", "hiding", "hidden",
                     "sound window_hide 1 1.0", "hiding", "hidden"}),
              Heard())
        << "a hide on a hidden window runs again";
    EXPECT_FALSE(registry->IsShown(40));
}

TEST_F(WindowTest, BringToFrontRaisesTheRootsParentAndOnlyThen)
{
    TestWindow* first = NewWindow<TestWindow>("First", 40);
    TestWindow* second = NewWindow<TestWindow>("Second", 41);
    // The index is that of the window's object among the canvas's children. The root is the only
    // child of its own object and would have nothing to be raised above.
    ASSERT_EQ(0, first->get_SiblingIndex());
    first->Show();
    EXPECT_EQ(0, first->get_SiblingIndex()) << "get_BringToFront false leaves the order";
    // The flag is read at each show, so setting it on a window already awake is enough. Raising
    // the first of two siblings moves it from 0 to 1 and lets the second slide down to 0.
    first->bringToFront = true;
    first->Show();
    EXPECT_EQ(1, first->get_SiblingIndex());
    EXPECT_EQ(0, second->get_SiblingIndex());
}

TEST_F(WindowTest, ATimedShowHidesAtItsTimeEvenAfterAHandHideAndShow)
{
    TestWindow* window = NewWindow<TestWindow>("Timed", 40);
    // The timer starts here and counts on regardless of what happens by hand. After 10 + 9 frames
    // of 0.1 s it stands at 1.9 s, and after 2 more at 2.1 s, past its end. Neither Hide nor Show
    // cancels or restarts it.
    window->ShowFor(2.0f);
    Frames(10); // 1 s
    window->Hide();
    window->Show();
    Frames(9);
    EXPECT_TRUE(window->get_IsShown()) << "not yet at 1.9 s";
    Frames(2);
    EXPECT_FALSE(window->get_IsShown()) << "the first timer still hides at 2 s";

    // By now the first timer has fired and cannot cause the next hide: 6 frames make 0.6 s, just
    // past the 0.5 s asked for here.
    registry->ShowFor(40, Tarvik::Box(3), 0.5f);
    EXPECT_TRUE(window->get_IsShown());
    EXPECT_NE(nullptr, window->lastArgs);
    Frames(6);
    EXPECT_FALSE(window->get_IsShown());
}

TEST_F(WindowTest, BackgroundFollowsTheRootAndAWindowWithoutOneTouchesOnlyItsRoot)
{
    GameObject* shade = nullptr;
    TestWindow* shaded = NewWindow<TestWindow>("Shaded", 40,
                                               [](TestWindow* w)
                                               {
                                                   // The background lies beside the root, not under it,
                                                   // so switching the root alone would leave it as it
                                                   // was.
                                                   GameObject* back = Object("Background", w->get_gameObject());
                                                   w->background = back->get_transform();
                                               });
    // The field takes different component types, a Transform here and a Button in the message box.
    // Casting to Component reaches the object in either case. The lambda above cannot capture,
    // hence the lookup afterwards.
    shade = Tarvik::Cast<ZorvaEngine::Component>(shaded->background)->get_gameObject();
    TestWindow* plain = NewWindow<TestWindow>("Plain", 41);
    EXPECT_FALSE(shade->get_activeSelf());
    shaded->Show();
    plain->Show();
    EXPECT_TRUE(shade->get_activeSelf());
    EXPECT_TRUE(plain->get_IsShown());
    EXPECT_TRUE(plain->get_gameObject()->get_activeSelf()) << "the window's own object stays on";
    shaded->Hide();
    plain->Hide();
    EXPECT_FALSE(shade->get_activeSelf());
    EXPECT_FALSE(plain->get_IsShown());
    EXPECT_TRUE(plain->get_gameObject()->get_activeSelf());
}

// The animation length is taken again at wake-up, whatever the prefab stored: without a clip it is 0 on every
// call, while a length in the cache is answered as it stands.
TEST_F(WindowTest, TheAnimationLengthIsTakenAtWakeAndACachedOneStands)
{
    // The 0.5 is in place before the window wakes, as a stored value would be, and the wake-up
    // overwrites it.
    TestWindow* window = NewWindow<TestWindow>("Stored", 40, [](TestWindow* w) { w->animationLength = 0.5f; });
    EXPECT_EQ(0.0f, window->animationLength) << "looked up at wake-up";
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(0.0f, window->get_AnimationLength()) << call;
    // There is no clip that could yield 0.75, so this answer can only come from the field. Setting
    // the length after wake-up therefore takes effect.
    window->animationLength = 0.75f;
    EXPECT_EQ(0.75f, window->get_AnimationLength());
}

// The clip that AddAnimation gives a window's new Animation component as its default clip.
::AnimationClip* s_WindowClip = nullptr;
// Handed to NewWindow as its prepare step, so the component and its clip are in place before the
// wake-up that reads the length. The clip comes through a file-level variable because a plain
// function pointer carries no state.
void AddAnimation(TestWindow* window)
{
    // Steps from the script object to the engine object behind it. The leading :: picks the
    // engine's GameObject, as the plain name means the script class here.
    auto* go = static_cast<::GameObject*>(window->get_gameObject()->GetCachedPtr());
    static_cast<::Animation*>(AddComponent(*go, TypeOf<::Animation>(), nullptr, nullptr))->SetClip(s_WindowClip);
}

// A window's Animation component: its default clip's length (the end of its keys) is taken at wake-up; the
// component without a clip gives 0.
TEST_F(WindowTest, TheAnimationLengthIsTheLengthOfTheDefaultClipOfTheWindowsAnimation)
{
    ::AnimationClip* clip = CreateObjectFromCode<::AnimationClip>();
    AnimationCurve scale;
    scale.AddKey(Keyframe(0.0f, 0.9f));
    // The last key sets the clip's length, so 0.35 is the value expected below; the scale values
    // themselves play no part.
    scale.AddKey(Keyframe(0.35f, 1.0f));
    clip->AddFloatCurve(scale, "Root", nullptr, "m_LocalScale.x");
    // Must be set before NewWindow, which calls AddAnimation while it builds the window.
    s_WindowClip = clip;
    TestWindow* animated = NewWindow<TestWindow>("Animated", 40, &AddAnimation);
    EXPECT_FLOAT_EQ(0.35f, animated->animationLength) << "taken at wake-up";
    EXPECT_FLOAT_EQ(0.35f, animated->get_AnimationLength());
    // The second window still gets an Animation component, only with a null clip, which is a
    // different case from having no component at all.
    s_WindowClip = nullptr;
    TestWindow* bare = NewWindow<TestWindow>("WithoutClip", 41, &AddAnimation);
    EXPECT_EQ(0.0f, bare->animationLength);
    EXPECT_EQ(0.0f, bare->get_AnimationLength());
    // The clip was created directly by this test and not as part of a scene object, so the test
    // destroys it itself.
    DestroyObjectHighLevel(clip);
}

TEST_F(WindowTest, TheRegistryKeepsTheFirstWindowOfAnIdAndForgetsOnlyTheDestroyedOne)
{
    auto* log = Tarvik::New<windowtest::RegistrationLog>();
    // Registration happens while a window wakes, so the listener has to be in place before the
    // first window is made.
    registry->add_Registered(Tarvik::Action<int32_t, IWindow*>::Create(log, &windowtest::RegistrationLog::On));
    TestWindow* first = NewWindow<TestWindow>("First", 40);
    // The duplicate wakes like any other window, but the registry keeps the first one under 40 and
    // announces nothing.
    TestWindow* duplicate = NewWindow<TestWindow>("Duplicate", 40);
    NewWindow<TestWindow>("Other", 42);
    Lines registered;
    for (const std::string& line : Heard())
        if (line.rfind("registered", 0) == 0)
            registered.push_back(line);
    EXPECT_EQ((Lines{"registered 40", "registered 42"}), registered) << "never for a duplicate id";

    // DestroyImmediate takes effect before the next line, so the registry can be checked without
    // stepping a frame. Removal has to compare the window and not just its id, or the duplicate's
    // end would drop the first one.
    ZorvaEngine::Object::DestroyImmediate(duplicate->get_gameObject());
    registry->Show(40);
    EXPECT_TRUE(first->get_IsShown()) << "destroying the duplicate leaves the first registered";

    ZorvaEngine::Object::DestroyImmediate(first->get_gameObject());
    EXPECT_FALSE(registry->Contains(40));
    // Showing an id that is not registered does nothing, in all three forms, while Hide and
    // IsShown raise for it. Callers unsure of a window must ask Contains before those two.
    registry->Show(40);
    registry->Show(40, Tarvik::Box(1));
    registry->ShowFor(40, 1.0f);
    // The first 20 characters are exactly the exception's type name; the message after it is left
    // open.
    EXPECT_EQ("KeyNotFoundException", RaisedBy([&] { registry->Hide(40); }).substr(0, 20));
    EXPECT_EQ("KeyNotFoundException", RaisedBy([&] { registry->IsShown(40); }).substr(0, 20));
}

TEST_F(WindowTest, BackClosesTheShownBackableWindowHighestInTheSiblingOrder)
{
    // Windows 4 and 6 at sibling indices 3 and 5, among base screens.
    std::vector<TestWindow*> windows;
    // Windows are created in this order under the canvas, so a position in the array is also the
    // sibling index. Only ids 4 and 6 answer to back navigation.
    const int32_t ids[] = {1, 2, 3, 4, 9, 6, 17};
    for (int32_t id : ids)
        windows.push_back(NewWindow<TestWindow>("Window", id));
    ASSERT_EQ(3, windows[3]->get_SiblingIndex());
    ASSERT_EQ(5, windows[5]->get_SiblingIndex());

    for (size_t i : {0u, 1u, 2u, 4u, 6u})
        windows[i]->Show();
    EXPECT_FALSE(registry->AnyBackableShown()) << "ids 1, 2, 3, 9 and 17 take no part";
    // BackTopmost needs at least one backable window on show and raises otherwise, so callers ask
    // AnyBackableShown first.
    EXPECT_EQ("InvalidOperationException", RaisedBy([&] { registry->BackTopmost(); }).substr(0, 25));

    windows[3]->Show();
    windows[5]->Show();
    EXPECT_TRUE(registry->AnyBackableShown());
    // Each call hides one window: id 6 at index 5, then id 4 at index 3. Id 17 at index 6 stands
    // above both and is passed over, so being highest is not enough.
    registry->BackTopmost();
    EXPECT_FALSE(windows[5]->get_IsShown());
    EXPECT_TRUE(windows[3]->get_IsShown());
    registry->BackTopmost();
    EXPECT_FALSE(windows[3]->get_IsShown());
    EXPECT_TRUE(windows[6]->get_IsShown()) << "base screens stay";
}

// Adds a fully wired message box to the window fixture. It is shown through the registry under its
// own id, 11.
class MessageBoxTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        box = NewWindow<MessageBoxWindow>("MessageBox", 0,
                                          [](MessageBoxWindow* w)
                                          {
                                              GameObject* root = w->root;
                                              // This row holds only the confirm and cancel
                                              // buttons, so index 0 in it tells which of the two
                                              // leads. The close button sits directly under the
                                              // root and does not disturb the count.
                                              GameObject* row = Object("Buttons", root);
                                              w->confirmButton = NewButton("Confirm", row);
                                              w->cancelButton = NewButton("Cancel", row);
                                              w->closeButton = NewButton("Close", root);
                                              w->background = NewButton("Background", w->get_gameObject());
                                              w->messageText = Object("Message", root)->AddComponent<Text>();
                                              w->confirmLabelText = Object("Label1", root)->AddComponent<Text>();
                                              w->secondLabelText = Object("Label2", root)->AddComponent<Text>();
                                          });
        // Drops the "hidden" line that the box logged while waking.
        Heard().clear();
    }
    static MessageBoxArgs* Args(bool single, bool cancelFirst)
    {
        auto* args = Tarvik::New<MessageBoxArgs>();
        args->message = Tarvik::String::New("Spend 5 coins?");
        args->singleButton = single;
        args->cancelFirst = cancelFirst;
        args->onConfirm = Tarvik::Action<>::Create(&windowtest::Confirmed);
        args->onCancel = Tarvik::Action<>::Create(&windowtest::Cancelled);
        return args;
    }
    // Raises the click event directly, without any input, so a button of a hidden box can be
    // clicked too. The tests use this to find listeners left behind.
    static void Click(Button* button) { button->get_onClick()->Invoke(); }
    static std::string TextOf(Text* text)
    {
        return text->get_text() == nullptr ? std::string() : text->get_text()->ToUtf8();
    }

    MessageBoxWindow* box = nullptr;
};

TEST_F(MessageBoxTest, DefaultArgumentsShowOneButtonWithTheLocalisedLabelsAndNoMessage)
{
    registry->Show(WindowIds::kMessageBoxWindow, Tarvik::New<MessageBoxArgs>());
    EXPECT_TRUE(box->get_IsShown());
    // A fresh argument object asks for a single button. The second label is still written,
    // although the button is off.
    EXPECT_FALSE(box->cancelButton->get_gameObject()->get_activeSelf());
    EXPECT_EQ("OK", TextOf(box->confirmLabelText));
    EXPECT_EQ("Cancel", TextOf(box->secondLabelText));
    EXPECT_EQ("", TextOf(box->messageText));
    EXPECT_EQ(0, box->confirmButton->get_transform()->GetSiblingIndex());
    // The box accepts only its own argument class. Any other object raises out of the registry's
    // Show.
    EXPECT_EQ("InvalidCastException", RaisedBy([&] { registry->Show(11, Tarvik::String::New("x")); }).substr(0, 20));
}

TEST_F(MessageBoxTest, EachButtonRunsItsActionOnceAndCancelFirstLeadsTheRow)
{
    struct Case
    {
        bool cancelFirst;
        int button; // 0 confirm, 1 cancel, 2 close, 3 background
        const char* heard;
        int firstChild; // 0 confirm, 1 cancel
    };
    // Close and background count as cancel, whichever button leads. cancelFirst changes only the
    // order in the row, not what a button does.
    const Case cases[] = {
        {false, 0, "confirmed", 0}, {true, 1, "cancelled", 1}, {true, 2, "cancelled", 1}, {false, 3, "cancelled", 0}};
    // One box serves all cases, so each show must set the order afresh: confirm leads, then cancel
    // twice, then confirm again.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        MessageBoxArgs* args = Args(false, c.cancelFirst);
        registry->Show(11, args);
        registry->Show(11, args); // a second show adds no second set of listeners
        EXPECT_TRUE(box->cancelButton->get_gameObject()->get_activeSelf());
        Button* first = c.firstChild == 0 ? box->confirmButton : box->cancelButton;
        EXPECT_EQ(0, first->get_transform()->GetSiblingIndex());
        Button* buttons[] = {box->confirmButton, box->cancelButton, box->closeButton,
                             Tarvik::Cast<Button>(box->background)};
        Heard().clear();
        Click(buttons[c.button]);
        EXPECT_FALSE(box->get_IsShown());
        Lines actions;
        for (const std::string& line : Heard())
            if (line == "confirmed" || line == "cancelled")
                actions.push_back(line);
        // The box was shown twice before this click, so a second set of listeners would put the
        // action here twice.
        EXPECT_EQ(Lines{c.heard}, actions);
        Heard().clear();
        // The first click hid the box and its listeners went with it. An empty log means that
        // neither an action nor another hide sound followed.
        Click(buttons[c.button]);
        EXPECT_TRUE(Heard().empty()) << "a hidden box listens to nothing";
    }
}

// The back key dismisses the box the way its close button does: a flow waiting on the answer hears the cancel
// once, and a box shown without a cancel action only hides.
TEST_F(MessageBoxTest, TheBackKeyRunsTheCancelActionOnceAndHides)
{
    // The second round leaves the cancel action null, which the box has to accept: it hides and
    // runs nothing.
    for (bool withCancel : {true, false})
    {
        SCOPED_TRACE(withCancel);
        MessageBoxArgs* args = Args(false, false);
        if (!withCancel)
            args->onCancel = nullptr;
        registry->Show(11, args);
        ASSERT_TRUE(registry->AnyBackableShown());
        Heard().clear();
        // Back does more than a plain hide here, since it also runs the cancel action. A box that
        // was only hidden would leave its caller without an answer.
        registry->BackTopmost();
        EXPECT_FALSE(box->get_IsShown());
        Lines actions;
        for (const std::string& line : Heard())
            if (line == "confirmed" || line == "cancelled")
                actions.push_back(line);
        EXPECT_EQ(withCancel ? Lines{"cancelled"} : Lines{}, actions);
        EXPECT_FALSE(registry->AnyBackableShown());
        Heard().clear();
        Click(box->closeButton);
        EXPECT_TRUE(Heard().empty()) << "the back left no listener behind";
    }
}

TEST_F(MessageBoxTest, ConfirmWithoutActionOnlyHidesAndAnActionMayShowTheBoxAgain)
{
    MessageBoxArgs* bare = Args(true, false);
    bare->onConfirm = nullptr;
    registry->Show(11, bare);
    Click(box->confirmButton);
    EXPECT_FALSE(box->get_IsShown());

    // The follow-up notice an action shows stays up: the box hides before the action runs.
    static KeyedObjectMap* s_Registry;
    // A static can be used in a lambda without capturing it, and only a lambda without captures
    // converts to the function pointer that Create takes.
    s_Registry = registry;
    MessageBoxArgs* chained = Args(true, false);
    chained->onConfirm = Tarvik::Action<>::Create(+[]
                                                  {
                                                      auto* notice = Tarvik::New<MessageBoxArgs>();
                                                      notice->message = Tarvik::String::New("Bought");
                                                      s_Registry->Show(11, notice);
                                                  });
    registry->Show(11, chained);
    // One click runs the whole chain: the box hides, the action runs, and the action shows the
    // same box with new arguments. In the opposite order the hide would close the notice just
    // shown.
    Click(box->confirmButton);
    EXPECT_TRUE(box->get_IsShown());
    EXPECT_EQ("Bought", TextOf(box->messageText));
}

// This window only reports the confirmation and stays open, so whoever listens has to hide it. The
// message box, by contrast, hides itself on any answer.
TEST_F(WindowTest, TheConfirmWindowLeavesHidingToItsListenerAndItsCloseOnlyHides)
{
    ConfirmWindow* confirm = NewWindow<ConfirmWindow>("Confirm", 0,
                                                      [](ConfirmWindow* w)
                                                      {
                                                          w->buttonA = NewButton("Yes", w->root);
                                                          w->buttonB = NewButton("No", w->root);
                                                      });
    registry->Show(WindowIds::kConfirmWindow);
    confirm->buttonA->get_onClick()->Invoke();
    EXPECT_TRUE(confirm->get_IsShown()) << "no listener: nothing happens";

    confirm->add_Confirmed(Tarvik::Action<>::Create(&windowtest::Confirmed));
    Heard().clear();
    confirm->buttonA->get_onClick()->Invoke();
    EXPECT_TRUE(confirm->get_IsShown());
    confirm->buttonB->get_onClick()->Invoke();
    EXPECT_FALSE(confirm->get_IsShown());
    // A single "confirmed" although button A was clicked twice: the first click came before the
    // listener was added and is not kept for later.
    EXPECT_EQ((Lines{"confirmed", "sound window_hide 1 1.0", "hidden"}), Heard());
}

TEST_F(WindowTest, ATwoButtonPanelShownAgainHearsEachClickOnce)
{
    GameObject* host = Object("Panel", canvas);
    // The panel is a plain component outside the registry. It too stays inactive until its buttons
    // are assigned, because it attaches to them on becoming active.
    host->SetActive(false);
    auto* panel = host->AddComponent<TwoButtonPanel>();
    panel->firstButton = NewButton("A", host);
    panel->secondButton = NewButton("B", host);
    host->SetActive(true);
    panel->firstButton->get_onClick()->Invoke();
    EXPECT_TRUE(Heard().empty()) << "no handler: nothing";

    panel->add_FirstClicked(Tarvik::Action<>::Create(&windowtest::First));
    panel->add_SecondClicked(Tarvik::Action<>::Create(&windowtest::Second));
    // Hide takes the listeners off the buttons but keeps the handlers added to the panel. After
    // the next Show both handlers are heard again without being added anew.
    panel->Hide();
    panel->firstButton->get_onClick()->Invoke();
    EXPECT_TRUE(Heard().empty()) << "a hidden panel listens to nothing";
    panel->Show();
    panel->firstButton->get_onClick()->Invoke();
    panel->secondButton->get_onClick()->Invoke();
    // One line per click shows that attaching at activation and again at Show does not add up to
    // two sets of listeners.
    EXPECT_EQ((Lines{"first", "second"}), Heard());
}

TEST_F(WindowTest, AChapterRangeStartsEmptyAndItsTextChangesOnlyInTheWord)
{
    auto* range = Tarvik::New<ChapterRange>();
    EXPECT_EQ(0, range->get_First());
    EXPECT_EQ(0, range->get_Last());
    EXPECT_FALSE(range->get_Flag());
    range->set_First(2);
    range->set_Last(4);
    // Read once with the flag off and once with it on over the same range, so the word in brackets
    // is the only difference.
    const std::string idle = range->ToString()->ToUtf8();
    range->set_Flag(true);
    const std::string pending = range->ToString()->ToUtf8();
    EXPECT_EQ("chapters 2 to 4 (idle)", idle);
    EXPECT_EQ("chapters 2 to 4 (pending)", pending);
}
} // namespace

namespace
{
using namespace Game;

// The level tables are plain data objects without a scene, so these tests step no frames and need
// no cleanup of their own.
class LevelTableTest : public gametest::GameTest
{
};

TEST_F(LevelTableTest, EntriesComeFromTheLevelsRowAndValuesStopAtTheLastOne)
{
    auto* table = Tarvik::New<LevelTable>();
    for (int32_t level = 1; level <= 3; ++level)
    {
        auto* row = Tarvik::New<LevelTableRow>();
        // The numbers tell where an answer came from: hundreds are a row's default entry, tens its
        // entry for id 7, and the leading digit is the level.
        row->DefaultEntry = Tarvik::New<LevelTableEntry>(0, 100 * level);
        row->Entries = Tarvik::New<Tarvik::List<LevelTableEntry*>>();
        row->Entries->Add(Tarvik::New<LevelTableEntry>(7, 10 * level));
        table->Rows->Add(row);
    }
    // A level below 1 takes the first row: id 7 at level 0 gives 10, and id 5 at -4 gives 100. Id
    // 5 has no entry of its own, so it gets the row's default, 200 at level 2.
    const struct
    {
        int32_t id, level, required;
    } entries[] = {{7, 0, 10}, {7, 1, 10}, {7, 3, 30}, {5, 2, 200}, {5, -4, 100}};
    for (const auto& c : entries)
        EXPECT_EQ(c.required, table->GetEntry(c.id, c.level)->get_Required()) << c.id << " at " << c.level;
    // The upper end is strict: level 4 of a table with 3 rows raises instead of using the last
    // row.
    EXPECT_EQ("ArgumentException: The level table has 3 rows", RaisedBy([&] { table->GetEntry(7, 4); }));

    auto* values = Tarvik::New<LevelValueTable>();
    auto* record = Tarvik::New<LevelValueRecord>();
    record->Id = 2;
    record->Values = Tarvik::Array<int32_t>::New(3);
    (*record->Values)[0] = 5;
    (*record->Values)[1] = 6;
    (*record->Values)[2] = 9;
    // This record's Values array is never set, so a lookup finds the id but has nothing to read.
    auto* empty = Tarvik::New<LevelValueRecord>();
    empty->Id = 3;
    values->Records->Add(record);
    values->Records->Add(empty);
    // Level 1 reads the first value. Past the end the last one stands, so level 8 gives 9 like
    // level 3. Levels of 0 and below give 0, not the first value as in the entry table. A record
    // without values and an unknown id give 0 as well, so a caller cannot tell these cases apart.
    const struct
    {
        int32_t id, level, value;
    } cases[] = {{2, 1, 5}, {2, 3, 9}, {2, 8, 9}, {2, 0, 0}, {2, -3, 0}, {3, 2, 0}, {4, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, values->GetValue(c.id, c.level)) << c.id << " at " << c.level;
}
} // namespace
