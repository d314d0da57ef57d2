// The tutorial overlay on the UI package's canvas fixture: the shade's tap test around the hand, the hand's and
// the frame's attachments, the mentor panel's remembered states and layouts, the window's message, shade modes,
// lifts and their restore, the step targets over a chapter map, and window 26 drawn over the map with a level
// button lifted above the shade (read back on Mesa).

#include "game/board/ui/MapScrollPositioner.h"
#include "game/boot/content/GameContent.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/battle/CaptionView.h"
#include "game/ui/battle/PanelSwitcher.h"
#include "game/ui/battle/TutorialOverlayWindow.h"
#include "game/ui/battle/TutorialShade.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/map/ChapterMapView.h"
#include "game/ui/map/LevelButton.h"
#include "game/ui/map/MapAnchorPoint.h"
#include "game/ui/map/MapChestView.h"
#include "game/ui/map/PlayerMarkerController.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/ItemSlots.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/LayerMask.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Canvas.h"
#include "Tests/Support/TagManagerInSlot.h"
#include "Tests/Support/TemporaryFolder.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Button.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include "Tarvik/GC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tutorialoverlaytest
{
using namespace canvaspixels;
using namespace Game;
using Zorva::Kits::TweenKit;
using ZorvaEngine::GameObject;
using ZorvaEngine::RectTransform;
using ZorvaEngine::Transform;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

// The list is a function-local static because Sound is a plain function with no state of its own
// to write to. It outlives a test, so SetUp clears it.
std::vector<std::string>& Sounds()
{
    static std::vector<std::string> sounds;
    return sounds;
}
// Stands in for the audio output, so its signature has to match GameAudioManager::Output. It keeps
// the name and drops the other two arguments; a null name is recorded as an empty string, so the
// count of sounds still holds.
void Sound(Tarvik::String* name, int32_t, float)
{
    Sounds().push_back(name != nullptr ? name->ToUtf8() : "");
}

// What a window or shade event raised, in order.
struct Heard
{
    // One entry for each raised event, true for a hit and false for a miss. An empty list
    // therefore means that nothing was raised, which is a different result from {false}.
    std::vector<bool> taps;
    int continues = 0;
};

// The window's parts as the tests reach them.
struct Overlay
{
    // NewOverlay gives this object a strong handle through Hold. The other pointers refer to parts
    // wired under the window's root.
    TutorialOverlayWindow* window = nullptr;
    TutorialShade* shade = nullptr;
    TutorialHand* hand = nullptr;
    TutorialFrame* frame = nullptr;
    PanelSwitcher* mentor = nullptr;
    // The shade's own graphic. Its game object's active flag is what the tests read as "the shade
    // is on".
    ZorvaEngine::UI::Image* shadeImage = nullptr;
    // One image in three roles: the hand's moving part, its raycast blocker and its effect. Its
    // layer, parent, active flag and raycast flag therefore all show the state of the hand.
    ZorvaEngine::UI::Image* pointer = nullptr;
    ZorvaEngine::UI::Button* continueButton = nullptr;
    // A separate image from the shade. The shade modes switch this component's enabled flag,
    // whereas they switch the shade image's whole game object.
    ZorvaEngine::UI::Image* blocker = nullptr;
};

// A chapter map with two level buttons, two chests (each with a bar, a done object and a reward strip) and a home
// anchor with one child, and the marker.
struct Map
{
    ChapterMapView* view = nullptr;
    ChapterMapController* controller = nullptr;
    PlayerMarkerController* marker = nullptr;
    // Index 0 is the button that step 8 lifts, together with the marker.
    LevelButton* buttons[2] = {};
    // Their ids are 40 and 41. Step 31 works on the first chest and step 26 on the second.
    MapChestView* chests[2] = {};
    MapScrollPositioner* scroll = nullptr;
};

// Each axis must differ by less than 0.01, an absolute limit. It serves for pixel positions and
// for scales alike, so a scale of 1 against 0.995 would still pass as near.
bool Near(Vector3 a, Vector3 b)
{
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.z - b.z) < 0.01f;
}

// Fixture shared by all tests below. It builds a mentor panel, a complete window or a small map
// from bare UI objects, and moves time by hand through Tweens and EndFrame, so no test depends on
// a real clock.
class TutorialOverlayTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage, ZorvaEngine::kAnimationModuleImage};
    }
    // The base runs first, because the frames, managers and script types used in the rest depend
    // on it. The tag manager must be in its slot before the layers are registered.
    void SetUp() override
    {
        ImageTest::SetUp();
        TweenKit::Init();
        Sounds().clear();
        // Output is static, so it is shared by everything that plays a sound. TearDown sets it
        // back to null.
        GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::Create(&Sound);
        // The project's two tutorial layers.
        m_Tags = std::make_unique<TagManagerInSlot>(std::initializer_list<std::pair<const char*, uint32_t>>{});
        // Read back from the manager context after m_Tags is in place, so the layers land on the
        // manager that layer lookups by name will use.
        TagManager& tags = *static_cast<TagManager*>(GetManagerPtrFromContext(ManagerContext::kTagManager));
        // The window names its layers by string. Giving the two names the distinct indexes 8 and 9
        // lets a test tell from get_layer() which one was applied.
        tags.RegisterLayer(kOverlayLayerIndex, TutorialOverlayWindow::kOverlayLayer);
        tags.RegisterLayer(kMapLayerIndex, TutorialOverlayWindow::kMapLayer);
        m_Registry = Hold(Tarvik::New<KeyedObjectMap>());
        Frame(0.1);
    }
    // Undoes SetUp with the base last. The cameras go first and a frame's end then runs while
    // tweens, handles and layers still exist; the handles are freed after that, and the tag
    // manager leaves its slot only when nothing of the test remains in use.
    void TearDown() override
    {
        for (GameObject* camera : m_Cameras)
            ZorvaEngine::Object::DestroyImmediate(camera);
        m_Cameras.clear();
        EndFrame();
        TweenKit::Clear();
        GameAudioManager::Output = nullptr;
        for (Tarvik::GCHandle handle : m_Held)
            Tarvik::FreeHandle(handle);
        m_Held.clear();
        m_Tags.reset();
        ImageTest::TearDown();
    }
    // Keeps a collected object alive for the whole test through a strong handle, since a raw
    // pointer in a fixture or struct is not promised to count as a reference. It returns its
    // argument, so it can wrap the creation itself.
    template <class T> T* Hold(T* object)
    {
        m_Held.push_back(Tarvik::NewStrongHandle(object));
        return object;
    }
    // Advances the engine frame and then the tween kit by the same step until the given time is
    // covered. The small tolerance saves the last step from rounding: three additions of 0.05 give
    // slightly more than 0.15, and without it Tweens(0.15) would run two steps instead of three.
    void Tweens(double seconds, double step = 0.05)
    {
        for (double t = step; t <= seconds + 1e-6; t += step)
        {
            Frame(step);
            TweenKit::Update(float(step), float(step));
        }
    }
    // The frame's end: destroyed objects go.
    void EndFrame()
    {
        Frame(0.05);
        // The end-of-frame pass is run explicitly after the frame. A test that expects a destroyed
        // object to be gone has to call this before it asks Alive.
        m_Calls->Update(DelayedCallManager::kEndOfFrame);
    }
    static Tarvik::String* Str(const char* text) { return Tarvik::String::New(text); }
    // Goes through the engine object's own bool conversion. A pointer to a destroyed object is
    // still non-null, so comparing with nullptr would not show that the object has died.
    static bool Alive(ZorvaEngine::Object* object) { return ZorvaEngine::Object::op_Implicit(object); }

    // An orthographic camera that shows the world's (0, 0) ... (400, 300) on the whole screen: an overlay canvas's
    // world points are its pixels.
    ZorvaEngine::Camera* ScreenCamera()
    {
        GameObject* object = Keep(Tarvik::New<GameObject>(Str("Camera")));
        // Remembered so that TearDown can destroy it at once, before the closing frame is run.
        m_Cameras.push_back(object);
        auto* camera = object->AddComponent<ZorvaEngine::Camera>();
        static_cast<::Camera*>(camera->GetCachedPtr())->SetOrthographic(true);
        // The orthographic size is half the visible height: 150 shows 300 units from bottom to
        // top, and the aspect of 400 / 300 then makes the view 400 units wide.
        camera->set_orthographicSize(kHeight / 2.0f);
        camera->set_aspect(float(kWidth) / float(kHeight));
        // Centred on (200, 150), so the view starts at world (0, 0). The z of -10 puts the camera
        // in front of the plane z = 0, since it looks along +z.
        object->get_transform()->set_position(Vector3(kWidth / 2.0f, kHeight / 2.0f, -10));
        return camera;
    }
    // An opaque 2 x 2 sprite in one colour. Every call makes a new object, so tests can compare
    // sprites by pointer.
    ZorvaEngine::Sprite* SpriteIn(const Pixel& colour)
    {
        return NewSprite(TextureOf(2, 2, [&](int, int) { return ColorRGBA32(colour[0], colour[1], colour[2], 255); }));
    }
    // The image is given to the button explicitly. Transition None stops the button's own states
    // from tinting or swapping that image, so its colour stays what the test set.
    ZorvaEngine::UI::Button* NewButton(const char* name, GameObject* parent, Vector2 size = Vector2(10, 10),
                                       Vector2 at = Vector2(0, 0))
    {
        ZorvaEngine::UI::Image* image = NewImage(name, parent, size, at);
        auto* button = image->get_gameObject()->AddComponent<ZorvaEngine::UI::Button>();
        button->set_image(image);
        button->set_transition(ZorvaEngine::UI::Selectable::Transition::None);
        return button;
    }
    // An empty rect that serves as a source of values. Both anchors sit at the same point, so the
    // rect doesn't stretch with its parent.
    RectTransform* Layout(const char* name, GameObject* parent, Vector2 at, float scale, Vector2 anchor)
    {
        RectTransform* rect = RectOf(UIObject(name, parent, Vector2(10, 10), at));
        rect->set_anchorMin(anchor);
        rect->set_anchorMax(anchor);
        rect->set_localScale(Vector3(scale, scale, 1));
        return rect;
    }

    // The mentor panel: a highlight on state 0's target, four targets, a panel with its image and caption, and
    // three layouts for each.
    PanelSwitcher* NewMentor(GameObject* parent)
    {
        // Position, scale and anchors differ between the layouts, so a panel or caption that took
        // the wrong one fails at least one comparison.
        GameObject* object = UIObject("Mentor", parent, Vector2(400, 300));
        auto* mentor = object->AddComponent<PanelSwitcher>();
        mentor->highlightTarget0 = Layout("Target0", object, Vector2(0, 0), 1, Vector2(0.5f, 0.5f));
        mentor->highlightTarget1 = Layout("Target1", object, Vector2(100, 50), 1, Vector2(0, 0));
        mentor->highlightTarget2 = Layout("Target2", object, Vector2(-100, -50), 1, Vector2(1, 0));
        mentor->highlightTarget3 = Layout("Target3", object, Vector2(50, -100), 1, Vector2(0, 1));
        // Created at the same centre as Target0, which is why a move to state 0 leaves it where it
        // was.
        mentor->highlight = RectOf(UIObject("Highlight", object, Vector2(40, 40)));
        // Panel image and panel rect belong to one game object: the sprite is read from the first,
        // the layout from the second.
        ZorvaEngine::UI::Image* panelImage = NewImage("Panel", object, Vector2(120, 40));
        mentor->panelImage = panelImage;
        mentor->panel = RectOf(panelImage->get_gameObject());
        // The caption is a child of the panel, while its layout objects hang beside the panel. The
        // tests therefore compare local position and local scale; world values would include the
        // panel's own scale, for example 0.5 in state 1.
        GameObject* captionObject = UIObject("Caption", panelImage->get_gameObject(), Vector2(100, 30));
        auto* caption = captionObject->AddComponent<CaptionView>();
        caption->text = captionObject->AddComponent<Zorva::Text::RGX_TextBase>();
        mentor->caption = caption;
        mentor->panelLayout0 = Layout("PanelLayout0", object, Vector2(0, 100), 1, Vector2(0.5f, 0.5f));
        mentor->panelLayout1 = Layout("PanelLayout1", object, Vector2(-120, 0), 0.5f, Vector2(0, 0.5f));
        mentor->panelLayout23 = Layout("PanelLayout23", object, Vector2(0, -100), 1.5f, Vector2(1, 1));
        mentor->captionLayout0 = Layout("CaptionLayout0", object, Vector2(5, 5), 1, Vector2(0.5f, 0.5f));
        mentor->captionLayout1 = Layout("CaptionLayout1", object, Vector2(-5, 10), 0.8f, Vector2(0, 0));
        mentor->captionLayout23 = Layout("CaptionLayout23", object, Vector2(20, -5), 1.2f, Vector2(1, 0));
        mentor->spriteA = SpriteIn(PixelOf(10, 20, 30));
        // Used by state 3 alone; states 0, 1 and 2 show spriteA.
        mentor->spriteB = SpriteIn(PixelOf(30, 20, 10));
        return mentor;
    }

    // Window 26 on its own canvas (over everything made before), woken, initialised and given the camera. The
    // shade is a white image over the whole canvas, hidden; the hand is a small red image; the frame has no
    // graphic of its own.
    Overlay NewOverlay(int32_t sortingOrder = 5)
    {
        Overlay o;
        GameObject* canvas = CanvasObject();
        Tarvik::Cast<ZorvaEngine::Canvas>(canvas->GetComponent(Tarvik::TypeOf<ZorvaEngine::Canvas>()))
            ->set_sortingOrder(sortingOrder);
        GameObject* host = UIObject("TutorialOverlay", canvas, Vector2(400, 300));
        // Switched off while the components are added and wired. They wake when the host is
        // activated near the end, with their fields set; awake any earlier, the window would meet
        // null references.
        host->SetActive(false);
        o.window = Hold(host->AddComponent<TutorialOverlayWindow>());
        // The window is later found here under id 26, so the registry has to be set before the
        // host is activated.
        o.window->registry = m_Registry;
        GameObject* root = UIObject("Root", host, Vector2(400, 300));
        o.window->root = root;
        o.shadeImage = NewImage("Shade", root, Vector2(400, 300));
        o.shade = o.shadeImage->get_gameObject()->AddComponent<TutorialShade>();
        o.shade->graphic = o.shadeImage;
        o.shadeImage->get_gameObject()->SetActive(false);
        // Its centre lies at pixel (10, 10), far from the targets of the tests. A distance
        // measured from this object instead of the moving part would give clearly different tap
        // results.
        GameObject* handObject = UIObject("Hand", root, Vector2(10, 10), Vector2(-190, -140));
        o.hand = handObject->AddComponent<TutorialHand>();
        o.pointer = NewImage("Pointer", handObject, Vector2(12, 12));
        o.pointer->set_color(ZorvaEngine::Color(1, 0, 0, 1));
        // The rect that moves between targets, separate from the object that carries the
        // component.
        o.hand->hand = RectOf(o.pointer->get_gameObject());
        o.hand->blocker = o.pointer;
        o.hand->effect = o.pointer;
        o.pointer->get_gameObject()->SetActive(false);
        o.shade->hand = o.hand;
        GameObject* frameObject = UIObject("Frame", root, Vector2(10, 10));
        o.frame = frameObject->AddComponent<TutorialFrame>();
        // Likewise the moving part of the frame. With no target it returns to the frame's own
        // object and is hidden.
        GameObject* framePart = UIObject("FramePart", frameObject, Vector2(80, 80));
        framePart->SetActive(false);
        o.frame->frame = RectOf(framePart);
        o.window->frame = o.frame;
        o.mentor = NewMentor(root);
        o.window->mentor = o.mentor;
        o.continueButton = NewButton("Continue", root, Vector2(10, 10), Vector2(-190, 140));
        o.window->continueButton = o.continueButton;
        GameObject* message = UIObject("Message", root);
        message->SetActive(false);
        o.window->messagePanel = message;
        // Starts disabled, so that a shade mode that turns it on makes a visible difference.
        o.blocker = NewImage("Blocker", root, Vector2(1, 1));
        o.blocker->set_enabled(false);
        o.window->shadeBlocker = o.blocker;
        GameObject* hint = UIObject("Hint", root);
        o.window->hint = hint->get_transform();
        GameObject* step11 = UIObject("Step11", root);
        // Off at the start; the shade mode test turns it on by hand to see each mode turn it off.
        step11->SetActive(false);
        o.window->step11Object = step11;
        o.window->shade = o.shade;
        // The two colours differ in both tint and alpha, so the mode test can tell which one was
        // taken. The pixel test works out its expected values from this one.
        o.window->shadeColour1 = ZorvaEngine::Color(0, 0, 0.2f, 0.75f);
        o.window->shadeColour2 = ZorvaEngine::Color(0.2f, 0, 0, 0.5f);
        // A plain container: the map steps' lifts land in a copy of it.
        o.window->liftContainerPrefab = UIObject("LiftContainer", nullptr, Vector2(400, 300))->get_transform();
        // Everything above is wired by now. Activation comes before Initialize, and the camera is
        // handed over last.
        host->SetActive(true);
        o.window->Initialize();
        o.window->SetCamera(ScreenCamera());
        return o;
    }
    // A group of targets under one step type on the window.
    static void AddGroup(TutorialOverlayWindow* window, int32_t key, std::initializer_list<Transform*> targets)
    {
        // The key is the step type that the lift and clone calls search for. The order of the
        // targets matters: with nothing lifted before, the first one receives the frame and the
        // hand.
        TargetGroup group{};
        group.key = key;
        group.targets = Tarvik::Array<Transform*>::New(int64_t(targets.size()));
        int32_t i = 0;
        for (Transform* target : targets)
            (*group.targets)[i++] = target;
        window->targetGroups->Add(group);
    }
    // The lambda keeps a reference to heard, so the Heard object has to live for as long as the
    // window can still raise taps.
    static Tarvik::Action<bool>* Recorder(Heard& heard)
    {
        return Tarvik::Action<bool>::FromLambda([&heard](bool hit) { heard.taps.push_back(hit); });
    }

    Map NewMap(GameObject* canvas)
    {
        Map map;
        GameObject* object = UIObject("Map", canvas, Vector2(400, 300));
        // The view is the parent of the buttons, chests, anchor and marker, so it is the parent to
        // which a restore must return them.
        map.view = object->AddComponent<ChapterMapView>();
        for (int i = 0; i < 2; ++i)
        {
            // The centres are x = -100 and x = 100 from the middle, that is pixels (100, 150) and
            // (300, 150). Level1 is the first child created, so its sibling index is 0; the pixel
            // test checks that a restore brings that index back.
            ZorvaEngine::UI::Image* face =
                NewImage(i == 0 ? "Level1" : "Level2", object, Vector2(60, 60), Vector2(-100 + 200.0f * i, 0));
            map.buttons[i] = face->get_gameObject()->AddComponent<LevelButton>();
            map.view->levelButtons->Add(map.buttons[i]);
            GameObject* chestObject = UIObject("Chest", object, Vector2(50, 50), Vector2(-100 + 200.0f * i, 100));
            map.chests[i] = chestObject->AddComponent<MapChestView>();
            // Gives 40 and 41. Step 31 passes the first id on to the scroll's focus request.
            map.chests[i]->chestId = 40 + i;
            map.chests[i]->button = NewButton("ChestButton", chestObject, Vector2(40, 40));
            map.chests[i]->levelsDoneOverlay = UIObject("Done", chestObject, Vector2(20, 20));
            map.view->chestViews->Add(map.chests[i]);
        }
        GameObject* anchor = UIObject("Home", object, Vector2(30, 30), Vector2(0, -100));
        map.view->homeAnchor = anchor->AddComponent<MapAnchorPoint>();
        // Step 15 puts frame and hand on the anchor's first child, so the anchor needs one.
        UIObject("HomeMark", anchor, Vector2(10, 10));
        // Controllers are plain script objects that sit on no game object, so they are held by
        // handle.
        map.controller = Hold(Tarvik::New<ChapterMapController>());
        map.controller->set_CurrentMapView(map.view);
        map.scroll = UIObject("Scroll", canvas, Vector2(10, 10))->AddComponent<MapScrollPositioner>();
        // Step 31 writes its chest id into this request, so it must exist before that step runs.
        map.scroll->focus = Tarvik::New<MapFocusRequest>();
        map.controller->scrollView = map.scroll;
        map.marker = Hold(Tarvik::New<PlayerMarkerController>());
        GameObject* markerObject = UIObject("Marker", object, Vector2(20, 20), Vector2(-100, 40));
        map.marker->markerView = markerObject->AddComponent<PlayerMarkerView>();
        return map;
    }

    // Two different indexes, so that a layer left over from an earlier attachment can't pass for
    // the new one.
    static constexpr int32_t kOverlayLayerIndex = 8;
    static constexpr int32_t kMapLayerIndex = 9;
    std::unique_ptr<TagManagerInSlot> m_Tags;
    // One strong handle for each Hold call, freed in TearDown.
    std::vector<Tarvik::GCHandle> m_Held;
    std::vector<GameObject*> m_Cameras;
    KeyedObjectMap* m_Registry = nullptr;
};

// ---- shade, hand and frame ----

TEST_F(TutorialOverlayTest, ATapCountsOnlyWhileTheHandIsArmedAndWithinFiftyPixelsOfWhereTheHandIsDrawn)
{
    Overlay o = NewOverlay();
    // (-100, -50) from the canvas centre at (200, 150) is pixel (100, 100), the point from which
    // the distances below are measured.
    GameObject* target = UIObject("Target", o.window->root, Vector2(20, 20), Vector2(-100, -50));
    // The hand's own object stays at the corner; its moving part sits on the target at pixel (100, 100).
    o.shade->PointHandAt(target->get_transform(), Str(TutorialOverlayWindow::kOverlayLayer));
    Heard heard;
    o.window->add_TargetTapped(Recorder(heard));
    struct Case
    {
        bool armed;
        Vector2 at;
        std::vector<bool> expected;
    };
    // Disarmed, a tap raises nothing. Armed, (130, 140) is 30 and 40 away, exactly 50, and still a
    // hit, so the limit is inclusive; (100, 150.5) is 50.5 away and a miss. (5, 10) lies 5 from
    // the hand's own object at (10, 10) but far from its drawn part, so it is a miss too.
    for (const Case& c : {Case{false, Vector2(100, 100), {}}, Case{true, Vector2(100, 100), {true}},
                          Case{true, Vector2(130, 140), {true}}, Case{true, Vector2(100, 150.5f), {false}},
                          Case{true, Vector2(5, 10), {false}}})
    {
        // Each case is judged alone: an empty list means no event at all, {false} means a tap that
        // missed.
        heard.taps.clear();
        o.window->SetHandArmed(c.armed);
        EXPECT_EQ(c.armed, o.pointer->get_raycastTarget()) << "the blocker follows the armed state";
        auto* pointer = Tarvik::New<ZorvaEngine::UI::PointerEventData>(nullptr);
        pointer->set_position(c.at);
        o.shade->OnPointerClick(pointer);
        EXPECT_EQ(c.expected, heard.taps) << c.armed << " at " << c.at.x << ", " << c.at.y;
    }
    // Without listeners a tap raises nothing and fails nothing.
    o.window->OnDisable();
    // The hand is still armed from the last case and this point would be a hit, so the empty list
    // shows that disabling the window ended its subscription to the shade.
    heard.taps.clear();
    auto* pointer = Tarvik::New<ZorvaEngine::UI::PointerEventData>(nullptr);
    pointer->set_position(Vector2(100, 100));
    o.shade->OnPointerClick(pointer);
    EXPECT_TRUE(heard.taps.empty());
}

TEST_F(TutorialOverlayTest, TheHandSentHomeKeepsItsLayerAndTheFrameWithoutMoveHomeStaysTheTargetsChild)
{
    Overlay o = NewOverlay();
    GameObject* target = UIObject("Target", o.window->root, Vector2(20, 20), Vector2(60, 30));
    Transform* handPart = o.hand->hand;
    // Set explicitly, so the test knows which parent to expect once the hand has no target.
    o.hand->set_Home(o.window->get_transform());
    o.hand->Attach(target->get_transform(), Str(TutorialOverlayWindow::kMapLayer));
    EXPECT_TRUE(handPart->get_gameObject()->get_activeSelf());
    EXPECT_EQ(target->get_transform(), handPart->get_parent());
    EXPECT_TRUE(Near(Vector3(260, 180, 0), handPart->get_position())) << "at the target's centre";
    EXPECT_EQ(kMapLayerIndex, o.pointer->get_gameObject()->get_layer());
    // A null target hides the hand and moves it under its home with its world place kept. The
    // layer passed along with it is not applied, which is why the map layer is expected below.
    o.hand->Attach(nullptr, Str(TutorialOverlayWindow::kOverlayLayer));
    EXPECT_FALSE(handPart->get_gameObject()->get_activeSelf());
    EXPECT_EQ(o.window->get_transform(), handPart->get_parent());
    EXPECT_TRUE(Near(Vector3(260, 180, 0), handPart->get_position())) << "its world place kept";
    EXPECT_EQ(kMapLayerIndex, o.pointer->get_gameObject()->get_layer()) << "the layer stays";
    o.hand->Attach(target->get_transform(), Str(TutorialOverlayWindow::kOverlayLayer));
    EXPECT_EQ(kOverlayLayerIndex, o.pointer->get_gameObject()->get_layer()) << "the next target sets it";

    // moveHome false: the frame moves with its target and goes with it.
    Transform* framePart = o.frame->frame;
    o.frame->Attach(target->get_transform(), false);
    EXPECT_TRUE(framePart->get_gameObject()->get_activeSelf());
    EXPECT_EQ(target->get_transform(), framePart->get_parent());
    // The target moves from pixel (260, 180) to (160, 150). The frame is its child, so it arrives
    // there without another Attach.
    RectOf(target)->set_anchoredPosition(Vector2(-40, 0));
    EXPECT_TRUE(Near(Vector3(160, 150, 0), framePart->get_position()));
    // moveHome true: over the target, under the home.
    o.frame->Attach(target->get_transform(), true);
    EXPECT_EQ(o.shade->get_transform(), framePart->get_parent()) << "Initialize made the shade the frame's home";
    EXPECT_TRUE(Near(Vector3(160, 150, 0), framePart->get_position()));
    // The target is now at (240, 150) while the frame stays at (160, 150): it took the target's
    // place once and then hangs under the home.
    RectOf(target)->set_anchoredPosition(Vector2(40, 0));
    EXPECT_TRUE(Near(Vector3(160, 150, 0), framePart->get_position())) << "no longer follows";
    // None: back under the frame's object, hidden.
    o.frame->Attach(nullptr, true);
    EXPECT_EQ(o.frame->get_transform(), framePart->get_parent());
    EXPECT_FALSE(framePart->get_gameObject()->get_activeSelf());
}

TEST_F(TutorialOverlayTest, TheScalePulseShrinksToThreeQuartersAndBackEverySecondWhileEnabled)
{
    GameObject* object = UIObject("Pulse", CanvasObject(), Vector2(10, 10));
    object->AddComponent<ScalePulse>();
    // One leg of the pulse lasts a second: 1 to 0.75 here, back to 1 in the next call.
    Tweens(1.0);
    EXPECT_NEAR(0.75f, object->get_transform()->get_localScale().x, 0.01f);
    Tweens(1.0);
    EXPECT_NEAR(1.0f, object->get_transform()->get_localScale().x, 0.01f);
    Tweens(0.5);
    // Taken in the middle of the third leg. The check against 0.95 makes sure that the shrink is
    // really under way before the pause is tested.
    const float paused = object->get_transform()->get_localScale().x;
    EXPECT_LT(paused, 0.95f);
    object->SetActive(false);
    // The tween kit goes on being updated here, so an unchanged scale has to come from the
    // disabled component having paused its tween.
    Tweens(0.5);
    EXPECT_FLOAT_EQ(paused, object->get_transform()->get_localScale().x) << "paused while disabled";
    object->SetActive(true);
    // Half a second is just what was left of the interrupted leg. A pulse that started over with a
    // full leg of one second would not have reached 0.75 yet.
    Tweens(0.5);
    EXPECT_NEAR(0.75f, object->get_transform()->get_localScale().x, 0.01f) << "goes on from where it was";
}

// ---- the mentor panel ----

TEST_F(TutorialOverlayTest, TheHighlightMovesOnlyToANewStateAndRemembersStatesWithoutATarget)
{
    PanelSwitcher* mentor = NewMentor(CanvasObject());
    RectTransform* highlight = mentor->highlight;
    mentor->Init();
    // Read after Init, which shrinks the highlight but leaves its place alone; later moves to
    // state 0 are compared with this point.
    const Vector3 start = highlight->get_position();
    mentor->MoveHighlight(0, false);
    Tweens(0.5);
    EXPECT_TRUE(Near(start, highlight->get_position())) << "state 0 is where the prefab placed it";
    EXPECT_NEAR(0.0f, highlight->get_localScale().x, 0.01f) << "Init hides the highlight";

    // Without the instant flag the move takes time. After 0.15 s the highlight is somewhere
    // between start and goal, and after 0.35 s it has arrived.
    mentor->MoveHighlight(1, false);
    const Vector3 goal = mentor->highlightTarget1->get_position();
    Tweens(0.15);
    EXPECT_FALSE(Near(start, highlight->get_position()));
    EXPECT_FALSE(Near(goal, highlight->get_position())) << "a tween, not a jump";
    Tweens(0.2);
    EXPECT_TRUE(Near(goal, highlight->get_position()));
    EXPECT_EQ(Vector2(0.5f, 0.5f), highlight->get_anchorMin()) << "a tween keeps the anchors";

    // 7 has no target: nothing moves, but a second 7 is ignored and 0 then applies at once.
    mentor->MoveHighlight(7, true);
    EXPECT_TRUE(Near(goal, highlight->get_position()));
    EXPECT_EQ(7, mentor->get_HighlightState());
    // An arbitrary place that no target has, so any move, even one to the right target, would show
    // up in the next check.
    highlight->set_position(Vector3(1, 2, 0));
    mentor->MoveHighlight(7, true);
    EXPECT_TRUE(Near(Vector3(1, 2, 0), highlight->get_position()));
    mentor->MoveHighlight(2, true);
    EXPECT_TRUE(Near(mentor->highlightTarget2->get_position(), highlight->get_position()));
    EXPECT_EQ(Vector2(1, 0), highlight->get_anchorMin()) << "an instant move takes the anchors";
    mentor->MoveHighlight(0, true);
    EXPECT_TRUE(Near(start, highlight->get_position()));

    // After a reset the same state applies again.
    highlight->set_position(Vector3(1, 2, 0));
    mentor->MoveHighlight(0, true);
    EXPECT_TRUE(Near(Vector3(1, 2, 0), highlight->get_position()));
    // Forgets the remembered state. Without it the next call would be taken for a repeat of state
    // 0 and the highlight would stay at (1, 2).
    mentor->Reset();
    mentor->MoveHighlight(0, true);
    EXPECT_TRUE(Near(start, highlight->get_position()));
}

TEST_F(TutorialOverlayTest, ThePanelTakesEachStatesLayoutSpriteAndCaptionModeOnce)
{
    PanelSwitcher* mentor = NewMentor(CanvasObject());
    RectTransform* panel = mentor->panel;
    RectTransform* caption = mentor->caption->get_RectTransform();
    struct Case
    {
        int32_t state;
        RectTransform* panelLayout;
        RectTransform* captionLayout;
        ZorvaEngine::Sprite* sprite;
        int32_t mode;
    };
    // States 2 and 3 share both layouts and differ in the sprite; state 1 is the one with caption
    // mode 1. The panel begins at the centre while PanelLayout0 lies 100 above it, so the first
    // row also shows that state 0 is applied on the very first call.
    for (const Case& c : {Case{0, mentor->panelLayout0, mentor->captionLayout0, mentor->spriteA, 4},
                          Case{1, mentor->panelLayout1, mentor->captionLayout1, mentor->spriteA, 1},
                          Case{2, mentor->panelLayout23, mentor->captionLayout23, mentor->spriteA, 4},
                          Case{3, mentor->panelLayout23, mentor->captionLayout23, mentor->spriteB, 4}})
    {
        // 99 is not a mode that any state sets. It proves that the mode is written each time, even
        // from state 2 to state 3, where it would be 4 before and after.
        mentor->caption->SetMode(99);
        mentor->SetPanelState(c.state);
        EXPECT_TRUE(Near(c.panelLayout->get_localPosition(), panel->get_localPosition())) << c.state;
        EXPECT_TRUE(Near(c.panelLayout->get_localScale(), panel->get_localScale())) << c.state;
        EXPECT_EQ(c.panelLayout->get_anchorMax(), panel->get_anchorMax()) << c.state;
        EXPECT_TRUE(Near(c.captionLayout->get_localPosition(), caption->get_localPosition())) << c.state;
        EXPECT_TRUE(Near(c.captionLayout->get_localScale(), caption->get_localScale())) << c.state;
        EXPECT_EQ(c.captionLayout->get_anchorMin(), caption->get_anchorMin()) << c.state;
        EXPECT_EQ(c.sprite, mentor->panelImage->get_sprite()) << c.state;
        EXPECT_EQ(c.mode, mentor->caption->get_Mode()) << c.state << ": the mode is set again";
    }
    // The same state again changes nothing; another state outside the table applies nothing but is remembered.
    panel->set_localPosition(Vector3(7, 7, 0));
    mentor->SetPanelState(3);
    EXPECT_TRUE(Near(Vector3(7, 7, 0), panel->get_localPosition()));
    mentor->SetPanelState(9);
    EXPECT_TRUE(Near(Vector3(7, 7, 0), panel->get_localPosition()));
    EXPECT_EQ(9, mentor->get_PanelState());
    mentor->SetCaption(Str("Swap two pieces"));
    EXPECT_EQ("Swap two pieces", mentor->caption->text->get_text()->ToUtf8());
}

TEST_F(TutorialOverlayTest, AHighlightShownRightAfterItWasHiddenStaysShown)
{
    PanelSwitcher* mentor = NewMentor(CanvasObject());
    mentor->Init();
    // Leaves the shrink started by Init unfinished, which is the situation in which it could go on
    // pulling the scale to 0 after the highlight is shown.
    Tweens(0.1);
    mentor->ShowHighlight();
    // Long enough for the old shrink to end if it were still running.
    Tweens(0.5);
    EXPECT_NEAR(1.0f, mentor->highlight->get_localScale().x, 0.001f) << "the shrink of Init no longer runs";
    mentor->HideHighlight();
    Tweens(0.3);
    EXPECT_NEAR(0.0f, mentor->highlight->get_localScale().x, 0.001f);
}

// ---- the window: message, shade, lifts ----

TEST_F(TutorialOverlayTest, TheMessageSoundsOnlyForTheFirstMessageAndTheShadeModesSetColourBlockerAndHand)
{
    Overlay o = NewOverlay();
    // Sounds are counted from here on, so anything played while the window was being built doesn't
    // matter.
    const size_t before = Sounds().size();
    o.window->ShowMessage(Str(""));
    EXPECT_FALSE(o.window->get_MessageShown()) << "an empty text does nothing";
    o.window->ShowMessage(Str("Hello"));
    o.window->ShowMessage(Str("Again"));
    std::vector<std::string> heard(Sounds().begin() + long(before), Sounds().end());
    EXPECT_EQ(std::vector<std::string>{TutorialOverlayWindow::kMessageSound}, heard);
    EXPECT_EQ("Again", o.mentor->caption->text->get_text()->ToUtf8());
    EXPECT_TRUE(o.window->messagePanel->get_activeSelf());
    // No tween time has passed since the message, so showing the highlight sets its scale at once,
    // unlike hiding it, which shrinks it over time.
    EXPECT_NEAR(1.0f, o.mentor->highlight->get_localScale().x, 0.001f);
    o.window->HideMessage(true);
    EXPECT_FALSE(o.window->get_MessageShown());
    EXPECT_FALSE(o.window->messagePanel->get_activeSelf());
    o.window->ShowMessage(Str("Third"));
    EXPECT_EQ(2u, Sounds().size() - before) << "after a hide the next message sounds again";

    struct Case
    {
        int32_t mode;
        bool on;
        ZorvaEngine::Color colour;
    };
    GameObject* target = UIObject("Target", o.window->root, Vector2(20, 20));
    // Modes 2 and 5 both take the second colour. Mode 0 switches the shade off but leaves its
    // colour alone, so the last row expects the colour that mode 5 left behind.
    for (const Case& c : {Case{1, true, o.window->shadeColour1}, Case{2, true, o.window->shadeColour2},
                          Case{5, true, o.window->shadeColour2}, Case{0, false, o.window->shadeColour2}})
    {
        // Hint, step object and hand are put into the shown state before each mode, so a hidden
        // one afterwards was hidden by SetShadeMode itself.
        o.window->SetHintVisible(true);
        o.window->step11Object->SetActive(true);
        o.shade->PointHandAt(target->get_transform(), Str(TutorialOverlayWindow::kOverlayLayer));
        // Read before the call because the result depends on it. For mode 1 the shade is off and
        // the hand stays on the target; for modes 2, 5 and 0 it was on from the row before, so the
        // hand is hidden.
        const bool shadeWasOn = o.shadeImage->get_gameObject()->get_activeSelf();
        o.window->SetShadeMode(c.mode);
        EXPECT_EQ(c.on, o.blocker->get_enabled()) << c.mode;
        EXPECT_EQ(c.on, o.shadeImage->get_gameObject()->get_activeSelf()) << c.mode;
        EXPECT_EQ(c.colour, o.shadeImage->get_color()) << c.mode;
        EXPECT_FALSE(o.window->step11Object->get_activeSelf()) << c.mode;
        EXPECT_EQ(!c.on, o.window->hint->get_gameObject()->get_activeSelf()) << c.mode;
        EXPECT_EQ(!shadeWasOn, o.hand->hand->get_gameObject()->get_activeSelf())
            << c.mode << ": the hand goes home only while the shade was on";
    }
}

TEST_F(TutorialOverlayTest, ARestorePutsEveryLiftBackInReverseOrderWithItsParentIndexPlaceAndActiveFlag)
{
    Overlay o = NewOverlay();
    // The children are A, B, C, Hidden and Corner, at indexes 0 to 4. B is not lifted and shows
    // whether the others return around it correctly.
    GameObject* parent = UIObject("Row", o.window->root, Vector2(300, 50), Vector2(0, -100));
    GameObject* a = UIObject("A", parent, Vector2(20, 20), Vector2(-100, 0));
    GameObject* b = UIObject("B", parent, Vector2(20, 20), Vector2(0, 0));
    GameObject* c = UIObject("C", parent, Vector2(20, 20), Vector2(100, 0));
    GameObject* hidden = UIObject("Hidden", parent, Vector2(20, 20), Vector2(50, 0));
    hidden->SetActive(false);
    GameObject* corner = UIObject("Corner", parent, Vector2(20, 20), Vector2(-50, 0));
    corner->SetActive(false);
    // Hidden is inactive when it is lifted, so its record has to keep the flag as well as the
    // place.
    AddGroup(o.window, 12, {a->get_transform(), c->get_transform(), hidden->get_transform()});
    AddGroup(o.window, 20, {corner->get_transform()});

    o.window->LiftGroup(12, true, true);
    EXPECT_EQ(o.shade->get_transform(), a->get_transform()->get_parent());
    EXPECT_EQ(o.shade->get_transform(), c->get_transform()->get_parent());
    // The row's centre is pixel (200, 50), and A lies 100 to its left.
    EXPECT_TRUE(Near(Vector3(100, 50, 0), a->get_transform()->get_position())) << "world place kept";
    EXPECT_EQ(o.shade->get_transform(), o.frame->frame->get_parent()) << "the frame moved home";
    EXPECT_TRUE(Near(a->get_transform()->get_position(), o.frame->frame->get_position())) << "over the first";
    EXPECT_EQ(a->get_transform(), o.hand->hand->get_parent()) << "the hand on the first lifted element";
    o.window->LiftGroupToCorner();
    EXPECT_TRUE(corner->get_activeSelf()) << "step 20 turns its targets on";
    // These go under the window itself, not under the shade as with LiftGroup.
    EXPECT_EQ(o.window->get_transform(), corner->get_transform()->get_parent());
    // Scale and active flag are changed while lifted, so the restore has something to undo besides
    // the parent.
    a->get_transform()->set_localScale(Vector3(2, 2, 1));
    hidden->SetActive(true);

    // An index read as an element leaves counts just the siblings still there: A 0, then C 1,
    // Hidden 1 and Corner 1. Undone backwards, these give A, B, C, Hidden, Corner again; undone
    // forwards, C would be put at 1, ahead of B.
    o.window->RestoreLifted();
    for (GameObject* g : {a, c, hidden, corner})
        EXPECT_EQ(parent->get_transform(), g->get_transform()->get_parent()) << g->get_name()->ToUtf8();
    EXPECT_EQ(0, a->get_transform()->GetSiblingIndex());
    EXPECT_EQ(1, b->get_transform()->GetSiblingIndex());
    EXPECT_EQ(2, c->get_transform()->GetSiblingIndex());
    EXPECT_EQ(3, hidden->get_transform()->GetSiblingIndex());
    EXPECT_EQ(4, corner->get_transform()->GetSiblingIndex());
    EXPECT_TRUE(Near(Vector3(-100, 0, 0), a->get_transform()->get_localPosition()));
    EXPECT_TRUE(Near(Vector3(-50, 0, 0), corner->get_transform()->get_localPosition()));
    EXPECT_TRUE(Near(Vector3(1, 1, 1), a->get_transform()->get_localScale()));
    EXPECT_FALSE(hidden->get_activeSelf()) << "lifted while inactive, inactive again";
    EXPECT_FALSE(corner->get_activeSelf()) << "turned on by the step, off again";
    EXPECT_TRUE(a->get_activeSelf());
    EXPECT_FALSE(o.frame->frame->get_gameObject()->get_activeSelf()) << "the frame goes with the lifts";
    EXPECT_EQ(0, o.window->lifted->Count());
}

TEST_F(TutorialOverlayTest, ALiftWithoutAContainerStaysInPlaceAndARestoreWithNothingLiftedLeavesTheFrame)
{
    Overlay o = NewOverlay();
    GameObject* element = UIObject("Element", o.window->root, Vector2(20, 20), Vector2(30, 40));
    // With no container the record is still made, which lets a step change an element in place and
    // have it undone by the same restore.
    o.window->Lift(element->get_transform(), nullptr);
    EXPECT_EQ(o.window->root->get_transform(), element->get_transform()->get_parent()) << "recorded, not moved";
    element->get_transform()->set_localScale(Vector3(3, 3, 1));
    element->get_transform()->set_localPosition(Vector3(-60, 10, 0));
    o.window->RestoreLifted();
    EXPECT_TRUE(Near(Vector3(1, 1, 1), element->get_transform()->get_localScale()));
    EXPECT_TRUE(Near(Vector3(30, 40, 0), element->get_transform()->get_localPosition()));
    o.window->Lift(nullptr, o.shade);
    EXPECT_EQ(0, o.window->lifted->Count()) << "no element, no record";

    // Clones go with a restore that finds nothing lifted; the frame stays where the step put it.
    AddGroup(o.window, 23, {element->get_transform()});
    // Copies the targets under the shade and lists the copies in clones. The original stays where
    // it is and no lift is recorded.
    o.window->CloneGroup(23, false, true);
    ASSERT_EQ(1, o.window->clones->Count());
    // Taken now because the restore empties the list, and the pointer is needed afterwards to ask
    // whether the copy has died.
    Transform* copy = (*o.window->clones)[0];
    EXPECT_EQ(o.shade->get_transform(), copy->get_parent());
    EXPECT_TRUE(Near(element->get_transform()->get_position(), copy->get_position()));
    EXPECT_TRUE(o.frame->frame->get_gameObject()->get_activeSelf());
    o.window->RestoreLifted();
    // The copies are destroyed at the frame's end, not inside RestoreLifted, so this has to come
    // before the Alive check.
    EndFrame();
    EXPECT_FALSE(Alive(copy));
    EXPECT_EQ(0, o.window->clones->Count());
    EXPECT_TRUE(o.frame->frame->get_gameObject()->get_activeSelf()) << "nothing was lifted: the frame stays";
    EXPECT_TRUE(Alive(element));

    // A step type without a group lifts, frames and points at nothing.
    o.frame->Attach(nullptr, true);
    const Vector3 handAt = o.hand->hand->get_position();
    // None of these has a group here. LiftGroupChild and LiftGroupToCorner take no step type and
    // use the groups of 29 and 20, so those two calls find nothing either.
    for (int32_t type : {3, 29, 20})
    {
        o.window->LiftGroup(type, true, true);
        o.window->CloneGroup(type, true, true);
    }
    o.window->LiftGroupChild(0);
    o.window->LiftGroupToCorner();
    EXPECT_EQ(0, o.window->lifted->Count());
    EXPECT_EQ(0, o.window->clones->Count());
    EXPECT_FALSE(o.frame->frame->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(o.hand->hand->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(Near(handAt, o.hand->hand->get_position()));
}

TEST_F(TutorialOverlayTest, ALaterGroupFramesTheEarlierStillLiftedElementAndAMessageWithGroupsRestores)
{
    Overlay o = NewOverlay();
    GameObject* first = UIObject("First", o.window->root, Vector2(20, 20), Vector2(-50, 0));
    GameObject* second = UIObject("Second", o.window->root, Vector2(20, 20), Vector2(50, 0));
    AddGroup(o.window, 4, {first->get_transform()});
    AddGroup(o.window, 5, {second->get_transform()});
    // The element stays recorded after this call, since no restore follows before the next lift.
    o.window->LiftGroup(4, false, false);
    EXPECT_FALSE(o.frame->frame->get_gameObject()->get_activeSelf()) << "step 4 frames nothing";
    // The frame and the hand go by the first record in the lifted list, not by the first target of
    // the group just lifted.
    o.window->LiftGroup(5, true, true);
    EXPECT_TRUE(Near(first->get_transform()->get_position(), o.frame->frame->get_position()))
        << "the frame goes over the first record";
    EXPECT_EQ(first->get_transform(), o.hand->hand->get_parent());
    // A message while groups are configured puts both back.
    o.window->ShowMessage(Str("Next"));
    EXPECT_EQ(0, o.window->lifted->Count());
    EXPECT_EQ(o.window->root->get_transform(), first->get_transform()->get_parent());
    EXPECT_EQ(o.window->root->get_transform(), second->get_transform()->get_parent());
    // Group 29's first target lifted, the frame on its second child.
    GameObject* bar = UIObject("Bar", o.window->root, Vector2(100, 20));
    UIObject("Left", bar, Vector2(10, 10), Vector2(-40, 0));
    GameObject* right = UIObject("Right", bar, Vector2(10, 10), Vector2(40, 0));
    AddGroup(o.window, 29, {bar->get_transform()});
    // The argument is a zero-based child index, so 1 means Right, at pixel (240, 150). The bar is
    // lifted as a whole and only the frame is placed by the child.
    o.window->LiftGroupChild(1);
    EXPECT_EQ(o.shade->get_transform(), bar->get_transform()->get_parent());
    EXPECT_TRUE(Near(right->get_transform()->get_position(), o.frame->frame->get_position()));
    EXPECT_EQ(o.shade->get_transform(), o.frame->frame->get_parent());
    // Hiding the window restores.
    o.window->Hide();
    EXPECT_EQ(o.window->root->get_transform(), bar->get_transform()->get_parent());
    // Reset: shade off, hand disarmed and home, mentor states forgotten.
    o.window->SetShadeMode(1);
    // Armed, and with the shade on, so that ResetAll has both states to clear.
    o.window->SetHandArmed(true);
    o.window->ResetAll();
    EXPECT_FALSE(o.shadeImage->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(o.hand->get_Armed());
    EXPECT_FALSE(o.mentor->get_HasHighlightState());
    EXPECT_FALSE(o.mentor->get_HasPanelState());
    EXPECT_FALSE(o.window->get_MessageShown());
}

TEST_F(TutorialOverlayTest, TheContinueButtonAndShadeTapsAreHeardOnlyWhileTheWindowIsEnabled)
{
    Overlay o = NewOverlay();
    Heard heard;
    // Subscribed once, to the window and not to the button. It survives the window being disabled,
    // which is why the count reaches 2 later without a new subscription.
    o.window->add_ContinueClicked(Tarvik::Action<>::FromLambda([&heard] { ++heard.continues; }));
    o.window->add_TargetTapped(Recorder(heard));
    o.continueButton->get_onClick()->Invoke();
    // Raised directly on the shade, past the armed and distance tests, because only the forwarding
    // by the window matters here.
    o.shade->Tapped->Invoke(true);
    EXPECT_EQ(1, heard.continues);
    EXPECT_EQ(std::vector<bool>{true}, heard.taps);
    EXPECT_TRUE(o.window->get_ContinueVisible());
    o.window->get_gameObject()->SetActive(false);
    // The button itself still fires; the window has taken its listener off, so the count stays at
    // 1.
    o.continueButton->get_onClick()->Invoke();
    EXPECT_EQ(1, heard.continues);
    // An event with no handler left is a null action, so it is compared here and not invoked.
    EXPECT_EQ(nullptr, o.shade->Tapped);
    o.window->get_gameObject()->SetActive(true);
    o.continueButton->get_onClick()->Invoke();
    EXPECT_EQ(2, heard.continues) << "one listener again, not two";
    EXPECT_EQ(WindowIds::kTutorialOverlayWindow, o.window->get_Id());
    // Looked up by number and type: the window entered itself in the registry it was given.
    EXPECT_EQ(o.window, m_Registry->Get<TutorialOverlayWindow>(26));
}

// ---- step targets on the chapter map ----

TEST_F(TutorialOverlayTest, MapStepsLiftFrameAndPointAtTheirElementsAndStep26MakesNoContainer)
{
    GameObject* canvas = CanvasObject();
    // Made before the overlay, which takes its own canvas with sorting order 5 and so lies over
    // the map.
    Map map = NewMap(canvas);
    Overlay o = NewOverlay();
    o.window->mapController = map.controller;
    o.window->markerController = map.marker;

    // 8: the first level button and the marker into the container, the frame under the button, no hand.
    Transform* button = map.buttons[0]->get_transform();
    // The lift container is made on demand, as a copy of the prefab placed under the map view, so
    // the lifted elements stay within the map's hierarchy.
    o.window->PointAtMapElement(8, true);
    ASSERT_TRUE(Alive(o.window->liftContainer));
    EXPECT_EQ(map.view->get_transform(), o.window->liftContainer->get_transform()->get_parent());
    EXPECT_EQ(o.window->liftContainer->get_transform(), button->get_parent());
    EXPECT_EQ(o.window->liftContainer->get_transform(), map.marker->markerView->get_transform()->get_parent());
    EXPECT_EQ(button, o.frame->frame->get_parent());
    EXPECT_FALSE(o.hand->hand->get_gameObject()->get_activeSelf());
    // Kept aside because the restore clears the window's own pointer while the object lives on
    // until the frame's end.
    ZorvaEngine::Component* container = o.window->liftContainer;
    o.window->RestoreLifted();
    EXPECT_EQ(map.view->get_transform(), button->get_parent());
    EXPECT_EQ(nullptr, o.window->liftContainer) << "a dying container is not reused";
    EndFrame();
    EXPECT_FALSE(Alive(container));

    // 15: the home anchor lifted, frame and hand on its first child, on the map's layer.
    o.window->PointAtMapElement(15, true);
    Transform* anchor = map.view->homeAnchor->get_transform();
    Transform* mark = anchor->GetChild(0);
    EXPECT_EQ(o.window->liftContainer->get_transform(), anchor->get_parent());
    EXPECT_TRUE(Near(mark->get_position(), o.frame->frame->get_position()));
    EXPECT_EQ(mark, o.hand->hand->get_parent());
    EXPECT_EQ(kMapLayerIndex, o.pointer->get_gameObject()->get_layer());

    // 26 then restore: no container of its own, and the anchor still goes back.
    ZorvaEngine::Component* anchorContainer = o.window->liftContainer;
    // Called with the anchor still lifted. The step needs no container but must not drop the
    // existing one either, or the restore would have nothing to clean up.
    o.window->PointAtMapElement(26, true);
    EXPECT_EQ(anchorContainer, o.window->liftContainer);
    Transform* secondChest = map.chests[1]->get_transform();
    EXPECT_TRUE(Near(secondChest->get_position(), o.frame->frame->get_position()));
    // The frame is placed over the chest but hangs under the shade, while the hand becomes the
    // chest's child and takes the overlay layer, unlike the map layer of step 15.
    EXPECT_EQ(o.shade->get_transform(), o.frame->frame->get_parent());
    EXPECT_EQ(secondChest, o.hand->hand->get_parent());
    EXPECT_EQ(kOverlayLayerIndex, o.pointer->get_gameObject()->get_layer());
    o.window->RestoreLifted();
    EXPECT_EQ(map.view->get_transform(), anchor->get_parent());

    // 31: the container ensured, nothing lifted; frame and hand on the first chest's done object.
    o.window->PointAtMapElement(31, true);
    EXPECT_TRUE(Alive(o.window->liftContainer));
    EXPECT_EQ(0, o.window->lifted->Count());
    // The hand sits on the child that marks the chest as done, not on the chest itself.
    EXPECT_EQ(map.chests[0]->levelsDoneOverlay->get_transform(), o.hand->hand->get_parent());
    EXPECT_EQ(40, map.scroll->focus->chestId) << "the map scrolls to the first chest";
    // Its scroll waits for the frame's end, which needs a whole map.
    ZorvaEngine::Object::DestroyImmediate(map.scroll->get_gameObject());
    // Types the map does not know do nothing.
    const int32_t count = o.window->lifted->Count();
    o.window->PointAtMapElement(7, true);
    EXPECT_EQ(count, o.window->lifted->Count());
    // The first chest's button pressed in code.
    int clicks = 0;
    // The listener is on the real button, so the count shows that PressFirstChest goes through the
    // button's own click event.
    map.chests[0]->button->get_onClick()->AddListener(
        ZorvaEngine::Events::EventCallback::FromLambda<ZorvaEngine::Events::EventCallback>([&clicks] { ++clicks; }));
    o.window->PressFirstChest();
    EXPECT_EQ(1, clicks);
}

// ---- the loadout's item steps ----

TEST_F(TutorialOverlayTest, AnItemStepPlacesItsFreeBoosterWithItsDefinitionAndLiftsTheSlotsFirstChildUnderTheHand)
{
    // Created here only if there was none, and destroyed at the end under the same condition, so a
    // file system that belongs to someone else is left standing.
    const bool ownsFileSystem = GetVirtualFileSystem() == nullptr;
    if (ownsFileSystem)
        CreateVirtualFileSystem();
    TemporaryFolder folder;
    folder.MakeFolder("Documents");
    // HostFolders stores a bare char pointer into this string. The string has to live until the
    // folders are reset at the end of the test.
    const std::string documents = folder.Path("Documents");
    HostFolders folders;
    folders.documents = documents.c_str();
    SetHostFolders(folders);
    // Three definitions of kind 3. The first has level 2 and the last is a second one of level 1,
    // so a price of 70 rules out both taking the first of the kind and taking the last match.
    folder.WriteFile("Documents/gamecontent.json", R"({"ItemDefinitions": [{"Kind": 3, "Level": 2, "Price": 5},
        {"Kind": 3, "Level": 1, "Price": 70}, {"Kind": 3, "Level": 1, "Price": 80}]})");
    Overlay o = NewOverlay();
    GameObject* listObject = UIObject("Loadout", o.window->root, Vector2(300, 100));
    // Inactive while its slots are built, so that the list and its slots do not wake with fields
    // still unset. The test leaves it inactive.
    listObject->SetActive(false);
    auto* list = listObject->AddComponent<ItemSlotList>();
    for (int i = 0; i < 2; ++i)
    {
        GameObject* slotObject = UIObject("Slot", listObject, Vector2(60, 60), Vector2(100.0f * i - 50, 0));
        auto* slot = slotObject->AddComponent<ItemSlotView>();
        // Created first and therefore child 0 of the slot, the position from which the step lifts.
        slot->emptyObject = UIObject("Empty", slotObject, Vector2(60, 60));
        slot->filledObject = UIObject("Filled", slotObject, Vector2(60, 60));
        slot->icon = NewImage("Icon", slot->filledObject, Vector2(1, 1));
        slot->countText =
            UIObject("Count", slot->filledObject, Vector2(1, 1))->AddComponent<Zorva::Text::RGX_TextBase>();
        list->slots->Add(slot);
    }
    o.window->slotList = list;
    // None of these types places an item, so the first slot has to stay empty.
    for (int32_t type : {17, 20, 0})
        o.window->PlaceBoosterItem(type);
    EXPECT_EQ(nullptr, (*list->slots)[0]->get_Item()) << "only the four item steps place one";

    // Places the item in the first free slot and then lifts that slot's first child under the
    // shade with the hand on it; there is no frame for this step.
    o.window->PlaceBoosterItem(19);
    GameItem* item = (*list->slots)[0]->get_Item();
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(3, item->get_Kind());
    EXPECT_EQ(1, item->get_Level());
    EXPECT_TRUE(item->get_IsFree());
    ASSERT_NE(nullptr, item->get_Definition());
    EXPECT_EQ(70, item->get_Definition()->Price) << "the first definition of the kind at level 1";
    Transform* slotTransform = (*list->slots)[0]->get_transform();
    // Read from the record, because the element has already left the slot and can't be found
    // through it.
    Transform* lifted = (*o.window->lifted)[0].transform;
    EXPECT_EQ(o.shade->get_transform(), lifted->get_parent());
    EXPECT_EQ(lifted, o.hand->hand->get_parent());
    EXPECT_EQ(kOverlayLayerIndex, o.pointer->get_gameObject()->get_layer());
    EXPECT_FALSE(o.frame->frame->get_gameObject()->get_activeSelf()) << "no frame";
    o.window->RestoreLifted();
    EXPECT_EQ(slotTransform, lifted->get_parent());
    EXPECT_EQ(0, lifted->GetSiblingIndex());
    // Puts the default folders back while the documents string still exists, so no pointer into it
    // is left behind.
    SetHostFolders(HostFolders());
    if (ownsFileSystem)
        DestroyVirtualFileSystem();
}

// ---- pixels: window 26 over the map ----

TEST_F(TutorialOverlayTest, TheShadeDimsTheMapInColourOneButTheLiftedLevelButtonAndARestorePutsItBack)
{
    // The map: a grey background and an orange level button at the screen's centre.
    GameObject* mapCanvas = CanvasObject();
    ZorvaEngine::UI::Image* background = NewImage("Background", mapCanvas, Vector2(400, 300));
    background->set_color(ZorvaEngine::Color(100 / 255.0f, 100 / 255.0f, 100 / 255.0f, 1));
    Map map = NewMap(mapCanvas);
    // Chests, marker and the second button are switched off, which leaves the background and one
    // button to be seen on the map.
    for (MapChestView* chest : map.chests)
        chest->get_gameObject()->SetActive(false);
    map.marker->markerView->get_gameObject()->SetActive(false);
    ZorvaEngine::UI::Image* face = Tarvik::Cast<ZorvaEngine::UI::Image>(
        map.buttons[0]->get_gameObject()->GetComponent(Tarvik::TypeOf<ZorvaEngine::UI::Image>()));
    // Moved to the screen's centre. At 60 x 60 it covers x 170 to 230 and y 120 to 180, the bounds
    // that the sample points below are chosen around.
    RectOf(face->get_gameObject())->set_anchoredPosition(Vector2(0, 0));
    face->set_color(ZorvaEngine::Color(1, 128 / 255.0f, 0, 1));
    map.buttons[1]->get_gameObject()->SetActive(false);
    Overlay o = NewOverlay(5);
    // Only the shade draws of the window: the mentor's panel stays out of the way.
    o.mentor->panelImage->get_gameObject()->SetActive(false);
    o.window->mapController = map.controller;
    o.window->markerController = map.marker;
    // The container draws above the overlay: a canvas of its own, nested (only a nested canvas sorts on its own),
    // with a later order.
    GameObject* container = CanvasObject(UI::kRenderModeScreenSpaceOverlay, mapCanvas);
    auto* containerCanvas =
        Tarvik::Cast<ZorvaEngine::Canvas>(container->GetComponent(Tarvik::TypeOf<ZorvaEngine::Canvas>()));
    containerCanvas->set_overrideSorting(true);
    // 9 lies above the window's 5, so what is lifted into the copy draws over the shade, while the
    // rest of the map stays below it.
    containerCanvas->set_sortingOrder(9);
    ASSERT_TRUE(containerCanvas->get_overrideSorting());
    o.window->liftContainerPrefab = container->get_transform();

    const Pixel grey = PixelOf(100, 100, 100), orange = PixelOf(255, 128, 0);
    // Drawn before the window shows anything, to prove the undimmed colours at the points that are
    // compared later.
    std::vector<uint8_t> pixels = DrawFrame();
    ASSERT_TRUE(SameColour(orange, At(pixels, 200, 150)));
    ASSERT_TRUE(SameColour(grey, At(pixels, 20, 20)));

    o.window->Show();
    o.window->SetShadeMode(1);
    // Lifts the orange button into the container. The shade is already on, so the next frame shows
    // both effects together.
    o.window->PointAtMapElement(8, false);
    const Vector3 buttonAt = map.buttons[0]->get_transform()->get_position();
    pixels = DrawFrame();
    // Colour 1 (0, 0, 0.2) at 0.75 over the grey: 25 grey plus 0.15 of blue.
    const auto dimmed = [](int under, float shade) { return int(std::lround(under * 0.25f + shade * 255 * 0.75f)); };
    const Pixel shaded = PixelOf(uint8_t(dimmed(100, 0)), uint8_t(dimmed(100, 0)), uint8_t(dimmed(100, 0.2f)));
    // Two far corners, a point below the button and one to its left, all over plain background. A
    // difference of 2 is allowed for rounding in the blend.
    for (auto [x, y] : {std::pair{20, 20}, std::pair{380, 280}, std::pair{200, 40}, std::pair{120, 150}})
    {
        const Pixel seen = At(pixels, x, y);
        EXPECT_NEAR(shaded[0], seen[0], 2) << x << ", " << y;
        EXPECT_NEAR(shaded[2], seen[2], 2) << x << ", " << y;
    }
    EXPECT_TRUE(SameColour(orange, At(pixels, 200, 150))) << "the lifted button at full colour";
    // Two pixels inside the button's lower left corner, so the lifted button kept its full size
    // and place as well as its colour.
    EXPECT_TRUE(SameColour(orange, At(pixels, 172, 122)));
    EXPECT_NEAR(shaded[0], At(pixels, 168, 150)[0], 2) << "60 x 60 only: the shade right beside it";

    // The restore: the button back under the map, in its place, under the shade again.
    o.window->RestoreLifted();
    // Lets the container's deferred destruction finish before the hierarchy is checked and the
    // next frame is drawn.
    EndFrame();
    EXPECT_EQ(map.view->get_transform(), map.buttons[0]->get_transform()->get_parent());
    EXPECT_EQ(0, map.buttons[0]->get_transform()->GetSiblingIndex());
    // The reference was taken while the button was lifted. Both the lift and the restore keep its
    // place on the screen, so the two must agree.
    EXPECT_TRUE(Near(buttonAt, map.buttons[0]->get_transform()->get_position()));
    EXPECT_FALSE(Alive(o.window->liftContainer));
    pixels = DrawFrame();
    // Orange (255, 128, 0) under the same blend: 255 becomes 64 and 128 becomes 32.
    EXPECT_NEAR(dimmed(255, 0), At(pixels, 200, 150)[0], 2) << "the button dimmed with the map";
    EXPECT_NEAR(dimmed(128, 0), At(pixels, 200, 150)[1], 2);
    EXPECT_NEAR(shaded[0], At(pixels, 20, 20)[0], 2);
    EXPECT_NEAR(shaded[0], At(pixels, 168, 150)[0], 2);
    // Shade mode 0: the map as it was.
    o.window->SetShadeMode(0);
    pixels = DrawFrame();
    EXPECT_TRUE(SameColour(orange, At(pixels, 200, 150)));
    EXPECT_TRUE(SameColour(orange, At(pixels, 172, 122)));
    EXPECT_TRUE(SameColour(grey, At(pixels, 20, 20)));
    EXPECT_TRUE(SameColour(grey, At(pixels, 168, 150)));
}
} // namespace tutorialoverlaytest
