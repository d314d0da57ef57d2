#pragma once
// The bridge's tests' additions to "ZorvaEngine.CoreModule.dll": stand-ins for the classes and methods the
// core table and the invokers look for that the script API does not have yet (the application, debug and
// display classes are the script API's own; the stack-trace utility stands in so the tests choose the traces);
// plus test classes in "BridgeTests.dll". The stand-ins are steered by TestCore::State.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "ScriptAPI/Core/ComponentAttributes.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestCore
{
constexpr const char* kCoreModule = "ZorvaEngine.CoreModule.dll";
constexpr const char* kTestImage = "BridgeTests.dll";

struct State
{
    bool extractionThrows = false;
    int postprocessCalls = 0;
    bool postprocessFlag = false;
    std::string scriptStackTrace = "at Walker.Steps()";
    bool stackTraceThrows = false;
    int stackTraceCalls = 0;
    // The rect transform's wrapper handed to a reapplyDrivenProperties handler.
    Tarvik::Object* reapplied = nullptr;
    int reapplyCalls = 0;
};
State& GetState();

// The engine's own ZorvaEngine.Object stands at the root of the test classes.
using ZObject = ZorvaEngine::Object;

// The engine's own game object, component classes and attributes.
using ZComponent = ZorvaEngine::Component;
using ZBehaviour = ZorvaEngine::Behaviour;
using ZMonoBehaviour = ZorvaEngine::MonoBehaviour;
using ZScriptableObject = ZorvaEngine::ScriptableObject;
using ZorvaEngine::DefaultExecutionOrder;
using ZorvaEngine::DisallowMultipleComponent;
using ZorvaEngine::RequireComponent;

using ZGameObject = ZorvaEngine::GameObject;

// The script side of the engine's RectTransform: rect transforms' wrappers are of this class.
using RectTransform = ZorvaEngine::RectTransform;

// Test classes ("BridgeTests.dll").
class Walker : public ZComponent
{
    TARVIK_CLASS(Walker, ZComponent)

public:
    int32_t Steps(int32_t a) { return a * 2; }
    void Fail() { Tarvik::Throw<Tarvik::InvalidOperationException>("walker failed"); }
    static int32_t Sum(int32_t a, int32_t b) { return a + b; }
    static void RaiseForNull();
    static int32_t NullCount(Tarvik::Object* a, Tarvik::Object* b) { return (a == nullptr) + (b == nullptr); }
};

struct Point
{
    TARVIK_STRUCT(Point)
    int32_t x;
    int32_t y;
    int32_t LengthSquared() const { return x * x + y * y; }
};
} // namespace TestCore

// Creates the script assembly manager with the engine's assemblies and the test image, opened in a root
// domain of the tests; lookups under "ZorvaEngine.dll" reach the core module through its kind bit.
class ScriptingBridgeTest : public EngineTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    MonoManager* m_Manager = nullptr;
    LogCapture* m_Log = nullptr;
};
