#pragma once
// What the headset splash tests share: a first-scene load that is ready and done whenever the test says, a clock
// the test sets, and a fixture that installs them and destroys the splash's objects after the test.

#include "Modules/VR/VRSplashScreen.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Tests/Support/EngineTestHarness.h"

#include <vector>

namespace splashtest
{
class ScriptedLoad : public AsyncOperation
{
public:
    ScriptedLoad() : AsyncOperation(kMemTempAlloc) {}
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.9f; }
    bool GetAllowSceneActivation() override { return allowed; }
    void SetAllowSceneActivation(bool allow) override
    {
        allowed = allow;
        history.push_back(allow);
    }
    bool ready = false;
    bool done = false;
    bool allowed = true;
    std::vector<bool> history;
};

inline double s_Now = 0.0;
inline ScriptedLoad* s_Load = nullptr;
inline int s_BackgroundLoads = 0;
inline int s_SynchronousLoads = 0;

inline double Now()
{
    return s_Now;
}
inline AsyncOperation* Load()
{
    ++s_BackgroundLoads;
    s_Load->AddRef();
    return s_Load;
}
inline bool Ready(AsyncOperation* operation)
{
    return static_cast<ScriptedLoad*>(operation)->ready;
}
inline void LoadNow()
{
    ++s_SynchronousLoads;
}

class SplashTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_Now = 0.0;
        s_BackgroundLoads = s_SynchronousLoads = 0;
        s_Load = ZORVA_NEW(ScriptedLoad, kMemTempAlloc)();
        VRSplashScreen::SetHooks(&m_Hooks);
    }
    void TearDown() override
    {
        VRSplashScreen::SetHooks(nullptr);
        s_Load->Release();
        s_Load = nullptr;
        Forget();
        EngineTest::TearDown();
    }
    // The splash's objects belong to the scene; the test is theirs.
    void Keep(VRSplashScreen& splash) { m_Made = {splash.GetCameraObject(), splash.GetRootObject()}; }
    void Forget()
    {
        for (GameObject* go : m_Made)
            DestroyGameObject(*go);
        m_Made.clear();
    }

    const VRSplashScreen::Hooks m_Hooks = {&Now, &Load, &Ready, &LoadNow};
    std::vector<GameObject*> m_Made;
};
} // namespace splashtest
