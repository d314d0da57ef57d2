// The script side of reflection probes: installing a reflection system (same one kept, another disposing the
// previous once), the engine's cached settings wrapper and its dirty flag, the player's per-frame tick that
// reaches the probe manager through the built-in system, and the probe events scripts hear.

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScriptableRuntimeReflectionSystem.h"
#include "Runtime/Camera/Tests/ReflectionProbeGLES.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/ReflectionProbe.h"
#include "ScriptAPI/Core/ScriptableRuntimeReflectionSystem.h"
#include "ScriptAPI/Core/Texture.h"
#include "Tests/Support/CoreModuleScriptScope.h"

#include "Tarvik/Registration.h"

#include <memory>
#include <string>
#include <vector>

namespace ReflectionSystemTests
{
using ZorvaEngine::Experimental::Rendering::IScriptableRuntimeReflectionSystem;

// Counts its ticks and disposals; answers `answer`.
class CountingSystem final : public Tarvik::Object, public IScriptableRuntimeReflectionSystem
{
    // Gives the class its place in the script type system under the name it is registered with
    // below.
    TARVIK_CLASS(CountingSystem, Tarvik::Object)

public:
    bool TickRealtimeProbes() override
    {
        ++ticks;
        return answer;
    }
    // Counts instead of setting a flag, so a system disposed twice shows as 2 rather than passing
    // as disposed.
    void Dispose() override { ++disposed; }

    int ticks = 0;
    int disposed = 0;
    // Returned by each tick. It starts as true so that a tick that reached this system differs
    // from the false given when nothing is installed.
    bool answer = true;
};
} // namespace ReflectionSystemTests

// Describes the class to the script runtime with the two interfaces and the two methods it is
// reached through, so that `Tarvik::New` can make a system the settings accept.
TARVIK_REGISTER(ReflectionSystemTests::CountingSystem, "ReflectionSystemTests.dll", "Tests", "CountingSystem")
{
    r.Implements<ZorvaEngine::Experimental::Rendering::IScriptableRuntimeReflectionSystem>();
    r.Implements<Tarvik::IDisposable>();
    r.Method("TickRealtimeProbes", &ReflectionSystemTests::CountingSystem::TickRealtimeProbes);
    r.Method("Dispose", &ReflectionSystemTests::CountingSystem::Dispose);
}

namespace
{
using ReflectionSystemTests::CountingSystem;
using ZorvaEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettings;
using ZorvaEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapper;
using ScriptProbe = ZorvaEngine::ReflectionProbe;
using ProbeEvent = ZorvaEngine::ReflectionProbe::ReflectionProbeEvent;

// Starts and ends each test with no system installed and no instance held by the engine. The
// installed system, that instance and the probe delegates are static, so whatever a test leaves
// behind would carry over into the next one.
class ReflectionSystemScriptApiTest : public ReflectionProbeGLESTest
{
protected:
    void SetUp() override
    {
        ReflectionProbeGLESTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>("Reflection System Tests Domain");
        // Comes after the script scope is created, because the settings are script-side state. The
        // engine's instance is released second, so the first tick of a test has to read the
        // wrapper afresh.
        ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
            nullptr);
        ScriptableRuntimeReflectionSystem::ReleaseInstance();
    }
    void TearDown() override
    {
        // The lambdas of the event test hold a reference to its local vector, which is gone by
        // now. They have to be dropped before the objects below are destroyed, since an event
        // raised by a dying probe would write through that reference.
        ScriptProbe::reflectionProbeChanged = nullptr;
        ScriptProbe::defaultReflectionSet = nullptr;
        // Uninstalling calls Dispose on the system still installed, which is a script object, so
        // it has to happen while the script scope is alive.
        ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
            nullptr);
        ScriptableRuntimeReflectionSystem::ReleaseInstance();
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        // Goes after everything that holds or calls script objects and before the base fixture,
        // the reverse of SetUp.
        m_Scripts.reset();
        ReflectionProbeGLESTest::TearDown();
    }
    // Asks for the wrapper at each use, so no test holds a pointer to it across a change of the
    // installed system.
    static ScriptableRuntimeReflectionSystemWrapper* Wrapper()
    {
        return ScriptableRuntimeReflectionSystemSettings::
            get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};

TEST_F(ReflectionSystemScriptApiTest, InstallingDisposesOnlyAReplacedSystemAndTheTickFollowsTheInstalledOne)
{
    using Settings = ScriptableRuntimeReflectionSystemSettings;
    // Nothing installed: the wrapper answers false, and so does the engine's tick.
    bool answer = true;
    // `answer` starts as true, so reading false afterwards proves that the call wrote it.
    EXPECT_FALSE(Wrapper()->Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(answer));
    EXPECT_FALSE(answer);
    // This tick also makes the engine read the wrapper, which the check for a clean flag further
    // down relies on.
    EXPECT_FALSE(ScriptableRuntimeReflectionSystem::Tick());

    auto* first = Tarvik::New<CountingSystem>();
    auto* second = Tarvik::New<CountingSystem>();
    Settings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(first);
    // Passes the system that is already installed, which must not count as a replacement: the
    // count stays at 0.
    Settings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(first);
    EXPECT_EQ(0, first->disposed) << "the same system again";
    Settings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(second);
    EXPECT_EQ(1, first->disposed);
    Settings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(nullptr);
    EXPECT_EQ(1, second->disposed);
    // With nothing installed there is nothing to dispose, so both counts stay at 1 through this
    // second null.
    Settings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(nullptr);
    EXPECT_EQ(1, first->disposed);
    EXPECT_EQ(1, second->disposed);

    // A script installs through the public setter: the engine reads the wrapper again and ticks the system.
    EXPECT_FALSE(ScriptableRuntimeReflectionSystem::IsInstanceDirty()) << "the empty tick read the wrapper";
    // `first` was disposed above, but it only counts its disposals, so it can be installed again.
    Settings::set_system(first);
    EXPECT_TRUE(ScriptableRuntimeReflectionSystem::IsInstanceDirty());
    EXPECT_EQ(first, Settings::get_system());
    // Brings `ticks` to 1, hands back the system's true and clears the dirty flag on the way.
    EXPECT_TRUE(ScriptableRuntimeReflectionSystem::Tick());
    EXPECT_FALSE(ScriptableRuntimeReflectionSystem::IsInstanceDirty());
    first->answer = false;
    bool written = true;
    // Goes straight to the wrapper instead of through the engine's tick. The system's false lands
    // in `written`, which started as true, and this call and the engine's tick make up the 2 ticks
    // expected below.
    EXPECT_FALSE(Wrapper()->Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(written));
    EXPECT_FALSE(written);
    EXPECT_EQ(2, first->ticks);
    // Without a cached wrapper the tick makes no managed call.
    EXPECT_FALSE(ScriptableRuntimeReflectionSystem::TickRealtimeProbes(nullptr));
    EXPECT_EQ(2, first->ticks);
}

TEST_F(ReflectionSystemScriptApiTest, TheOffScreenPassTicksTheBuiltinSystemWhichStepsTheProbeManager)
{
    // Before the first scene loads the built-in system is installed; each frame's off-screen pass ticks it.
    GetModuleCallbackRecord().beforeFirstSceneLoad.Invoke();
    ASSERT_NE(nullptr, Wrapper()->get_implementation());
    // The wrapper hands out an interface pointer, so the cast crosses over to the object base to
    // ask for the class.
    EXPECT_EQ(ZorvaEngine::Experimental::Rendering::BuiltinRuntimeReflectionSystem::StaticClass(),
              dynamic_cast<Tarvik::Object*>(Wrapper()->get_implementation())->GetClass());
    ReflectionProbe& probe = MakeProbe("Sliced", Vector3f(0, 0, 0));
    // Only queues the work: three steps wait here, and each off-screen pass below takes one of
    // them.
    GetReflectionProbes().RenderProbe(probe, ReflectionProbe::kAllFacesAtOnce, kInstanceIDNone, false);
    ASSERT_EQ(3u, GetReflectionProbes().GetQueuedSteps().size());
    GetRenderManager().RenderOffscreenCameras();
    EXPECT_EQ(2u, GetReflectionProbes().GetQueuedSteps().size()) << "one step a frame";
    // These two passes take the queue from 2 to 1 to 0, and only then is the probe's own texture
    // expected to be valid.
    GetRenderManager().RenderOffscreenCameras();
    GetRenderManager().RenderOffscreenCameras();
    EXPECT_TRUE(GetReflectionProbes().GetQueuedSteps().empty());
    EXPECT_TRUE(probe.GetRuntime().ownTextureValid);

    // Another system replaces the built-in one: the manager is no longer stepped.
    auto* counting = Tarvik::New<CountingSystem>();
    ScriptableRuntimeReflectionSystemSettings::set_system(counting);
    // The queue was empty, so this puts three new steps in it. `counting` is ticked once but never
    // steps the manager, so all three are still there after the pass.
    GetReflectionProbes().RenderProbe(probe, ReflectionProbe::kAllFacesAtOnce, kInstanceIDNone, true);
    GetRenderManager().RenderOffscreenCameras();
    EXPECT_EQ(1, counting->ticks);
    EXPECT_EQ(3u, GetReflectionProbes().GetQueuedSteps().size());
}

TEST_F(ReflectionSystemScriptApiTest, ProbeEventsReachTheDelegatesUnchangedAndNothingHappensWithoutThem)
{
    // No delegates: the entries return without effect.
    ReflectionProbe& quiet = MakeProbe("Quiet", Vector3f(0, 0, 0));
    ScriptProbe::CallReflectionProbeEvent(nullptr, ProbeEvent(7));
    ScriptProbe::CallSetDefaultReflection(nullptr);
    // Besides raising an event nobody hears, this leaves the probe disabled, so enabling it below
    // is a real change.
    quiet.SetEnabled(false);

    std::vector<std::string> heard;
    ScriptProbe::reflectionProbeChanged = ScriptProbe::ProbeChanged::FromLambda<ScriptProbe::ProbeChanged>(
        [&heard](ScriptProbe* probe, ProbeEvent value)
        {
            // A null probe is written as "null", so the direct call with 7 is heard as "null 7".
            auto* native = probe != nullptr ? static_cast<::ReflectionProbe*>(probe->GetCachedPtr()) : nullptr;
            heard.push_back(std::string(native != nullptr ? native->GetName() : "null") + " " +
                            std::to_string(int32_t(value)));
        });
    // Writes into the same vector as the probe delegate, so the final comparison also checks the
    // order between the two kinds of event.
    ScriptProbe::defaultReflectionSet =
        ScriptProbe::DefaultReflectionSet::FromLambda<ScriptProbe::DefaultReflectionSet>(
            [&heard](ZorvaEngine::Texture* texture)
            {
                auto* native = texture != nullptr ? static_cast<::Texture*>(texture->GetCachedPtr()) : nullptr;
                heard.push_back(std::string("default ") + (native != nullptr ? native->GetName() : "none"));
            });
    // Enabling is heard as 0, and so is the making of the second probe; disabling is heard as 1.
    quiet.SetEnabled(true);
    ReflectionProbe& other = MakeProbe("Other", Vector3f(0, 0, 0));
    quiet.SetEnabled(false);
    ScriptProbe::CallReflectionProbeEvent(nullptr, ProbeEvent(7));
    RenderTexture& cube = NewCube(16);
    cube.SetName("Sky");
    GetReflectionProbes().SetDefaultReflection(cube.GetInstanceID(), 1.0f);
    // No instance ID means no texture: the delegate still runs, with null, and writes "default
    // none".
    GetReflectionProbes().SetDefaultReflection(kInstanceIDNone, 1.0f);
    const std::vector<std::string> expected = {"Quiet 0", "Other 0",     "Quiet 1",
                                               "null 7",  "default Sky", "default none"};
    EXPECT_EQ(expected, heard);
    (void)other;
}
} // namespace
