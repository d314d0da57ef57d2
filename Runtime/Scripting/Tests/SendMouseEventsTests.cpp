// The mouse messages the engine sends to the objects under the pointer: press, drag, click, release, arrive,
// hover and leave, per hit slot, through real cameras whose 3D and 2D ray queries a physics double answers
// and whose GUI layers hit-test real GUI textures.
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/Tests/NullPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Scripting/Tests/ScriptComponentTest.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/SendMouseEvents.h"
#include "Tests/Support/TestScreenManager.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <cmath>
#include <map>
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
using ZorvaEngine::SendMouseEvents;

// The physics of both dimensions as one double: each camera's game object says what its rays hit, and every
// query is written down.
class PhysicsDouble final : public IRaycast, public NullPhysics2D
{
public:
    struct Query
    {
        const GameObject* camera;
        float distance;
        uint32_t mask;
    };
    std::map<const GameObject*, Component*> hits3D, hits2D;
    std::vector<Query> queries;

    void ApplyParticleForces(const ColliderForceRecord*, size_t) override {}
    bool Raycast(const GameObject& camera, const Ray&, float distance, uint32_t mask, int32_t,
                 RaycastHitObjects& hit) override
    {
        queries.push_back({&camera, distance, mask});
        return Answer(hits3D, camera, hit);
    }
    // A 2D scene per asking camera, so the ray finds the camera's answer through the scene handle; the hit
    // names its collider by instance ID, as the module's does.
    PhysicsSceneHandle2D GetPhysicsSceneHandle(const GameObject& camera) override
    {
        m_Scenes.push_back(&camera);
        return static_cast<PhysicsSceneHandle2D>(m_Scenes.size() - 1);
    }
    bool GetRayIntersection(PhysicsSceneHandle2D scene, const Ray&, uint32_t, RaycastHit2D& hit, float) override
    {
        RaycastHitObjects objects;
        if (scene < 0 || size_t(scene) >= m_Scenes.size() || !Answer(hits2D, *m_Scenes[size_t(scene)], objects))
            return false;
        hit.collider = objects.collider->GetInstanceID();
        return true;
    }
    GameObject* GetColliderBodyGameObject(const RaycastHit2D& hit) override
    {
        Component* collider = dynamic_cast<Component*>(Object::IDToPointer(hit.collider));
        return collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
    }

private:
    static bool Answer(const std::map<const GameObject*, Component*>& hits, const GameObject& camera,
                       RaycastHitObjects& hit)
    {
        auto found = hits.find(&camera);
        if (found == hits.end() || found->second == nullptr)
            return false;
        hit.collider = found->second;
        return true;
    }
    std::vector<const GameObject*> m_Scenes;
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
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = 100;
        m_Screen.height = 100;
        SetScreenManager(&m_Screen);
        SetIRaycast(&m_Physics);
        SetIPhysics2D(&m_Physics);
        // Every test starts from the dispatcher's first frame.
        Tarvik::EnsureClassInitialized<SendMouseEvents>();
        SendMouseEvents::InitializeClass();
        s_Messages.clear();
    }
    void TearDown() override
    {
        SetIPhysics2D(nullptr);
        SetIRaycast(nullptr);
        for (InstanceID id : m_GameObjects)
            if (Object* gameObject = Object::IDToPointer(id))
                DestroyObjectHighLevel(gameObject);
        m_GameObjects.clear();
        if (m_Texture != nullptr)
            DestroyObjectHighLevel(m_Texture);
        GetRendererScene().ApplyPendingChanges();
        SetScreenManager(m_PreviousScreen);
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_Input);
        ScriptComponentTest::TearDown();
    }

    // A game object that records its mouse messages; its transform is what the physics double hits.
    Component* Receiver(const char* name)
    {
        GameObject& gameObject = MakeGameObject(name);
        AddScript(gameObject, Class("MouseRecorder"));
        return gameObject.QueryComponent<Transform>();
    }
    // An orthographic camera looking along +z over the whole 100 x 100 screen, listed by its depth.
    ::Camera& AddCamera(const char* name, float depth)
    {
        GameObject& gameObject = MakeGameObject(name);
        ::Camera& camera = AddComponent<::Camera>(gameObject);
        camera.SetEnabled(false);
        camera.SetOrthographic(true);
        camera.SetNear(0.5f);
        camera.SetFar(100.0f);
        camera.SetDepth(depth);
        camera.SetClearFlags(1);
        camera.SetEnabled(true);
        return camera;
    }
    void Hits(::Camera& camera, Component* hit3D, Component* hit2D = nullptr)
    {
        m_Physics.hits3D[camera.GetGameObjectPtr()] = hit3D;
        m_Physics.hits2D[camera.GetGameObjectPtr()] = hit2D;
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
    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    PhysicsDouble m_Physics;
    RenderTexture* m_Texture = nullptr;
};

TEST_F(SendMouseEventsTest, APressAndReleaseOverOneObjectClicksIt)
{
    Component* button = Receiver("A");
    Hits(AddCamera("Camera", 0), button);
    EXPECT_EQ((Messages{"A.OnMousePress", "A.OnMouseArrive", "A.OnMouseHover"}), Frame(true));
    EXPECT_EQ((Messages{"A.OnMouseClick", "A.OnMouseRelease", "A.OnMouseHover"}), Frame(false));
    EXPECT_EQ((Messages{"A.OnMouseHover"}), Frame(false));
}

TEST_F(SendMouseEventsTest, TheEngines2DCollidersAreHitByTheCamerasRayNearestFirst)
{
    // The 2D physics module's own query in place of the double; nothing is hit in 3D.
    SetIPhysics2D(GetPhysicsManager2DPtr());
    ::Camera& camera = AddCamera("Camera", 0);
    Hits(camera, nullptr);
    const char* names[2] = {"Far", "Near"};
    const float depths[2] = {20, 5};
    for (int i = 0; i < 2; ++i)
    {
        GameObject& gameObject = Receiver(names[i])->GetGameObject();
        gameObject.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, depths[i]));
        AddComponent<::BoxCollider2D>(gameObject);
    }
    EXPECT_EQ((Messages{"Near.OnMousePress", "Near.OnMouseArrive", "Near.OnMouseHover"}), Frame(true));
    EXPECT_EQ((Messages{"Near.OnMouseClick", "Near.OnMouseRelease", "Near.OnMouseHover"}), Frame(false));
    // Away from both boxes (the view is 10 units high, the boxes 1 wide).
    EXPECT_EQ((Messages{"Near.OnMouseLeave"}), Frame(false, 95, 95));
}

TEST_F(SendMouseEventsTest, APressOverOneObjectReleasedOverAnotherReleasesWithoutAClick)
{
    Component* a = Receiver("A");
    Component* b = Receiver("B");
    ::Camera& camera = AddCamera("Camera", 0);
    Hits(camera, a);
    EXPECT_EQ((Messages{"A.OnMousePress", "A.OnMouseArrive", "A.OnMouseHover"}), Frame(true));
    Hits(camera, b);
    EXPECT_EQ((Messages{"A.OnMouseDragging", "A.OnMouseLeave", "B.OnMouseArrive", "B.OnMouseHover"}), Frame(true));
    EXPECT_EQ((Messages{"A.OnMouseRelease", "B.OnMouseHover"}), Frame(false));

    // The GUI takes the mouse: the frame after presents no hits, so the hovered object is left.
    SendMouseEvents::SetMouseMoved();
    EXPECT_EQ((Messages{"B.OnMouseLeave"}), Frame(false));
    EXPECT_EQ((Messages{"B.OnMouseArrive", "B.OnMouseHover"}), Frame(false));
}

TEST_F(SendMouseEventsTest, TextureCamerasAndCamerasAwayFromThePointerHitNothing)
{
    Component* a = Receiver("A");
    ::Camera& camera = AddCamera("Texture camera", 0);
    Hits(camera, a, a);
    m_Texture = CreateObjectFromCode<RenderTexture>();
    m_Texture->SetWidth(16);
    m_Texture->SetHeight(16);
    camera.SetTargetTexture(m_Texture);
    EXPECT_EQ(Messages{}, Frame(true));
    EXPECT_EQ(Messages{}, Frame(false));
    EXPECT_TRUE(m_Physics.queries.empty());
    // Only the skip keeps it out: inside the texture's 16 x 16 pixels both ray slots' hits arrive.
    const Messages bothSlots = {"A.OnMouseArrive", "A.OnMouseHover", "A.OnMouseArrive", "A.OnMouseHover"};
    EXPECT_EQ(bothSlots, Frame(false, 8, 8, 0));

    // The pointer on the right edge of the camera's rectangle is outside it; just left of it, inside.
    camera.SetTargetTexture(nullptr);
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    SendMouseEvents::InitializeClass();
    EXPECT_EQ(Messages{}, Frame(false, 50, 10));
    EXPECT_EQ(bothSlots, Frame(false, 49.5f, 10));
}

TEST_F(SendMouseEventsTest, AnEventMaskOfZeroAsksNoRays)
{
    Component* world = Receiver("World");
    ::Camera& camera = AddCamera("Camera", 0);
    Hits(camera, world, world);
    camera.SetEventMask(0);
    EXPECT_EQ(Messages{}, Frame(true));
    EXPECT_TRUE(m_Physics.queries.empty());
    camera.SetEventMask(1);
    EXPECT_EQ((Messages{"World.OnMouseArrive", "World.OnMouseHover", "World.OnMouseArrive", "World.OnMouseHover"}),
              Frame(false));
    ASSERT_EQ(1u, m_Physics.queries.size());
    EXPECT_EQ(1u, m_Physics.queries[0].mask);
}

TEST_F(SendMouseEventsTest, TheLaterCameraWinsAndOnlyACameraThatClearsErasesEarlierRayHits)
{
    Component* near = Receiver("Near");
    Component* far = Receiver("Far");
    ::Camera& second = AddCamera("Second", 1);
    ::Camera& first = AddCamera("First", 0);
    Hits(first, far);
    first.SetCullingMask(0x0f);
    first.SetEventMask(0x3d);
    Hits(second, near);
    // Looking along +x: the ray has no depth to go through.
    second.GetGameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    EXPECT_EQ((Messages{"Near.OnMouseArrive", "Near.OnMouseHover"}), Frame(false));
    ASSERT_EQ(2u, m_Physics.queries.size());
    EXPECT_EQ(&first.GetGameObject(), m_Physics.queries[0].camera) << "cameras are asked by depth";
    EXPECT_FLOAT_EQ(99.5f, m_Physics.queries[0].distance) << "far minus near over the direction's z";
    EXPECT_EQ(0x09u, m_Physics.queries[0].mask) << "the culling mask within the event mask, less Ignore Raycast";
    EXPECT_TRUE(std::isinf(m_Physics.queries[1].distance)) << "a ray across the view goes on for ever";

    // A later camera that draws depth only (3) or nothing (4) and hits nothing keeps the earlier hit.
    for (uint32_t clearFlags : {3u, 4u})
    {
        Hits(second, nullptr);
        second.SetClearFlags(clearFlags);
        const Messages expected = clearFlags == 3
                                      ? Messages{"Near.OnMouseLeave", "Far.OnMouseArrive", "Far.OnMouseHover"}
                                      : Messages{"Far.OnMouseHover"};
        EXPECT_EQ(expected, Frame(false)) << clearFlags;
    }
    // One that clears (1 skybox, 2 colour) erases it.
    second.SetClearFlags(2);
    EXPECT_EQ((Messages{"Far.OnMouseLeave"}), Frame(false));

    // The 2D slot is a slot of its own.
    Hits(second, nullptr, near);
    EXPECT_EQ((Messages{"Near.OnMouseArrive", "Near.OnMouseHover"}), Frame(false));
}

TEST_F(SendMouseEventsTest, WithoutCamerasNothingIsHitAndAnObjectDestroyedWhileHoveredIsPassedOver)
{
    EXPECT_EQ(Messages{}, Frame(true));
    EXPECT_EQ(Messages{}, Frame(false));

    Component* a = Receiver("A");
    Hits(AddCamera("Camera", 0), a);
    EXPECT_EQ((Messages{"A.OnMousePress", "A.OnMouseArrive", "A.OnMouseHover"}), Frame(true));
    GameObject& target = a->GetGameObject();
    m_Physics.hits3D.clear();
    DestroyObjectHighLevel(&target);
    EXPECT_EQ(Messages{}, Frame(false));
}

TEST_F(SendMouseEventsTest, AGUITextureUnderACameraWithAGUILayerGetsTheMouseMessages)
{
    ::Camera& layered = AddCamera("Layered", 0);
    GUILayer& layer = AddComponent<GUILayer>(layered.GetGameObject());
    // A later camera without a GUI layer leaves the GUI slot as the first one set it.
    AddCamera("Plain", 1);
    GameObject& panel = Receiver("Panel")->GetGameObject();
    panel.GetTransformPtr()->SetPosition(Vector3f(0.5f, 0.5f, 1));
    panel.GetTransformPtr()->SetLocalScale(Vector3f(0.5f, 0.5f, 1));
    AddComponent<GUITexture>(panel);
    layer.Render(0, Rectf(0, 0, 100, 100)); // takes the new element into the registry, draws nothing

    EXPECT_EQ((Messages{"Panel.OnMousePress", "Panel.OnMouseArrive", "Panel.OnMouseHover"}), Frame(true));
    EXPECT_EQ((Messages{"Panel.OnMouseClick", "Panel.OnMouseRelease", "Panel.OnMouseHover"}), Frame(false));
    // Off the element the layer hits nothing and empties the slot.
    EXPECT_EQ((Messages{"Panel.OnMouseLeave"}), Frame(false, 10, 10));
    EXPECT_EQ((Messages{"Panel.OnMouseArrive", "Panel.OnMouseHover"}), Frame(false, 70, 30));
    layer.SetEnabled(false);
    EXPECT_EQ((Messages{"Panel.OnMouseHover"}), Frame(false, 70, 30)) << "a disabled layer still hit-tests";
    DestroyObjectHighLevel(&layer);
    EXPECT_EQ((Messages{"Panel.OnMouseLeave"}), Frame(false, 70, 30));
}

TEST_F(SendMouseEventsTest, ACameraWithEventMaskZeroAsksNoRaysButItsGUILayerStillHits)
{
    ::Camera& camera = AddCamera("Layered", 0);
    GUILayer& layer = AddComponent<GUILayer>(camera.GetGameObject());
    camera.SetEventMask(0);
    Component* world = Receiver("World");
    Hits(camera, world, world);
    GameObject& panel = Receiver("Panel")->GetGameObject();
    panel.GetTransformPtr()->SetPosition(Vector3f(0.5f, 0.5f, 1));
    panel.GetTransformPtr()->SetLocalScale(Vector3f(0.5f, 0.5f, 1));
    AddComponent<GUITexture>(panel);
    layer.Render(0, Rectf(0, 0, 100, 100));

    EXPECT_EQ((Messages{"Panel.OnMouseArrive", "Panel.OnMouseHover"}), Frame(false));
    EXPECT_TRUE(m_Physics.queries.empty());
}
} // namespace SendMouseEventsTests
