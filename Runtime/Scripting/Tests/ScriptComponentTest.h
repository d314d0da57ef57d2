#pragma once
// A fixture for script components driven frame by frame: a time manager on a fake clock, the delayed calls,
// script components added to new game objects, and a journal of what the scripts did, each line marked
// with the phase of the frame it happened in ("start", "f1.update", "f1.late", "f1.end", "f1.fixed").

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <string>
#include <vector>

namespace scriptcomponenttest
{
struct Clock
{
    double now = 100.0;
    std::string phase = "start";
    std::vector<std::string> journal;
};
inline Clock& GetClock()
{
    static Clock clock;
    return clock;
}
inline double FakeNow()
{
    return GetClock().now;
}
// A journal line "what@phase".
inline void Note(const std::string& what)
{
    GetClock().journal.push_back(what + "@" + GetClock().phase);
}
} // namespace scriptcomponenttest

class ScriptComponentTest : public ScriptingBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptingBridgeTest::SetUp();
        InstallScriptFieldTransfer();
        scriptcomponenttest::GetClock() = scriptcomponenttest::Clock();
        TimeManager::SetRealTimeSource(&scriptcomponenttest::FakeNow);
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Calls = CreateObjectFromCode<DelayedCallManager>();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, m_Calls);
        m_Time->ResetTime(true);
        // Past the reset's held frame: frame times follow the clock from here.
        Advance(0.1);
        Advance(0.1);
        m_Frame = 0;
    }
    void TearDown() override
    {
        // By instance ID: destroying a parent destroyed its children, and tests may destroy their own.
        for (InstanceID id : m_GameObjects)
            if (Object* gameObject = Object::IDToPointer(id))
                DestroyObjectHighLevel(gameObject);
        m_GameObjects.clear();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, nullptr);
        DeleteObjectAndUnregister(m_Calls);
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        ScriptingBridgeTest::TearDown();
    }

    static ScriptingClassPtr Class(const char* name)
    {
        return ScriptingClassFromName(ScriptingImageFromFileName(TestCore::kTestImage), "Tests", name);
    }
    ::MonoBehaviour* AddScript(GameObject& gameObject, ScriptingClassPtr klass)
    {
        core::string error;
        return static_cast<::MonoBehaviour*>(::AddComponent(gameObject, TypeOf<::MonoBehaviour>(), klass, &error));
    }
    GameObject& MakeGameObject(const char* name, bool active = true)
    {
        GameObject& gameObject = CreateGameObjectWithHideFlags(name, active, 0, "Transform", nullptr);
        m_GameObjects.push_back(gameObject.GetInstanceID());
        return gameObject;
    }
    ::MonoBehaviour* AddScript(const char* objectName, ScriptingClassPtr klass, bool active = true)
    {
        return AddScript(MakeGameObject(objectName, active), klass);
    }

    void Advance(double seconds)
    {
        scriptcomponenttest::GetClock().now += seconds;
        m_Time->Update();
        // The fixed steps of the frame, as the FixedUpdate phase takes them.
        while (m_Time->StepFixedTime())
        {
        }
    }
    void Phase(const char* name) { scriptcomponenttest::GetClock().phase = "f" + std::to_string(m_Frame) + "." + name; }
    // Starts the next frame: its time, then "mid" until the first run.
    void BeginFrame(double seconds = 0.1)
    {
        ++m_Frame;
        Advance(seconds);
        Phase("mid");
    }
    // The delayed-call runs of one frame in player-loop order.
    void RunFrame()
    {
        Phase("fixed");
        m_Calls->Update(DelayedCallManager::kRunFixedFrameRate);
        Phase("update");
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        Phase("late");
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        Phase("end");
        m_Calls->Update(DelayedCallManager::kEndOfFrame);
        Phase("after");
    }
    void Frame(double seconds = 0.1)
    {
        BeginFrame(seconds);
        RunFrame();
    }
    static std::vector<std::string>& Journal() { return scriptcomponenttest::GetClock().journal; }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<InstanceID> m_GameObjects;
    int m_Frame = 0;
};
