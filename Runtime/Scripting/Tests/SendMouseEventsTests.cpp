// The mouse messages the engine sends to the objects under the pointer: press, drag, click, release, arrive,
// hover and leave, per hit slot, with cameras answered by a test double that says what each camera hits.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Scripting/Tests/ScriptComponentTest.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SendMouseEvents.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <cmath>
#include <string>
#include <vector>

namespace SendMouseEventsTests
{
std::vector<std::string> s_Messages;

// Writes down every mouse message its game object receives, as "<object>.<message>".
class MouseRecorder : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(MouseRecorder, ZorvaEngine::MonoBehaviour)

public:
    void Note(const char* message) { s_Messages.push_back(get_name()->ToUtf8() + "." + message); }
    void OnMousePress() { Note("OnMousePress"); }
    void OnMouseDragging() { Note("OnMouseDragging"); }
    void OnMouseClick() { Note("OnMouseClick"); }
    void OnMouseRelease() { Note("OnMouseRelease"); }
    void OnMouseArrive() { Note("OnMouseArrive"); }
    void OnMouseHover() { Note("OnMouseHover"); }
    void OnMouseLeave() { Note("OnMouseLeave"); }
};
} // namespace SendMouseEventsTests

TARVIK_REGISTER(SendMouseEventsTests::MouseRecorder, TestCore::kTestImage, "Tests", "MouseRecorder")
{
    using SendMouseEventsTests::MouseRecorder;
    r.Method("OnMousePress", &MouseRecorder::OnMousePress);
    r.Method("OnMouseDragging", &MouseRecorder::OnMouseDragging);
    r.Method("OnMouseClick", &MouseRecorder::OnMouseClick);
    r.Method("OnMouseRelease", &MouseRecorder::OnMouseRelease);
    r.Method("OnMouseArrive", &MouseRecorder::OnMouseArrive);
    r.Method("OnMouseHover", &MouseRecorder::OnMouseHover);
    r.Method("OnMouseLeave", &MouseRecorder::OnMouseLeave);
}

namespace SendMouseEventsTests
{
using ZorvaEngine::Component;
using ZorvaEngine::Ray;
using ZorvaEngine::Rect;
using ZorvaEngine::SendMouseEvents;
using ZorvaEngine::Vector3;
using ZGameObject = ZorvaEngine::GameObject;

// Cameras in list order, each saying what it hits wherever the pointer is inside its rectangle.
class FakeCameras final : public ZorvaEngine::MouseEventCameras
{
public:
    struct Camera
    {
        Component* component = nullptr;
        bool rendersToTexture = false;
        Rect rect = Rect(0, 0, 100, 100);
        bool hasGuiLayer = true;
        ZGameObject* guiHit = nullptr;
        int32_t eventMask = -1;
        int32_t cullingMask = -1;
        int32_t clearFlags = 1;
        Vector3 rayDirection = Vector3(0, 0, 1);
        ZGameObject* rayHit = nullptr;
        ZGameObject* ray2DHit = nullptr;
    };
    struct RayQuery
    {
        float distance;
        int32_t mask;
    };

    std::vector<Camera> cameras;
    std::vector<RayQuery> rayQueries;

    Camera& Of(Component* camera)
    {
        for (Camera& entry : cameras)
            if (entry.component == camera)
                return entry;
        return cameras.front();
    }
    int32_t AllCamerasCount() override { return static_cast<int32_t>(cameras.size()); }
    void GetAllCameras(Tarvik::Array<Component*>* out) override
    {
        for (size_t i = 0; i < cameras.size(); ++i)
            (*out)[static_cast<int64_t>(i)] = cameras[i].component;
    }
    bool HasTargetTexture(Component* camera) override { return Of(camera).rendersToTexture; }
    int32_t TargetDisplay(Component*) override { return 0; }
    Rect PixelRect(Component* camera) override { return Of(camera).rect; }
    bool HitTestGuiLayer(Component* camera, Vector3, ZGameObject*& element) override
    {
        element = Of(camera).guiHit;
        return Of(camera).hasGuiLayer;
    }
    int32_t EventMask(Component* camera) override { return Of(camera).eventMask; }
    int32_t CullingMask(Component* camera) override { return Of(camera).cullingMask; }
    int32_t ClearFlags(Component* camera) override { return Of(camera).clearFlags; }
    float NearClipPlane(Component*) override { return 0.5f; }
    float FarClipPlane(Component*) override { return 100.0f; }
    Ray ScreenPointToRay(Component* camera, Vector3 position) override
    {
        return Ray(position, Of(camera).rayDirection);
    }
    ZGameObject* RaycastTry(Component* camera, Ray, float distance, int32_t mask) override
    {
        rayQueries.push_back({distance, mask});
        return Of(camera).rayHit;
    }
    ZGameObject* RaycastTry2D(Component* camera, Ray, float, int32_t) override { return Of(camera).ray2DHit; }
};

class SendMouseEventsTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        m_Manager->RebuildEngineClassMaps();
        RegisterAllInternalCalls();
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_Input);
        // Every test starts from the dispatcher's first frame.
        Tarvik::EnsureClassInitialized<SendMouseEvents>();
        SendMouseEvents::InitializeClass();
        ZorvaEngine::SetMouseEventCameras(&m_Cameras);
        // Cameras are handed out by reference while more are added.
        m_Cameras.cameras.reserve(8);
        s_Messages.clear();
    }
    void TearDown() override
    {
        ZorvaEngine::SetMouseEventCameras(nullptr);
        for (ZGameObject* gameObject : m_Made)
            if (ZorvaEngine::Object::op_Implicit(gameObject))
                DestroyObjectHighLevel(static_cast<Object*>(gameObject->GetCachedPtr()));
        m_Made.clear();
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_Input);
        ScriptComponentTest::TearDown();
    }

    // A game object that records its mouse messages.
    ZGameObject* Receiver(const char* name)
    {
        ZGameObject* gameObject = Tarvik::New<ZGameObject>(Tarvik::String::New(name));
        m_Made.push_back(gameObject);
        gameObject->AddComponent<MouseRecorder>();
        return gameObject;
    }
    // A camera of the double: a component of a game object of its own.
    FakeCameras::Camera& AddCamera(const char* name)
    {
        ZGameObject* gameObject = Tarvik::New<ZGameObject>(Tarvik::String::New(name));
        m_Made.push_back(gameObject);
        FakeCameras::Camera camera;
        camera.component = gameObject->get_transform();
        m_Cameras.cameras.push_back(camera);
        return m_Cameras.cameras.back();
    }
    // One frame of the dispatcher with button 0 as given (a change of state is a press or a release).
    std::vector<std::string> Frame(bool buttonDown, float x = 50, float y = 50, int32_t skipTextureCameras = 1)
    {
        s_Messages.clear();
        m_Input->SetMousePosition(Vector2f(x, y));
        if (buttonDown != m_Input->GetKey(323))
            m_Input->SetKeyState(323, buttonDown);
        SendMouseEvents::DoSendMouseEvents(skipTextureCameras);
        m_Input->EndFrame();
        return s_Messages;
    }
    using Messages = std::vector<std::string>;

    InputManager* m_Input = nullptr;
    FakeCameras m_Cameras;
    std::vector<ZGameObject*> m_Made;
};

TEST_F(SendMouseEventsTest, APressAndReleaseOverOneObjectClicksIt)
{
    ZGameObject* button = Receiver("A");
    AddCamera("Camera").guiHit = button;
    EXPECT_EQ((Messages{"A.OnMousePress", "A.OnMouseArrive", "A.OnMouseHover"}), Frame(true));
    EXPECT_EQ((Messages{"A.OnMouseClick", "A.OnMouseRelease", "A.OnMouseHover"}), Frame(false));
    EXPECT_EQ((Messages{"A.OnMouseHover"}), Frame(false));
}

TEST_F(SendMouseEventsTest, APressOverOneObjectReleasedOverAnotherReleasesWithoutAClick)
{
    ZGameObject* a = Receiver("A");
    ZGameObject* b = Receiver("B");
    FakeCameras::Camera& camera = AddCamera("Camera");
    camera.guiHit = a;
    EXPECT_EQ((Messages{"A.OnMousePress", "A.OnMouseArrive", "A.OnMouseHover"}), Frame(true));
    m_Cameras.cameras[0].guiHit = b;
    EXPECT_EQ((Messages{"A.OnMouseDragging", "A.OnMouseLeave", "B.OnMouseArrive", "B.OnMouseHover"}), Frame(true));
    EXPECT_EQ((Messages{"A.OnMouseRelease", "B.OnMouseHover"}), Frame(false));

    // The GUI takes the mouse: the frame after presents no hits, so the hovered object is left.
    SendMouseEvents::SetMouseMoved();
    EXPECT_EQ((Messages{"B.OnMouseLeave"}), Frame(false));
    EXPECT_EQ((Messages{"B.OnMouseArrive", "B.OnMouseHover"}), Frame(false));
}

TEST_F(SendMouseEventsTest, TextureCamerasAndCamerasAwayFromThePointerHitNothing)
{
    ZGameObject* a = Receiver("A");
    FakeCameras::Camera& camera = AddCamera("Texture camera");
    camera.guiHit = a;
    camera.rayHit = a;
    camera.ray2DHit = a;
    camera.rendersToTexture = true;
    EXPECT_EQ(Messages{}, Frame(true));
    EXPECT_EQ(Messages{}, Frame(false));
    EXPECT_TRUE(m_Cameras.rayQueries.empty());
    // Only the skip keeps it out: each slot's hit arrives.
    const Messages everySlot = {"A.OnMouseArrive", "A.OnMouseHover",  "A.OnMouseArrive",
                                "A.OnMouseHover",  "A.OnMouseArrive", "A.OnMouseHover"};
    EXPECT_EQ(everySlot, Frame(false, 50, 50, 0));

    // The pointer on the right edge of the camera's rectangle is outside it; just left of it, inside.
    m_Cameras.cameras[0].rendersToTexture = false;
    m_Cameras.cameras[0].rect = Rect(0, 0, 50, 100);
    SendMouseEvents::InitializeClass();
    EXPECT_EQ(Messages{}, Frame(false, 50, 10));
    EXPECT_EQ(everySlot, Frame(false, 49.5f, 10));
}

TEST_F(SendMouseEventsTest, AnEventMaskOfZeroStillHitsTheGuiLayerButAsksNoRays)
{
    ZGameObject* a = Receiver("A");
    ZGameObject* world = Receiver("World");
    FakeCameras::Camera& camera = AddCamera("Camera");
    camera.guiHit = a;
    camera.rayHit = world;
    camera.eventMask = 0;
    EXPECT_EQ((Messages{"A.OnMousePress", "A.OnMouseArrive", "A.OnMouseHover"}), Frame(true));
    EXPECT_TRUE(m_Cameras.rayQueries.empty());

    // A camera without a GUI layer leaves the slot as earlier cameras left it.
    m_Cameras.cameras[0].hasGuiLayer = false;
    EXPECT_EQ((Messages{"A.OnMouseRelease", "A.OnMouseLeave"}), Frame(false));
}

TEST_F(SendMouseEventsTest, TheLaterCameraWinsAndOnlyACameraThatClearsErasesEarlierRayHits)
{
    ZGameObject* near = Receiver("Near");
    ZGameObject* far = Receiver("Far");
    FakeCameras::Camera& first = AddCamera("First");
    first.rayHit = far;
    first.hasGuiLayer = false;
    first.cullingMask = 0x0f;
    first.eventMask = 0x3c;
    FakeCameras::Camera& second = AddCamera("Second");
    second.rayHit = near;
    second.hasGuiLayer = false;
    second.rayDirection = Vector3(1, 0, 0);
    EXPECT_EQ((Messages{"Near.OnMouseArrive", "Near.OnMouseHover"}), Frame(false));
    ASSERT_EQ(2u, m_Cameras.rayQueries.size());
    EXPECT_FLOAT_EQ(99.5f, m_Cameras.rayQueries[0].distance) << "far minus near over the direction's z";
    EXPECT_EQ(0x0c, m_Cameras.rayQueries[0].mask) << "the culling mask within the event mask";
    EXPECT_TRUE(std::isinf(m_Cameras.rayQueries[1].distance)) << "a ray across the screen goes on for ever";

    // A later camera that draws depth only (3) or nothing (4) and hits nothing keeps the earlier hit.
    for (int32_t clearFlags : {3, 4})
    {
        m_Cameras.cameras[1].rayHit = nullptr;
        m_Cameras.cameras[1].clearFlags = clearFlags;
        const Messages expected = clearFlags == 3
                                      ? Messages{"Near.OnMouseLeave", "Far.OnMouseArrive", "Far.OnMouseHover"}
                                      : Messages{"Far.OnMouseHover"};
        EXPECT_EQ(expected, Frame(false)) << clearFlags;
    }
    // One that clears (1 skybox, 2 colour) erases it.
    m_Cameras.cameras[1].clearFlags = 2;
    EXPECT_EQ((Messages{"Far.OnMouseLeave"}), Frame(false));

    // The 2D slot is a slot of its own.
    m_Cameras.cameras[1].ray2DHit = near;
    EXPECT_EQ((Messages{"Near.OnMouseArrive", "Near.OnMouseHover"}), Frame(false));
}

TEST_F(SendMouseEventsTest, WithoutCamerasNothingIsHitAndAnObjectDestroyedWhileHoveredIsPassedOver)
{
    EXPECT_EQ(Messages{}, Frame(true));
    EXPECT_EQ(Messages{}, Frame(false));

    ZGameObject* a = Receiver("A");
    AddCamera("Camera").guiHit = a;
    EXPECT_EQ((Messages{"A.OnMousePress", "A.OnMouseArrive", "A.OnMouseHover"}), Frame(true));
    DestroyObjectHighLevel(static_cast<Object*>(a->GetCachedPtr()));
    EXPECT_EQ(Messages{}, Frame(false));
}
} // namespace SendMouseEventsTests
