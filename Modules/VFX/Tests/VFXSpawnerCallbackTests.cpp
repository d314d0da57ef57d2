// Spawner blocks written as scripts: the methods found in the class and its bases, what each call is given (the
// state, the task's values and the component), calls while the spawner is stopped, exceptions, and the release of
// the hosted instance and its wrappers.
#include "Modules/VFX/Public/Systems/VFXSpawnerCustomCallback.h"
#include "Modules/VFX/Tests/VFXSpawnerTestSupport.h"
#include "ScriptAPI/VFX/VFXExpressionValues.h"
#include "ScriptAPI/VFX/VFXSpawnerCallbacks.h"
#include "ScriptAPI/VFX/VFXSpawnerState.h"

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VFXCallbackTests
{
namespace ScriptVFX = ZorvaEngine::Experimental::VFX;
// The registrations, the script scope and the MonoScript in Script() all use this name. They have
// to agree, or the classes would not be found.
constexpr const char* kImage = "VFXSpawnerCallbackTests.dll";

struct Call
{
    std::string method;
    const void* state;
    // Sampled during the call, because the state goes on changing and would only show its final
    // value if read later through the pointer.
    bool playing;
    // The task's values by name, read through the values record.
    std::vector<std::pair<std::string, float>> values;
    InstanceID component;
};
struct Journal
{
    std::vector<Call> calls;
    bool throwInUpdate = false;
};
// The script instances are created by the block's host, so a test cannot hand them a log; this
// static is the one place both sides can reach. The fixture resets it before and after a test.
inline Journal& Steer()
{
    static Journal journal;
    return journal;
}

inline void Note(const char* method, ScriptVFX::VFXSpawnerState* state, ScriptVFX::VFXExpressionValues* values,
                 ZorvaEngine::Object* component)
{
    // Null arguments are recorded as a null state and no values rather than dereferenced, so a
    // wrong call shows up as a failed comparison in the test.
    Call call{method, state != nullptr ? state->m_NativePtr : nullptr, false, {}, kInstanceIDNone};
    if (call.state != nullptr)
        call.playing = static_cast<const VFXSpawnerState*>(call.state)->IsPlaying();
    const VFXExpressionValuesRecord* record =
        values != nullptr ? static_cast<const VFXExpressionValuesRecord*>(values->m_NativePtr) : nullptr;
    // The record's pointers are set only while a call is running, so names and values are copied
    // out here instead of keeping the record.
    if (record != nullptr && record->nameOffsets != nullptr && record->values != nullptr)
        for (const VFXSpawnerNameOffset& entry : *record->nameOffsets)
        {
            FastPropertyName name;
            name.index = entry.name;
            call.values.push_back({name.GetName(), record->values->GetFloat(entry.offset)});
        }
    // The script-side object pointer is itself the wrapper, and its instance ID can be compared
    // with the effect's without touching either object.
    call.component = GetInstanceIDFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(component));
    Steer().calls.push_back(call);
}

// OnStop is inherited.
class StopNoter : public ScriptVFX::VFXSpawnerCallbacks
{
    TARVIK_CLASS(StopNoter, ScriptVFX::VFXSpawnerCallbacks)

public:
    void OnStop(ScriptVFX::VFXSpawnerState* s, ScriptVFX::VFXExpressionValues* v,
                ZorvaEngine::Object* c)
    {
        Note("OnStop", s, v, c);
    }
};

// Defines only two of the three methods, so a block running this class works only if the search
// for OnStop goes on into the base class.
class Recorder : public StopNoter
{
    TARVIK_CLASS(Recorder, StopNoter)

public:
    void OnPlay(ScriptVFX::VFXSpawnerState* s, ScriptVFX::VFXExpressionValues* v,
                ZorvaEngine::Object* c)
    {
        Note("OnPlay", s, v, c);
    }
    void OnUpdate(ScriptVFX::VFXSpawnerState* s, ScriptVFX::VFXExpressionValues* v,
                  ZorvaEngine::Object* c)
    {
        // Noted before the throw, so a call that fails still appears in the journal.
        Note("OnUpdate", s, v, c);
        if (Steer().throwInUpdate)
            Tarvik::Throw<Tarvik::InvalidOperationException>("update failed");
    }
};

// Its OnStop is not a script method.
class NoStop : public ScriptVFX::VFXSpawnerCallbacks
{
    TARVIK_CLASS(NoStop, ScriptVFX::VFXSpawnerCallbacks)

public:
    void OnPlay(ScriptVFX::VFXSpawnerState* s, ScriptVFX::VFXExpressionValues* v,
                ZorvaEngine::Object* c)
    {
        Note("OnPlay", s, v, c);
    }
    void OnUpdate(ScriptVFX::VFXSpawnerState* s, ScriptVFX::VFXExpressionValues* v,
                  ZorvaEngine::Object* c)
    {
        Note("OnUpdate", s, v, c);
    }
    void OnStop(ScriptVFX::VFXSpawnerState*, ScriptVFX::VFXExpressionValues*, ZorvaEngine::Object*) {}
};
} // namespace VFXCallbackTests

TARVIK_REGISTER(VFXCallbackTests::StopNoter, VFXCallbackTests::kImage, "Tests", "StopNoter")
{
    r.Method("OnStop", &VFXCallbackTests::StopNoter::OnStop);
}
// OnStop is left out here because it is registered on StopNoter, which is where the lookup has to
// find it.
TARVIK_REGISTER(VFXCallbackTests::Recorder, VFXCallbackTests::kImage, "Tests", "Recorder")
{
    r.Method("OnPlay", &VFXCallbackTests::Recorder::OnPlay);
    r.Method("OnUpdate", &VFXCallbackTests::Recorder::OnUpdate);
}
// OnStop exists in C++ but is not registered, and registration is what makes a method visible to
// scripts. To the block this class therefore lacks it.
TARVIK_REGISTER(VFXCallbackTests::NoStop, VFXCallbackTests::kImage, "Tests", "NoStop")
{
    r.Method("OnPlay", &VFXCallbackTests::NoStop::OnPlay);
    r.Method("OnUpdate", &VFXCallbackTests::NoStop::OnUpdate);
}

namespace
{
namespace vfxspawnercallbacktests
{
using namespace vfxtest;
using VFXCallbackTests::Steer;

constexpr int32_t kConstantRate = 0x10000000;
constexpr int32_t kCustomCallback = 0x10000004;

class VFXSpawnerCallbackTest : public VFXSpawnerTest
{
protected:
    void SetUp()
    {
        VFXSpawnerTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "VFX Spawner Callback Tests",
            std::vector<const char*>{ZorvaEngine::kVFXModuleImage, VFXCallbackTests::kImage});
        Steer() = VFXCallbackTests::Journal();
    }
    void TearDown()
    {
        // The effects and their hosts go before the scripts they run.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        // Emptied so that the base TearDown does not meet objects that are already destroyed.
        m_GameObjects.clear();
        // The MonoScripts go while the script scope still exists, and are held by ID rather than
        // by pointer.
        for (InstanceID id : m_Scripts_)
            DestroyObjectByInstanceID(id, false);
        m_Scripts.reset();
        // Cleared after the effects and scripts are gone, so whatever they note while being
        // destroyed does not reach the next test.
        Steer() = VFXCallbackTests::Journal();
        VFXSpawnerTest::TearDown();
    }
    MonoScript& Script(const char* className)
    {
        MonoScript* script = CreateObjectFromCode<MonoScript>();
        script->Init("", className, "Tests", VFXCallbackTests::kImage);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Scripts_.push_back(script->GetInstanceID());
        return *script;
    }
    // A spawner of a constant rate of 10 and the script block, "OnPlay" playing it and "Halt" stopping it.
    VisualEffect& Effect(const char* className)
    {
        SpawnerAssetBuilder builder = Build();
        // An event that plays nothing and stops spawner 0.
        builder.Event("Halt", {}, {0});
        builder.Map("spawner_output", builder.Buffer());
        const int32_t rate = builder.Float(10.0f);
        // This block has to stay first: Block() takes the script block from index 1 with an
        // unchecked cast.
        builder.Task(kConstantRate, {VFXMapping::Make("Rate", rate)});
        VFXTaskDesc& task = builder.Task(
            kCustomCallback, {VFXMapping::Make("Rate", rate), VFXMapping::Make("Spread", builder.Float(0.5f))});
        // The script reaches the block as the task's processor, so the class name given by the
        // test decides which class runs.
        task.processor = PPtr<NamedObject>(&Script(className));
        return Play(builder.GetAsset());
    }
    static VFXSpawnerCustomCallback& Block(VisualEffect& effect)
    {
        return *static_cast<VFXSpawnerCustomCallback*>(Spawner(effect)->GetBlocks()[1]);
    }
    static std::vector<std::string> Errors(const LogCapture& log)
    {
        std::vector<std::string> errors;
        for (const LogCapture::Entry& entry : log.Entries())
            if ((entry.mode & kLogModeError) != 0)
                errors.push_back(entry.message);
        return errors;
    }
    static std::vector<std::string> Methods()
    {
        std::vector<std::string> methods;
        for (const VFXCallbackTests::Call& call : Steer().calls)
            methods.push_back(call.method);
        return methods;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::vector<InstanceID> m_Scripts_;
};

TEST_F(VFXSpawnerCallbackTest, TheScriptIsToldOfEveryPlayUpdateAndStopWithTheStateValuesAndComponent)
{
    LogCapture log;
    VisualEffect& effect = Effect("Recorder");
    ASSERT_TRUE(Block(effect).IsInitialized()) << log.Console();
    // The first frame brings OnPlay and then OnUpdate. Halt and the second frame bring OnStop and
    // OnUpdate, and the third only OnUpdate, which makes the five calls expected below.
    Frame(effect, 0.25f);
    effect.SendEvent(FastPropertyName("Halt"), nullptr);
    Frame(effect, 0.25f);
    // Stopped: the script is still told of the update, the constant rate adds nothing.
    Frame(effect, 0.25f);
    EXPECT_EQ((std::vector<std::string>{"OnPlay", "OnUpdate", "OnStop", "OnUpdate", "OnUpdate"}), Methods());
    EXPECT_EQ(0.0f, FirstFloat(effect, 0)) << "the stop event's attributes carry a spawn count of 0";
    for (const VFXCallbackTests::Call& call : Steer().calls)
    {
        SCOPED_TRACE(call.method);
        EXPECT_EQ(&Spawner(effect)->GetState(), call.state);
        EXPECT_EQ(effect.GetInstanceID(), call.component);
        EXPECT_EQ((std::vector<std::pair<std::string, float>>{{"Rate", 10.0f}, {"Spread", 0.5f}}), call.values);
    }
    // The third entry belongs to OnStop, so the state already reads as stopped by the time the
    // script is told.
    EXPECT_EQ((std::vector<bool>{true, true, false, false, false}),
              []
              {
                  std::vector<bool> playing;
                  for (const VFXCallbackTests::Call& call : Steer().calls)
                      playing.push_back(call.playing);
                  return playing;
              }());
    // Between calls the record points at nothing.
    EXPECT_EQ(nullptr, Block(effect).GetValuesRecord()->nameOffsets);
    EXPECT_EQ(nullptr, Block(effect).GetValuesRecord()->values);
    EXPECT_EQ(std::vector<std::string>{}, Errors(log));
}

TEST_F(VFXSpawnerCallbackTest, AClassLackingAMethodLeavesTheBlockInertWithoutAMessage)
{
    LogCapture log;
    VisualEffect& effect = Effect("NoStop");
    // The constant rate alone gives 10 * 0.25 = 2.5, the value expected below. The script block is
    // all or nothing: with one method missing it hosts no instance, and not even the OnPlay that
    // does exist is called.
    Frame(effect, 0.25f);
    EXPECT_FALSE(Block(effect).IsInitialized());
    EXPECT_EQ(kInstanceIDNone, Block(effect).GetHostID());
    EXPECT_TRUE(Steer().calls.empty());
    EXPECT_EQ(2.5f, FirstFloat(effect, 0)) << "the other blocks run";
    EXPECT_EQ(std::vector<std::string>{}, Errors(log));
}

TEST_F(VFXSpawnerCallbackTest, AnExceptionInOnUpdateIsLoggedAndTheFrameGoesOn)
{
    VisualEffect& effect = Effect("Recorder");
    Steer().throwInUpdate = true;
    LogCapture log;
    Frame(effect, 0.25f);
    Frame(effect, 0.25f);
    EXPECT_EQ(2, log.Count("update failed")) << log.Console();
    EXPECT_EQ((std::vector<std::string>{"OnPlay", "OnUpdate", "OnUpdate"}), Methods());
    // The first frame reaches 2.5 and its fraction of 0.5 carries over, so the second ends at 0.5
    // + 2.5 = 3. Had the exception cost the first frame its count, this would be 2.5.
    EXPECT_EQ(3.0f, FirstFloat(effect, 0)) << "both frames counted";
    // The record has to be cleared when the call ends in an exception too, not only on a normal
    // return.
    EXPECT_EQ(nullptr, Block(effect).GetValuesRecord()->values);
}

TEST_F(VFXSpawnerCallbackTest, ReleaseDestroysTheHostAndBothWrappers)
{
    VisualEffect& effect = Effect("Recorder");
    VFXSpawnerCustomCallback& block = Block(effect);
    // The ID is taken before the release, since it can still be looked up afterwards to show that
    // the object is gone.
    const InstanceID host = block.GetHostID();
    ASSERT_NE(nullptr, Object::IDToPointer(host));
    ASSERT_FALSE(block.GetStateWrapper().IsEmpty());
    ASSERT_FALSE(block.GetValuesWrapper().IsEmpty());
    block.Release();
    EXPECT_EQ(nullptr, Object::IDToPointer(host));
    EXPECT_TRUE(block.GetStateWrapper().IsEmpty());
    EXPECT_TRUE(block.GetValuesWrapper().IsEmpty());
    // Here the record itself is gone, unlike the time between calls, when it still exists with
    // null pointers.
    EXPECT_EQ(nullptr, block.GetValuesRecord());
    EXPECT_TRUE(block.GetNameOffsets().empty());
    EXPECT_FALSE(block.IsInitialized());
    // Inert from here on, and the system's own release at reset finds nothing left.
    Frame(effect, 0.25f);
    // No frame ran before the release, so even OnPlay never reached the script and the whole
    // journal is empty.
    EXPECT_EQ((std::vector<std::string>{}), Methods());
    Spawner(effect)->Reset();
    // The block is fetched again, so the check does not depend on the earlier reference outliving
    // the reset.
    EXPECT_TRUE(Block(effect).IsInitialized()) << "a reset hosts a new instance";
}
} // namespace vfxspawnercallbacktests
} // namespace
