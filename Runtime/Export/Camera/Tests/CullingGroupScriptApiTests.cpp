// Culling groups heard from scripts: a camera's culling reports the changes of its target groups through
// "SendEvents" into `onStateChanged` (visible spheres first), cameras that are not the target send nothing,
// and the release paths: Dispose, a second Dispose, and the finaliser of a group nobody disposed.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Camera/Culling/CullingGroupManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/CullingGroup.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptExceptionCapture.h"
#include "Tests/Support/TestScreenManager.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
using ScriptCullingGroup = ZorvaEngine::CullingGroup;
using ScriptCullingGroupEvent = ZorvaEngine::CullingGroupEvent;
// index, previous state, current state
using HeardEvent = std::array<int, 3>;

class CullingGroupScriptTest : public meshtest::MeshDeviceTest
{
protected:
    void SetUp() override
    {
        MeshDeviceTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>("Culling Group Script Tests Domain");
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = 64;
        m_Screen.height = 64;
        SetScreenManager(&m_Screen);
        m_Log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        for (ScriptCullingGroup* group : m_Groups)
            if (group->m_Ptr != nullptr)
                group->Dispose();
        m_Groups.clear();
        EXPECT_TRUE(GetCullingGroupManager().GetGroups().empty());
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        GetRendererScene().ApplyPendingChanges();
        m_Log.reset();
        SetScreenManager(m_PreviousScreen);
        m_Scripts.reset();
        MeshDeviceTest::TearDown();
    }
    // At the origin looking along +z, 90 degrees.
    ::Camera& MakeCamera(const char* name)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        ::Camera& camera = AddComponent<::Camera>(go);
        camera.SetFieldOfView(90);
        camera.SetNear(0.1f);
        camera.SetFar(100);
        return camera;
    }
    // A script group over the spheres, heard into `heard`.
    ScriptCullingGroup* MakeGroup(const std::vector<Sphere>& spheres, const ::Camera& target,
                                  std::vector<HeardEvent>* heard)
    {
        m_Spheres.push_back(std::make_unique<std::vector<Sphere>>(spheres));
        auto* group = Tarvik::New<ScriptCullingGroup>();
        auto* native = ZORVA_NEW(::CullingGroup, kMemCulling)(ZorvaEngine::ToScriptingObject(group));
        native->SetBoundingSpheres(m_Spheres.back()->data(), int32_t(spheres.size()));
        native->SetTargetCamera(target.GetInstanceID());
        group->m_Ptr = native;
        if (heard != nullptr)
            group->set_onStateChanged(Listener(heard));
        m_Groups.push_back(group);
        return group;
    }
    static ScriptCullingGroup::StateChanged* Listener(std::vector<HeardEvent>* heard)
    {
        return ScriptCullingGroup::StateChangedBase::FromLambda<ScriptCullingGroup::StateChanged>(
            [heard](ScriptCullingGroupEvent e) {
                heard->push_back({e.m_Index, e.m_PrevState, e.m_ThisState});
            });
    }
    static ::CullingGroup& Native(ScriptCullingGroup* group) { return *static_cast<::CullingGroup*>(group->m_Ptr); }
    static void Cull(::Camera& camera)
    {
        CullResults results;
        camera.Cull(results);
        ASSERT_TRUE(results.culled);
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<LogCapture> m_Log;
    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<ScriptCullingGroup*> m_Groups;
    std::vector<std::unique_ptr<std::vector<Sphere>>> m_Spheres;
};

TEST_F(CullingGroupScriptTest, VisibleSpheresAreReportedBeforeTheOtherChanges)
{
    ::Camera& camera = MakeCamera("Viewer");
    std::vector<HeardEvent> heard;
    // Behind the camera and 10 away (band 1), ahead at 5 (band 0), ahead at 50 (beyond the last band).
    ScriptCullingGroup* group = MakeGroup({{{0, 0, -10}, 1}, {{0, 0, 5}, 1}, {{0, 0, 50}, 1}}, camera, &heard);
    const float distances[1] = {8};
    Native(group).SetDistances(distances, 1);
    Cull(camera);
    // Sphere 1 is visible: first call. Sphere 0 changed band only, sphere 2 is visible but past the last
    // band, so hidden: second call, in index order.
    const std::vector<HeardEvent> first = {{1, 0, 0x80}, {0, 0, 1}, {2, 0, 1}};
    EXPECT_EQ(first, heard);
    // Nothing changed: nothing heard.
    heard.clear();
    Cull(camera);
    EXPECT_TRUE(heard.empty());
    // With the flag, the far sphere is visible and comes first.
    Native(group).SetKeepBeyondLastBand(true);
    Cull(camera);
    const std::vector<HeardEvent> kept = {{2, 1, 0x81}};
    EXPECT_EQ(kept, heard);
}

TEST_F(CullingGroupScriptTest, ACameraThatIsNotTheTargetClearsVisibilityAndSendsNothing)
{
    ::Camera& target = MakeCamera("Target");
    ::Camera& other = MakeCamera("Other");
    std::vector<HeardEvent> heard;
    ScriptCullingGroup* group = MakeGroup({{{0, 0, 5}, 1}}, target, &heard);
    Cull(target);
    ASSERT_EQ(1u, heard.size());
    heard.clear();
    Cull(other);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(0, Native(group).GetState(0));
    // The target reports against the state it last reported: still visible, no change.
    Cull(target);
    EXPECT_TRUE(heard.empty());
    // Moved out of view: the target hears it.
    (*m_Spheres.back())[0].center = Vector3f(0, 0, -5);
    Cull(target);
    const std::vector<HeardEvent> hidden = {{0, 0x80, 0}};
    EXPECT_EQ(hidden, heard);
}

TEST_F(CullingGroupScriptTest, SendEventsStopsWhenTheHandlerUnsubscribes)
{
    ::Camera& camera = MakeCamera("Viewer");
    std::vector<HeardEvent> heard;
    ScriptCullingGroup* group = MakeGroup({{{0, 0, 5}, 1}, {{1, 0, 5}, 1}, {{-1, 0, 5}, 1}}, camera, nullptr);
    struct Unsubscriber
    {
        ScriptCullingGroup* group;
        std::vector<HeardEvent>* heard;
    };
    const Unsubscriber unsubscriber{group, &heard};
    group->set_onStateChanged(ScriptCullingGroup::StateChangedBase::FromLambda<ScriptCullingGroup::StateChanged>(
        [unsubscriber](ScriptCullingGroupEvent e)
        {
            unsubscriber.heard->push_back({e.m_Index, e.m_PrevState, e.m_ThisState});
            unsubscriber.group->set_onStateChanged(nullptr);
        }));
    Cull(camera);
    const std::vector<HeardEvent> once = {{0, 0, 0x80}};
    EXPECT_EQ(once, heard);

    // Without handler or without events nothing runs; a null group is a script error.
    const ::CullingGroupEvent record{0, 0, 0x80, {0, 0}};
    ScriptCullingGroup::SendEvents(group, const_cast<::CullingGroupEvent*>(&record), 1);
    group->set_onStateChanged(Listener(&heard));
    ScriptCullingGroup::SendEvents(group, const_cast<::CullingGroupEvent*>(&record), 0);
    ScriptCullingGroup::SendEvents(group, nullptr, -1);
    EXPECT_EQ(once, heard);
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { ScriptCullingGroup::SendEvents(nullptr, nullptr, 0); }).className);
}

TEST_F(CullingGroupScriptTest, DisposeReleasesOnceAndTheFinaliserReportsAForgottenGroup)
{
    ::Camera& camera = MakeCamera("Viewer");
    ScriptCullingGroup* disposed = MakeGroup({{{0, 0, 5}, 1}}, camera, nullptr);
    ScriptCullingGroup* forgotten = MakeGroup({{{0, 0, 5}, 1}}, camera, nullptr);
    ASSERT_EQ(2u, GetCullingGroupManager().GetGroups().size());
    disposed->Dispose();
    EXPECT_EQ(nullptr, disposed->m_Ptr);
    ASSERT_EQ(1u, GetCullingGroupManager().GetGroups().size());
    EXPECT_EQ(0, Native(forgotten).GetIndex());
    const scriptingtest::RaisedException second = scriptingtest::RaisedBy([&] { disposed->Dispose(); });
    EXPECT_EQ("ArgumentNullException", second.className);
    EXPECT_EQ("_zorva_self", second.paramName);
    EXPECT_EQ(0, m_Log->Count("Culling group was not disposed"));

    forgotten->Finalize();
    EXPECT_EQ(1, m_Log->Count("Culling group was not disposed. You have to call Dispose explicitly from the main "
                              "thread. This will likely result in a crash."));
    EXPECT_EQ(nullptr, forgotten->m_Ptr);
    EXPECT_TRUE(GetCullingGroupManager().GetGroups().empty());
    // A disposed group's finaliser has nothing to report.
    disposed->Finalize();
    EXPECT_EQ(1, m_Log->Count("Culling group was not disposed"));
    Cull(camera);
}
} // namespace
