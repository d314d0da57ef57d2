// Raycasters: the graphic raycaster's depth order, what it never hits, reversed graphics on a camera canvas,
// displays and the viewport's edge; the physics raycaster's camera, ordering and buffers through stand-in
// queries put in the query cache, and the 2D raycaster through the engine's own 2D query and colliders.

#include "packages/ui/EventSystem/Raycasters/PhysicsRaycaster.h"
#include "packages/ui/EventSystem/Tests/EventSystemTestSupport.h"

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CircleCollider2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cmath>

using namespace ZorvaEngine::UI;
using V2 = ZorvaEngine::Vector2;

class RaycasterTest : public EventSystemTest
{
protected:
    void SetUp() override
    {
        EventSystemTest::SetUp();
        m_System = NewEventSystem();
        m_Results = NewList<RaycastResult>();
        m_Pointer = Keep(Tarvik::New<PointerEventData>(m_System));
    }
    // The names of the objects hit at the screen pixel, in the event system's order.
    std::vector<std::string> HitsAt(V2 position)
    {
        m_Pointer->position = position;
        m_System->RaycastAll(m_Pointer, m_Results);
        std::vector<std::string> names;
        for (int32_t i = 0; i < m_Results->Count(); ++i)
            names.push_back((*m_Results)[i].m_GameObject->get_name()->ToUtf8());
        return names;
    }
    template <class T> Tarvik::List<T>* NewList() { return Keep(Tarvik::New<Tarvik::List<T>>()); }
    // 3D hits name colliders of the physics module's classes.
    std::vector<const char*> ExtraScriptImages() const override { return {ZorvaEngine::kPhysicsModuleImage}; }

    EventSystem* m_System = nullptr;
    Tarvik::List<RaycastResult>* m_Results = nullptr;
    PointerEventData* m_Pointer = nullptr;
};

TEST_F(RaycasterTest, TheGraphicDrawnLastComesFirstAtDistanceZeroAndAGraphicWithoutInstructionIsNeverHit)
{
    ZorvaEngine::GameObject* canvas = RaycastCanvas();
    Target("under", canvas, V2(100, 100), V2(200, 150));
    Target("over", canvas, V2(100, 100), V2(240, 150));
    DrawCanvases();
    EXPECT_EQ((std::vector<std::string>{"over", "under"}), HitsAt(V2(220, 150)));
    EXPECT_GT((*m_Results)[0].depth, (*m_Results)[1].depth);
    EXPECT_EQ(0.0f, (*m_Results)[0].distance) << "an overlay hit";
    EXPECT_EQ((std::vector<std::string>{"under"}), HitsAt(V2(170, 150)));

    // Not drawn yet: no render instruction, depth -1.
    RawImage* late = Target("late", canvas, V2(100, 100), V2(200, 150));
    EXPECT_EQ(-1, late->get_depth());
    EXPECT_EQ((std::vector<std::string>{"over", "under"}), HitsAt(V2(220, 150)));
    DrawCanvases();
    EXPECT_EQ((std::vector<std::string>{"late", "over", "under"}), HitsAt(V2(220, 150)));

    // One raycast's indices follow the list's length, one apart.
    m_Results->Clear();
    m_Results->Add(RaycastResult{});
    m_Results->Add(RaycastResult{});
    m_Pointer->position = V2(220, 150);
    canvas->GetComponent<GraphicRaycaster>()->Raycast(m_Pointer, m_Results);
    ASSERT_EQ(5, m_Results->Count());
    for (int32_t i = 2; i < 5; ++i)
        EXPECT_EQ(float(i), (*m_Results)[i].index);
}

TEST_F(RaycasterTest, APointerOnAnotherDisplayMissesAndOneExactlyOnTheViewportsEdgeIsTested)
{
    ZorvaEngine::GameObject* canvas = RaycastCanvas();
    // Larger than the screen, so that only the viewport test can refuse a point beyond the edge.
    Target("wide", canvas, V2(600, 400), V2(200, 150));
    DrawCanvases();
    EXPECT_EQ((std::vector<std::string>{"wide"}), HitsAt(V2(400, 150))) << "the right edge";
    EXPECT_EQ((std::vector<std::string>{"wide"}), HitsAt(V2(0, 0))) << "the bottom-left corner";
    EXPECT_TRUE(HitsAt(V2(400.5f, 150)).empty());
    EXPECT_TRUE(HitsAt(V2(-0.5f, 150)).empty());

    eventtest::s_RelativeMouseAt = +[](int32_t x, int32_t y, int32_t* rx, int32_t* ry)
    {
        *rx = x;
        *ry = y;
        return 1;
    };
    EXPECT_TRUE(HitsAt(V2(200, 150)).empty()) << "the pointer on display 1, the canvas on display 0";
    eventtest::s_RelativeMouseAt = +[](int32_t x, int32_t y, int32_t* rx, int32_t* ry)
    {
        *rx = x;
        *ry = y;
        return 0;
    };
    EXPECT_EQ((std::vector<std::string>{"wide"}), HitsAt(V2(200, 150))) << "both on display 0";
}

TEST_F(RaycasterTest, AGraphicTurnedAwayOnACameraCanvasIsHitOnlyWhenReversedGraphicsCount)
{
    ::GameObject& cameraObject = NewUIObject("camera");
    ::Camera& camera = AddComponent<::Camera>(cameraObject);
    // 100 units in front of an orthographic camera whose view is the screen's pixels, as the canvas update
    // places a camera canvas.
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(150);
    Script<ZorvaEngine::GameObject>(cameraObject)->get_transform()->set_position(ZorvaEngine::Vector3(0, 0, -100));
    UI::Canvas& native = NewCanvas("canvas", UI::kRenderModeScreenSpaceCamera);
    native.SetCamera(&camera);
    auto* canvas = Script<ZorvaEngine::GameObject>(native.GetGameObject());
    auto* raycaster = canvas->AddComponent<GraphicRaycaster>();
    Target("facing", canvas, V2(100, 100), V2(140, 150));
    RawImage* turned = Target("turned", canvas, V2(100, 100), V2(260, 150));
    RectOf(turned->get_gameObject())->set_localEulerAngles(ZorvaEngine::Vector3(0, 180, 0));
    DrawCanvases();
    EXPECT_EQ(Script<ZorvaEngine::Camera>(camera), raycaster->get_eventCamera());

    ASSERT_EQ((std::vector<std::string>{"facing"}), HitsAt(V2(140, 150)));
    // From the ray's origin on the near plane to the canvas.
    EXPECT_NEAR(100.0f - Script<ZorvaEngine::Camera>(camera)->get_nearClipPlane(), (*m_Results)[0].distance, 1e-3f);
    EXPECT_TRUE(HitsAt(V2(260, 150)).empty()) << "reversed graphics are ignored";
    raycaster->set_ignoreReversedGraphics(false);
    EXPECT_EQ((std::vector<std::string>{"turned"}), HitsAt(V2(260, 150)));

    // A collider nearer than the canvas blocks it once 3D blocking is on; a farther one does not.
    static float s_BlockAt;
    PhysicsQueryCache::get_instance()->raycast3DAll =
        PhysicsQueryCache::RaycastAllFunction3D::FromLambda<PhysicsQueryCache::RaycastAllFunction3D>(
            [](ZorvaEngine::Ray, float, int32_t)
            {
                auto* hits = Tarvik::Array<ZorvaEngine::RaycastHit>::New(1);
                (*hits)[0].m_Distance = s_BlockAt;
                return hits;
            });
    s_BlockAt = 50;
    EXPECT_EQ((std::vector<std::string>{"facing"}), HitsAt(V2(140, 150))) << "blocking is off";
    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects::ThreeD);
    EXPECT_TRUE(HitsAt(V2(140, 150)).empty());
    s_BlockAt = 150;
    EXPECT_EQ((std::vector<std::string>{"facing"}), HitsAt(V2(140, 150)));
    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects::TwoD);
    s_BlockAt = 50;
    EXPECT_EQ((std::vector<std::string>{"facing"}), HitsAt(V2(140, 150))) << "no 2D query: nothing blocks";
}

namespace
{
// Three colliders on every ray, given out of distance order; each hit names an object by instance ID.
int32_t s_Colliders[3];
Tarvik::Array<ZorvaEngine::RaycastHit>* ThreeHits()
{
    auto* hits = Tarvik::Array<ZorvaEngine::RaycastHit>::New(3);
    const float distances[3] = {5, 1, 3};
    for (int32_t i = 0; i < 3; ++i)
    {
        (*hits)[i].m_Distance = distances[i];
        (*hits)[i].m_Collider = s_Colliders[i];
    }
    return hits;
}
} // namespace

TEST_F(RaycasterTest, APhysicsRaycasterHitsNearestFirstThroughItsCameraAndNothingWithoutOne)
{
    const char* names[3] = {"far", "near", "middle"};
    for (int32_t i = 0; i < 3; ++i)
        s_Colliders[i] = AddComponent<::BoxCollider>(NewUIObject(names[i])).GetInstanceID();
    PhysicsQueryCache* queries = PhysicsQueryCache::get_instance();
    queries->raycast3DAll =
        PhysicsQueryCache::RaycastAllFunction3D::FromLambda<PhysicsQueryCache::RaycastAllFunction3D>(
            [](ZorvaEngine::Ray, float, int32_t) { return ThreeHits(); });
    static int32_t bufferSizes[4];
    std::fill(bufferSizes, bufferSizes + 4, 0);
    queries->getRaycastNonAlloc =
        PhysicsQueryCache::GetRaycastNonAllocFunction3D::FromLambda<PhysicsQueryCache::GetRaycastNonAllocFunction3D>(
            [](ZorvaEngine::Ray, Tarvik::Array<ZorvaEngine::RaycastHit>* buffer, float, int32_t)
            {
                bufferSizes[bufferSizes[3]++ % 3] = buffer->Length();
                Tarvik::Array<ZorvaEngine::RaycastHit>* all = ThreeHits();
                const int32_t count = std::min(buffer->Length(), all->Length());
                for (int32_t i = 0; i < count; ++i)
                    (*buffer)[i] = (*all)[i];
                // More than it wrote: the raycaster reads no further than its buffer.
                return all->Length();
            });

    ::GameObject& cameraObject = NewUIObject("camera");
    ::Camera& camera = AddComponent<::Camera>(cameraObject);
    auto* raycaster = Script<ZorvaEngine::GameObject>(cameraObject)->AddComponent<PhysicsRaycaster>();
    m_Results->Add(RaycastResult{});
    m_Pointer->position = V2(200, 150);
    raycaster->Raycast(m_Pointer, m_Results);
    ASSERT_EQ(4, m_Results->Count());
    const char* expected[3] = {"near", "middle", "far"};
    for (int32_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(expected[i - 1], (*m_Results)[i].m_GameObject->get_name()->ToUtf8());
        EXPECT_EQ(float(i), (*m_Results)[i].index);
    }

    // A limit of two: a reused buffer of two, made anew when the limit changes.
    raycaster->set_maxRayIntersections(2);
    m_Results->Clear();
    raycaster->Raycast(m_Pointer, m_Results);
    EXPECT_EQ(2, m_Results->Count());
    Tarvik::Array<ZorvaEngine::RaycastHit>* buffer = raycaster->m_Hits;
    raycaster->Raycast(m_Pointer, m_Results);
    EXPECT_EQ(buffer, raycaster->m_Hits);
    raycaster->set_maxRayIntersections(3);
    raycaster->Raycast(m_Pointer, m_Results);
    EXPECT_NE(buffer, raycaster->m_Hits);
    EXPECT_EQ((std::vector<int32_t>{2, 2, 3}), (std::vector<int32_t>{bufferSizes[0], bufferSizes[1], bufferSizes[2]}));

    // Without a camera on the object and without a main camera: nothing.
    ZorvaEngine::Object::DestroyImmediate(Script<ZorvaEngine::Camera>(camera));
    EXPECT_EQ(nullptr, raycaster->get_eventCamera());
    m_Results->Clear();
    raycaster->Raycast(m_Pointer, m_Results);
    EXPECT_EQ(0, m_Results->Count());
}

TEST_F(RaycasterTest, A2DPhysicsRaycasterKeepsTheQuerysOrderAndMeasuresFromTheCamera)
{
    // A hit names a 2D collider; the stand-in query reports two far from where they stand.
    const char* names[2] = {"first", "second"};
    for (int32_t i = 0; i < 2; ++i)
        s_Colliders[i] = AddComponent<::BoxCollider2D>(NewUIObject(names[i])).GetInstanceID();
    PhysicsQueryCache::get_instance()->getRayIntersectionAll =
        PhysicsQueryCache::GetRayIntersectionAllFunction2D::FromLambda<
            PhysicsQueryCache::GetRayIntersectionAllFunction2D>(
            [](ZorvaEngine::Ray, float, int32_t)
            {
                auto* hits = Tarvik::Array<ZorvaEngine::RaycastHit2D>::New(2);
                (*hits)[0].m_Point = V2(3, 4);
                (*hits)[0].m_Distance = 9;
                (*hits)[0].m_Collider = s_Colliders[0];
                (*hits)[1].m_Point = V2(0, 1);
                (*hits)[1].m_Distance = 1;
                (*hits)[1].m_Collider = s_Colliders[1];
                return hits;
            });
    ::GameObject& cameraObject = NewUIObject("camera");
    AddComponent<::Camera>(cameraObject);
    auto* raycaster = Script<ZorvaEngine::GameObject>(cameraObject)->AddComponent<Physics2DRaycaster>();
    m_Pointer->position = V2(200, 150);
    raycaster->Raycast(m_Pointer, m_Results);
    ASSERT_EQ(2, m_Results->Count());
    EXPECT_EQ("first", (*m_Results)[0].m_GameObject->get_name()->ToUtf8()) << "not sorted by distance";
    EXPECT_FLOAT_EQ(5.0f, (*m_Results)[0].distance) << "from the camera at the origin to (3, 4)";
    EXPECT_FLOAT_EQ(1.0f, (*m_Results)[1].distance);
    EXPECT_EQ(1.0f, (*m_Results)[1].index);
}

TEST_F(RaycasterTest, A2DPhysicsRaycasterFindsTheEnginesCollidersUnderThePointerInDepthOrder)
{
    // The query cache binds the engine's own 2D query: nothing is put in its place here.
    ::GameObject& cameraObject = NewUIObject("camera");
    ::Camera& camera = AddComponent<::Camera>(cameraObject);
    // One world unit per pixel, the screen's centre (200, 150) over the origin.
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(150);
    Script<ZorvaEngine::GameObject>(cameraObject)->get_transform()->set_position(ZorvaEngine::Vector3(0, 0, -10));
    Script<ZorvaEngine::GameObject>(cameraObject)->AddComponent<Physics2DRaycaster>();
    const auto place = [this](const char* name, float x, float z) -> ::GameObject&
    {
        ::GameObject& go = NewUIObject(name);
        Script<ZorvaEngine::GameObject>(go)->get_transform()->set_position(ZorvaEngine::Vector3(x, 0, z));
        return go;
    };
    ::BoxCollider2D& back = AddComponent<::BoxCollider2D>(place("back", 0, 5));
    back.SetSize(Vector2f(60, 60));
    ::BoxCollider2D& front = AddComponent<::BoxCollider2D>(place("front", 0, 0));
    front.SetSize(Vector2f(40, 40));
    ::CircleCollider2D& circle = AddComponent<::CircleCollider2D>(place("circle", 100, 0));
    circle.SetRadius(20);

    EXPECT_EQ((std::vector<std::string>{"front", "back"}), HitsAt(V2(200, 150)));
    EXPECT_EQ((std::vector<std::string>{"back"}), HitsAt(V2(225, 150))) << "outside the smaller box only";
    EXPECT_EQ((std::vector<std::string>{"circle"}), HitsAt(V2(315, 150)));
    EXPECT_TRUE(HitsAt(V2(250, 150)).empty());
    EXPECT_TRUE(HitsAt(V2(200, 200)).empty());
    // From the camera to the point hit, which a 2D hit places at z 0.
    HitsAt(V2(210, 160));
    EXPECT_FLOAT_EQ(std::sqrt(200.0f + 100.0f), (*m_Results)[0].distance);
    EXPECT_NEAR(10.0f, (*m_Results)[1].worldPosition.x, 1e-3f);
    EXPECT_NEAR(10.0f, (*m_Results)[1].worldPosition.y, 1e-3f);
    EXPECT_EQ(0.0f, (*m_Results)[1].worldPosition.z);

    front.SetEnabled(false);
    EXPECT_EQ((std::vector<std::string>{"back"}), HitsAt(V2(200, 150)));
    // A camera that does not draw the colliders' layer does not hit them.
    front.SetEnabled(true);
    camera.SetCullingMask(1 << 5);
    EXPECT_TRUE(HitsAt(V2(200, 150)).empty());
}

TEST_F(RaycasterTest, APhysicsRaycasterFindsTheEnginesCollidersUnderThePointerNearestFirst)
{
    // The query cache binds the engine's own 3D query; the colliders stand in a real physics scene.
    PhysicsManager* physics = CreateObjectFromCode<PhysicsManager>();
    SetManagerInSlot(ManagerContext::kPhysicsManager, physics);
    ::GameObject& cameraObject = NewUIObject("camera");
    ::Camera& camera = AddComponent<::Camera>(cameraObject);
    // One world unit per pixel, the screen's centre (200, 150) over the origin.
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(150);
    Script<ZorvaEngine::GameObject>(cameraObject)->get_transform()->set_position(ZorvaEngine::Vector3(0, 0, -100));
    Script<ZorvaEngine::GameObject>(cameraObject)->AddComponent<PhysicsRaycaster>();
    std::vector<::BoxCollider*> boxes;
    const auto place = [&](const char* name, float x, float z, float size)
    {
        ::GameObject& go = NewUIObject(name);
        Script<ZorvaEngine::GameObject>(go)->get_transform()->set_position(ZorvaEngine::Vector3(x, 0, z));
        boxes.push_back(&AddComponent<::BoxCollider>(go));
        boxes.back()->SetSize(Vector3f(size, size, size));
    };
    place("back", 0, 50, 60);
    place("front", 0, 0, 40);
    place("side", 100, 0, 20);

    EXPECT_EQ((std::vector<std::string>{"front", "back"}), HitsAt(V2(200, 150)));
    // From the ray's start on the near plane to the front face at z -20.
    EXPECT_NEAR(80.0f - camera.GetNear(), (*m_Results)[0].distance, 1e-3f);
    EXPECT_NEAR(-20.0f, (*m_Results)[0].worldPosition.z, 1e-3f);
    EXPECT_NEAR(-1.0f, (*m_Results)[0].worldNormal.z, 1e-4f);
    EXPECT_EQ((std::vector<std::string>{"back"}), HitsAt(V2(225, 150))) << "outside the smaller box only";
    EXPECT_EQ((std::vector<std::string>{"side"}), HitsAt(V2(305, 150)));
    EXPECT_TRUE(HitsAt(V2(250, 150)).empty());
    // A camera that does not draw the colliders' layer does not hit them.
    camera.SetCullingMask(1 << 5);
    EXPECT_TRUE(HitsAt(V2(200, 150)).empty());
    // The colliders leave the scene before the physics does.
    for (::BoxCollider* box : boxes)
        DestroyObjectHighLevel(box);
    SetManagerInSlot(ManagerContext::kPhysicsManager, nullptr);
    DestroyObjectHighLevel(physics);
}
