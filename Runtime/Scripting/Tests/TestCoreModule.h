#pragma once
// A small "ZorvaEngine.CoreModule.dll" for the bridge's tests: the classes and methods the core table and
// the invokers look for, with one required class (ZorvaEngine.Rendering.BatchRendererGroup) left out on
// purpose; plus test classes in "BridgeTests.dll". Script-side behaviour is steered by TestCore::State.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>

namespace TestCore
{
constexpr const char* kCoreModule = "ZorvaEngine.CoreModule.dll";
constexpr const char* kTestImage = "BridgeTests.dll";

enum class Answer
{
    True,
    False,
    Throw,
};

struct State
{
    Answer wantsToQuit = Answer::True;
    Answer debugHandler = Answer::False;
    bool extractionThrows = false;
    int quitCalls = 0;
    int focusCalls = 0;
    bool lastFocus = false;
    int debugHandlerCalls = 0;
    Tarvik::Object* lastDebugContext = nullptr;
    int postprocessCalls = 0;
    bool postprocessFlag = false;
    bool tickInput = true;
    int32_t bakeType = 0;
    std::string scriptStackTrace = "at Walker.Steps()";
    bool stackTraceThrows = false;
    int stackTraceCalls = 0;
};
State& GetState();

class ZObject : public Tarvik::Object
{
    TARVIK_CLASS(ZObject, Tarvik::Object)

public:
    void* m_CachedPtr = nullptr;
};

class ZComponent : public ZObject
{
    TARVIK_CLASS(ZComponent, ZObject)
};

class ZBehaviour : public ZComponent
{
    TARVIK_CLASS(ZBehaviour, ZComponent)
};

class ZMonoBehaviour : public ZBehaviour
{
    TARVIK_CLASS(ZMonoBehaviour, ZBehaviour)
};

class ZScriptableObject : public ZObject
{
    TARVIK_CLASS(ZScriptableObject, ZObject)
};

class ZGameObject final : public ZObject
{
    TARVIK_CLASS(ZGameObject, ZObject)
};

class DisallowMultipleComponent final : public Tarvik::Attribute
{
    TARVIK_CLASS(DisallowMultipleComponent, Tarvik::Attribute)
};

class RequireComponent final : public Tarvik::Attribute
{
    TARVIK_CLASS(RequireComponent, Tarvik::Attribute)

public:
    Tarvik::SystemType* m_Type0 = nullptr;
    Tarvik::SystemType* m_Type1 = nullptr;
    Tarvik::SystemType* m_Type2 = nullptr;
};

class DefaultExecutionOrder final : public Tarvik::Attribute
{
    TARVIK_CLASS(DefaultExecutionOrder, Tarvik::Attribute)

public:
    int32_t m_Order = 0;
};

class ZorvaException : public Tarvik::Exception
{
    TARVIK_CLASS(ZorvaException, Tarvik::Exception)
};

// Test classes ("BridgeTests.dll").
class Walker : public ZComponent
{
    TARVIK_CLASS(Walker, ZComponent)

public:
    int32_t Steps(int32_t a) { return a * 2; }
    void Fail() { Tarvik::Throw<Tarvik::InvalidOperationException>("walker failed"); }
    static int32_t Sum(int32_t a, int32_t b) { return a + b; }
    static void RaiseForNull();
};

struct Point
{
    TARVIK_STRUCT(Point)
    int32_t x;
    int32_t y;
    int32_t LengthSquared() const { return x * x + y * y; }
};
} // namespace TestCore

// Creates the test scripting manager with the test image under the core module's names.
class ScriptingBridgeTest : public EngineTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    ScriptingManager* m_Manager = nullptr;
    LogCapture* m_Log = nullptr;
};
