// Cameras driven through their script class: the main camera and the camera list, the properties with their
// clamps, the conversions and picking rays against a physics double, and the camera events the camera loop
// raises into scripts.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Light.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScreenManager.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ScriptCamera = ZorvaEngine::Camera;
using Eye = ZorvaEngine::Camera::MonoOrStereoscopicEye;

// The tag value get_main searches for; MakeCamera's default of 0 keeps a camera out of that
// search.
constexpr uint16_t kMainCameraTag = 5;

// A physics module that records its queries and answers with a preset hit.
class RaycastDouble final : public IRaycast
{
public:
    void ApplyParticleForces(const ColliderForceRecord*, size_t) override {}
    bool Raycast(const GameObject&, const Ray& ray, float distance, uint32_t layerMask, int32_t queryTriggers,
                 RaycastHitObjects& hit) override
    {
        ++queries;
        lastRay = ray;
        lastDistance = distance;
        lastMask = layerMask;
        lastTriggers = queryTriggers;
        hit = answer;
        // Only the collider decides whether there is a hit; an answer with nothing but a body
        // counts as a miss.
        return answer.collider != nullptr;
    }
    int queries = 0;
    Ray lastRay;
    float lastDistance = 0.0f;
    uint32_t lastMask = 0;
    // Starts at -1 so that a later check for 0 shows the value came from a query.
    int32_t lastTriggers = -1;
    RaycastHitObjects answer;
};

// Gives each test a script domain, a 200 by 100 screen and a log capture. Objects recorded in
// m_GameObjects and m_Textures are destroyed by TearDown, so a test that destroys one itself must
// null or remove its entry, or it would be destroyed twice.
class CameraScriptApiTest : public meshtest::MeshDeviceTest
{
protected:
    void SetUp() override
    {
        MeshDeviceTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>("Camera Script Tests Domain");
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = 200;
        m_Screen.height = 100;
        SetScreenManager(&m_Screen);
        m_Log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        // Handlers capture locals of the test body, which are gone by now, so they are dropped
        // before the cameras are destroyed.
        ScriptCamera::onPreCull = ScriptCamera::onPreRender = ScriptCamera::onPostRender = nullptr;
        // The physics double lives on the stack of its test; the global pointer must not carry
        // over into the next one.
        SetIRaycast(nullptr);
        for (GameObject* go : m_GameObjects)
            if (go != nullptr)
                DestroyGameObject(*go);
        // Textures go after the game objects, so no camera of the test still targets one when it
        // is destroyed.
        for (RenderTexture* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        // Applies what the destruction left pending while the script domain and the base fixture
        // are still up.
        GetRendererScene().ApplyPendingChanges();
        m_Log.reset();
        SetScreenManager(m_PreviousScreen);
        m_Scripts.reset();
        MeshDeviceTest::TearDown();
    }

    ::Camera& MakeCamera(const char* name, float depth = 0.0f, uint16_t tag = 0)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        // Objects are tagged as they are made, so the creation order of tagged cameras is also
        // their order in the tagged list.
        go.SetTag(tag);
        ::Camera& camera = AddComponent<::Camera>(go);
        // The depth changes only while the camera is disabled, so the camera is enabled with its
        // final depth.
        camera.SetEnabled(false);
        camera.SetDepth(depth);
        camera.SetEnabled(true);
        return camera;
    }
    RenderTexture& NewTexture(int32_t width, int32_t height)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        m_Textures.push_back(texture);
        return *texture;
    }
    static ScriptCamera* Script(::Camera* camera)
    {
        return ZorvaEngine::FromScriptingObject<ScriptCamera>(GetOrCreateScriptingWrapper(camera));
    }
    // Accepts a null script reference, so results of get_main and array elements can be passed in
    // unchecked.
    static ::Camera* Native(ScriptCamera* camera)
    {
        return camera != nullptr ? static_cast<::Camera*>(camera->GetCachedPtr()) : nullptr;
    }
    // The script exception's class name, or "" when the call returned.
    template <class Call> static std::string Raised(Call&& call)
    {
        // Catches script exceptions only; any other C++ exception passes through and fails the
        // test. The name carries no namespace, as in "ArgumentException".
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& e)
        {
            return e.Get()->GetClass()->Name();
        }
        return "";
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<LogCapture> m_Log;
    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<RenderTexture*> m_Textures;
};

TEST_F(CameraScriptApiTest, MainIsTheFirstEnabledCameraOnTheTaggedObjects)
{
    EXPECT_EQ(nullptr, ScriptCamera::get_main()) << "no tagged camera";
    ::Camera& untagged = MakeCamera("Untagged");
    GameObject& lone = NewGameObject("TaggedWithoutCamera");
    m_GameObjects.push_back(&lone);
    // This object enters the tagged list ahead of both tagged cameras, so the search has to pass
    // over a tagged object that has no camera.
    lone.SetTag(kMainCameraTag);
    ::Camera& first = MakeCamera("First", 0, kMainCameraTag);
    ::Camera& second = MakeCamera("Second", -1, kMainCameraTag);
    // Second has the lower depth, -1 against 0, so a choice by depth would return it instead.
    EXPECT_EQ(&first, Native(ScriptCamera::get_main())) << "tagged first, whatever the depth";
    first.SetEnabled(false);
    EXPECT_EQ(&second, Native(ScriptCamera::get_main()));
    // The camera itself stays enabled here; an inactive game object is enough to take it out of
    // the search.
    second.GetGameObject().SetActive(false);
    EXPECT_EQ(nullptr, ScriptCamera::get_main()) << untagged.GetName() << " renders but is not tagged";
}

TEST_F(CameraScriptApiTest, TheCameraListPutsScreenCamerasFirstAndNeverWritesPastTheArray)
{
    ::Camera& later = MakeCamera("Later", 2);
    ::Camera& earlier = MakeCamera("Earlier", 1);
    ::Camera& offscreen = MakeCamera("Offscreen", 0);
    RenderTexture& target = NewTexture(16, 16);
    // By depth alone Offscreen (0) would lead the list. With a target texture it moves behind the
    // screen cameras, giving Earlier (1), Later (2), Offscreen (0).
    offscreen.SetTargetTexture(&target);
    EXPECT_EQ(&target, static_cast<RenderTexture*>(Script(&offscreen)->get_targetTexture()->GetCachedPtr()));
    EXPECT_EQ(nullptr, Script(&later)->get_targetTexture());
    ASSERT_EQ(3, ScriptCamera::get_allCamerasCount());

    ::Camera& doomed = MakeCamera("Doomed", 5);
    ::Camera& kept = MakeCamera("Kept", 6);
    // Five slots for three listed cameras: slots 3 and 4 lie past the count and show what happens
    // to elements the call does not fill.
    auto* cameras = Tarvik::Array<ScriptCamera*>::New(5);
    (*cameras)[3] = Script(&doomed);
    (*cameras)[4] = Script(&kept);
    // Disabling takes Kept off the list but leaves its native camera alive, so slot 4 must still
    // refer to it afterwards.
    kept.SetEnabled(false);
    DestroyGameObject(doomed.GetGameObject());
    // Doomed was the fourth object recorded, after Later, Earlier and Offscreen, hence index 3.
    // The null makes TearDown skip it.
    m_GameObjects[3] = nullptr;
    ASSERT_EQ(3, ScriptCamera::get_allCamerasCount());
    EXPECT_EQ(3, ScriptCamera::GetAllCameras(cameras));
    EXPECT_EQ(&earlier, Native((*cameras)[0]));
    EXPECT_EQ(&later, Native((*cameras)[1]));
    EXPECT_EQ(&offscreen, Native((*cameras)[2]));
    EXPECT_EQ(nullptr, (*cameras)[3]) << "an element holding a destroyed camera comes back null";
    EXPECT_EQ(&kept, Native((*cameras)[4]));

    EXPECT_EQ(3, ScriptCamera::GetAllCameras(Tarvik::Array<ScriptCamera*>::New(3))) << "exactly the count fits";
    // Three cameras are listed, so a length of 2 is one short and the call raises instead of
    // filling part of the array.
    EXPECT_EQ("ArgumentException", Raised([] { ScriptCamera::GetAllCameras(Tarvik::Array<ScriptCamera*>::New(2)); }));
    EXPECT_EQ("NullReferenceException", Raised([] { ScriptCamera::GetAllCameras(nullptr); }));
}

TEST_F(CameraScriptApiTest, PropertiesClampAndFollowTheTarget)
{
    ::Camera& native = MakeCamera("Props");
    ScriptCamera* camera = Script(&native);
    const struct
    {
        // 0 and 200 lie outside the accepted range and come back as its ends, 0.00001 and 179; 60
        // is stored unchanged.
        float set, stored;
    } fields[] = {{0.0f, 0.00001f}, {200.0f, 179.0f}, {60.0f, 60.0f}};
    for (const auto& c : fields)
    {
        camera->set_fieldOfView(c.set);
        EXPECT_FLOAT_EQ(c.stored, camera->get_fieldOfView()) << c.set;
    }
    camera->set_backgroundColor(ZorvaEngine::Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_FLOAT_EQ(0.5f, native.GetBackgroundColor().g);

    // The right half of the 200 by 100 screen: x is 0.5 * 200 = 100, the width 0.5 * 200 = 100 and
    // the height 100, so the implicit aspect is 100 / 100 = 1.
    camera->set_rect(ZorvaEngine::Rect(0.5f, 0.0f, 0.5f, 1.0f));
    const ZorvaEngine::Rect pixels = camera->get_pixelRect();
    EXPECT_FLOAT_EQ(100.0f, pixels.m_XMin);
    EXPECT_FLOAT_EQ(100.0f, pixels.m_Width);
    EXPECT_FLOAT_EQ(1.0f, camera->get_aspect()) << "an implicit aspect follows the viewport";
    camera->set_aspect(3.0f);
    // The full viewport would give an implicit aspect of 200 / 100 = 2; reading 3 afterwards shows
    // that the explicit value wins.
    camera->set_rect(ZorvaEngine::Rect(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(3.0f, camera->get_aspect()) << "a set aspect stays when the viewport changes";

    // A pixel rect cannot be normalised against a width of 0. The whole stored rect becomes zero,
    // height included, although the target is 32 high.
    native.SetTargetTexture(&NewTexture(0, 32));
    camera->set_pixelRect(ZorvaEngine::Rect(1, 2, 3, 4));
    const Rectf stored = native.GetNormalizedViewportRect();
    EXPECT_EQ(0.0f, stored.x + stored.y + stored.width + stored.height) << "no target width: (0, 0, 0, 0)";
    EXPECT_EQ(0, camera->get_targetDisplay());

    // The script object outlives its native camera, and native must not be used from here on.
    // Clearing the list is enough because this test recorded a single object.
    DestroyGameObject(native.GetGameObject());
    m_GameObjects.clear();
    EXPECT_EQ("NullReferenceException", Raised([&] { camera->get_depth(); }));
}

TEST_F(CameraScriptApiTest, ConversionsAndRaysMatchTheNativeCamera)
{
    ::Camera& native = MakeCamera("Eye");
    native.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(1, 2, -10));
    ScriptCamera* camera = Script(&native);
    // The camera stands at z -10 and looks along +z, so this point at z 0 is 10 units ahead, which
    // is the z expected of its screen point.
    const ZorvaEngine::Vector3 ahead(1.5f, 2.5f, 0.0f);
    const ZorvaEngine::Vector3 mono = camera->WorldToScreenPoint(ahead);
    const ZorvaEngine::Vector3 eye2 = camera->WorldToScreenPoint(ahead, Eye(7));
    const Vector3f expected = native.WorldToScreenPoint(Vector3f(1.5f, 2.5f, 0.0f));
    EXPECT_FLOAT_EQ(expected.x, mono.x);
    EXPECT_FLOAT_EQ(expected.y, mono.y);
    EXPECT_FLOAT_EQ(10.0f, mono.z);
    EXPECT_FLOAT_EQ(mono.x, eye2.x) << "every eye above 1 is mono";

    // The z of a screen point is its distance ahead of the camera, so feeding x, y and 10 back
    // must return the starting point, within the rounding of the two conversions.
    const ZorvaEngine::Vector3 back = camera->ScreenToWorldPoint(mono);
    EXPECT_NEAR(1.5f, back.x, 1e-3f);
    EXPECT_NEAR(0.0f, back.z, 1e-3f);
    const ZorvaEngine::Ray a = camera->ScreenPointToRay(ZorvaEngine::Vector3(40, 30, 5));
    const ZorvaEngine::Ray b = camera->ScreenPointToRay(ZorvaEngine::Vector3(40, 30, 500));
    EXPECT_FLOAT_EQ(a.m_Direction.x, b.m_Direction.x) << "z is dropped";
    EXPECT_FLOAT_EQ(a.m_Origin.z, b.m_Origin.z);

    // No viewport: nothing to un-project and nothing logged; the ray starts at the camera, along +z.
    camera->set_rect(ZorvaEngine::Rect(0, 0, 0, 0));
    const ZorvaEngine::Ray fallback = camera->ScreenPointToRay(ZorvaEngine::Vector3(5, 5, 0));
    EXPECT_FLOAT_EQ(1.0f, fallback.m_Origin.x);
    EXPECT_FLOAT_EQ(-10.0f, fallback.m_Origin.z);
    EXPECT_FLOAT_EQ(1.0f, fallback.m_Direction.z);
    // The log is not cleared during this test, so the count covers the earlier conversions as well
    // as the fallback ray.
    EXPECT_EQ(0, m_Log->Count("Screen position out of view frustum"));
}

TEST_F(CameraScriptApiTest, RaycastsAskThePhysicsOnlyForUsableRaysWithLayerTwoLeftOut)
{
    ::Camera& native = MakeCamera("Picker");
    ScriptCamera* camera = Script(&native);
    const ZorvaEngine::Ray forward(ZorvaEngine::Vector3(0, 0, 0), ZorvaEngine::Vector3(0, 0, 1));
    // Runs before the double is installed, so the call has to cope with having no physics module
    // at all.
    EXPECT_EQ(nullptr, camera->RaycastTry(forward, 10, -1)) << "no physics module";

    RaycastDouble physics;
    SetIRaycast(&physics);
    ZorvaEngine::Ray zero;
    zero.m_Direction = ZorvaEngine::Vector3(0, 0, 0);
    EXPECT_EQ(nullptr, camera->RaycastTry(forward, 0.0f, -1));
    EXPECT_EQ(nullptr, camera->RaycastTry(zero, 10.0f, -1));
    // One unusable distance and one unusable direction were tried with a module present, so a
    // count of 0 shows that both were turned away before the query.
    EXPECT_EQ(0, physics.queries) << "distance 0 and a zero direction never reach the physics";

    GameObject& bodyObject = NewGameObject("Body");
    GameObject& colliderObject = NewGameObject("Collider");
    m_GameObjects.push_back(&bodyObject);
    m_GameObjects.push_back(&colliderObject);
    // The culling mask is left alone and lets all these bits through. Clearing layer 2, bit 0x4,
    // turns 0xF0F into 0xF0B.
    native.SetEventMask(0xF0F);
    physics.answer.collider = colliderObject.GetTransformPtr();
    ZorvaEngine::Ray slanted;
    // Writing the field keeps the length at 4, so the 1 recorded by the double shows that the
    // direction was normalised on the way to the query.
    slanted.m_Direction = ZorvaEngine::Vector3(0, 0, 4);
    // The layer mask argument is 0, which would select no layer if it were used.
    ZorvaEngine::GameObject* hit = camera->RaycastTry(slanted, 25.0f, 0);
    ASSERT_NE(nullptr, hit);
    EXPECT_EQ(&colliderObject, static_cast<GameObject*>(hit->GetCachedPtr())) << "a collider without a body";
    EXPECT_EQ(0xF0Bu, physics.lastMask) << "culling and event masks, layer 2 cleared, the argument unused";
    EXPECT_EQ(0, physics.lastTriggers);
    EXPECT_FLOAT_EQ(1.0f, physics.lastRay.direction.z) << "normalised";
    // The answer now holds both a collider and a body on different objects, which shows that the
    // body takes precedence.
    physics.answer.body = bodyObject.GetTransformPtr();
    hit = camera->RaycastTry(forward, 25.0f, 0);
    EXPECT_EQ(&bodyObject, static_cast<GameObject*>(hit->GetCachedPtr())) << "the body's object";
    EXPECT_EQ(nullptr, camera->RaycastTry2D(forward, 25.0f, 0)) << "no 2D physics module";
}

// A handler stored in a new domain before any camera ran hears the first frame: nothing clears the fields on
// first use.
TEST_F(CameraScriptApiTest, AHandlerStoredBeforeTheFirstFrameHearsIt)
{
    ::Camera& only = MakeCamera("Only", 0);
    int heard = 0;
    ScriptCamera::onPreCull = Tarvik::Delegate<void(ScriptCamera*)>::FromLambda<ScriptCamera::CameraCallback>(
        [&heard, &only](ScriptCamera* camera) { heard += Native(camera) == &only; });
    // The handler adds to heard only when the event carries this very camera, so 1 means exactly
    // one call with the right argument.
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(1, heard);
}

TEST_F(CameraScriptApiTest, TheCameraLoopRaisesTheScriptEventsAndAPreCullHandlerCanStopACamera)
{
    ::Camera& first = MakeCamera("First", 0);
    ::Camera& second = MakeCamera("Second", 1);
    std::vector<std::string> heard;
    // Makes a handler that appends its label and the camera's name, such as "cull-a First". It
    // holds heard by reference, so it must not be called after the test body ends.
    auto record = [&heard](const char* what)
    {
        return Tarvik::Delegate<void(ScriptCamera*)>::FromLambda<ScriptCamera::CameraCallback>(
            [&heard, what](ScriptCamera* camera)
            { heard.push_back(std::string(what) + " " + Native(camera)->GetName()); });
    };
    GetRenderManager().RenderCameras(0);
    EXPECT_TRUE(heard.empty()) << "no handlers: nothing happens";

    Tarvik::AddHandler(ScriptCamera::onPreCull, record("cull-a"));
    Tarvik::AddHandler(ScriptCamera::onPreCull, record("cull-b"));
    Tarvik::AddHandler(ScriptCamera::onPreRender, record("render"));
    Tarvik::AddHandler(ScriptCamera::onPostRender, record("post"));
    GetRenderManager().RenderCameras(0);
    // One camera goes through all its events before the next begins. Cameras follow their depth, 0
    // then 1, and handlers of one event run in the order they were added.
    const std::vector<std::string> both = {"cull-a First",  "cull-b First",  "render First",  "post First",
                                           "cull-a Second", "cull-b Second", "render Second", "post Second"};
    EXPECT_EQ(both, heard);

    heard.clear();
    // Added as the third onPreCull handler, it runs after cull-a and cull-b, which is why both
    // still record First before it is disabled. It records nothing itself.
    Tarvik::AddHandler(ScriptCamera::onPreCull,
                       Tarvik::Delegate<void(ScriptCamera*)>::FromLambda<ScriptCamera::CameraCallback>(
                           [&first](ScriptCamera* camera)
                           {
                               if (Native(camera) == &first)
                                   first.SetEnabled(false);
                           }));
    GetRenderManager().RenderCameras(0);
    const std::vector<std::string> secondOnly = {"cull-a First",  "cull-b First",  "cull-a Second",
                                                 "cull-b Second", "render Second", "post Second"};
    EXPECT_EQ(secondOnly, heard) << "a camera its handler disabled is neither culled nor rendered";
    EXPECT_TRUE(second.GetEnabled());
}
} // namespace

namespace
{
TEST_F(CameraScriptApiTest, LightsClampIntensityAndShadowStrength)
{
    GameObject& go = NewGameObject("Lamp");
    m_GameObjects.push_back(&go);
    ::Light& light = AddComponent<::Light>(go);
    auto* script = ZorvaEngine::FromScriptingObject<ZorvaEngine::Light>(GetOrCreateScriptingWrapper(&light));
    const struct
    {
        float set, stored;
        int warnings;
    } strengths[] = {{0.5f, 0.5f, 0}, {1.5f, 1.0f, 1}, {std::nanf(""), 1.0f, 1}, {-1.0f, 0.0f, 1}};
    for (const auto& c : strengths)
    {
        // Clearing the log for each case keeps a warning from an earlier value out of this case's
        // count.
        m_Log->Clear();
        script->set_shadowStrength(c.set);
        EXPECT_FLOAT_EQ(c.stored, script->get_shadowStrength()) << c.set;
        EXPECT_EQ(c.warnings, m_Log->Count("was clamped to 0..1 range.")) << c.set;
    }
    script->set_intensity(-2.0f);
    EXPECT_EQ(0.0f, script->get_intensity());
    script->set_color(ZorvaEngine::Color(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_FLOAT_EQ(0.25f, light.GetColor().b);
    EXPECT_FLOAT_EQ(0.5f, script->get_color().g);

    // The light goes with its game object while the script object remains, so the next property
    // read must raise.
    DestroyGameObject(go);
    m_GameObjects.clear();
    EXPECT_EQ("NullReferenceException", Raised([&] { script->get_intensity(); }));
}
} // namespace
