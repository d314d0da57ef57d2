#include "Runtime/Scripting/Tests/TestCoreModule.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/Registration.h"

namespace TestCore
{
using Tarvik::ArgumentException;
using Tarvik::Cast;
using Tarvik::Exception;
using Tarvik::InvalidOperationException;
using Tarvik::String;
using Tarvik::Throw;

State& GetState()
{
    static State state;
    return state;
}

// Script-side classes holding only static methods.
struct StackTraceUtility
{
    TARVIK_STRUCT(StackTraceUtility)
    static String* PostprocessStacktrace(String* text, bool flag)
    {
        ++GetState().postprocessCalls;
        GetState().postprocessFlag = flag;
        return String::Concat(String::New("processed:"), text);
    }
    static String* ExtractStackTrace()
    {
        ++GetState().stackTraceCalls;
        if (GetState().stackTraceThrows)
            Throw<InvalidOperationException>("no stack");
        return String::New(GetState().scriptStackTrace.c_str());
    }
    static void ExtractStringFromExceptionInternal(Tarvik::Object* exception, String*& message, String*& stackTrace)
    {
        if (GetState().extractionThrows)
            Throw<ArgumentException>("no text");
        message = Cast<Exception>(exception)->GetMessage();
        stackTrace = String::New("at Walker.Fail()");
    }
};

class ReflectionSystem final : public Tarvik::Object
{
    TARVIK_CLASS(ReflectionSystem, Tarvik::Object)
};

struct BuiltinRuntimeReflectionSystem
{
    TARVIK_STRUCT(BuiltinRuntimeReflectionSystem)
    static ReflectionSystem* New() { return Tarvik::New<ReflectionSystem>(); }
};

class ScriptableRuntimeReflectionSystemSettings final : public Tarvik::Object
{
    TARVIK_CLASS(ScriptableRuntimeReflectionSystemSettings, Tarvik::Object)

public:
    static Tarvik::Object* s_system;
    static void SetSystem(Tarvik::Object* system) { s_system = system; }
    static Tarvik::Object* GetInstance() { return s_system; }
};
Tarvik::Object* ScriptableRuntimeReflectionSystemSettings::s_system = nullptr;

class ScriptableRuntimeReflectionSystemWrapper final : public Tarvik::Object
{
    TARVIK_CLASS(ScriptableRuntimeReflectionSystemWrapper, Tarvik::Object)

public:
    void Tick(bool& result)
    {
        GetState().tickInput = result;
        result = true;
    }
};

struct SupportedRenderingFeatures
{
    TARVIK_STRUCT(SupportedRenderingFeatures)
    static void IsLightmapBakeTypeSupportedByRef(int32_t bakeType, void* answer)
    {
        GetState().bakeType = bakeType;
        *static_cast<uint8_t*>(answer) = bakeType == 4 ? 1 : 0;
    }
};

struct SendMouseEvents
{
    TARVIK_STRUCT(SendMouseEvents)
    static void SetMouseMoved() {}
};

struct ZorvaSynchronizationContext
{
    TARVIK_STRUCT(ZorvaSynchronizationContext)
    static void ExecuteTasks() {}
    static void InitializeSynchronizationContext() {}
};

void Walker::RaiseForNull()
{
    RaiseIfNull(nullptr);
}
} // namespace TestCore

using namespace TestCore;

TARVIK_REGISTER(StackTraceUtility, kCoreModule, "ZorvaEngine", "StackTraceUtility")
{
    r.Method("PostprocessStacktrace", &StackTraceUtility::PostprocessStacktrace);
    r.Method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace);
    r.Method("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal);
}
TARVIK_REGISTER(ReflectionSystem, kTestImage, "Tests", "ReflectionSystem") {}
TARVIK_REGISTER(BuiltinRuntimeReflectionSystem, kCoreModule, "ZorvaEngine.Experimental.Rendering",
                "BuiltinRuntimeReflectionSystem")
{
    r.Method("Internal_BuiltinRuntimeReflectionSystem_New", &BuiltinRuntimeReflectionSystem::New);
}
TARVIK_REGISTER(ScriptableRuntimeReflectionSystemSettings, kCoreModule, "ZorvaEngine.Experimental.Rendering",
                "ScriptableRuntimeReflectionSystemSettings")
{
    r.StaticField("s_system", &ScriptableRuntimeReflectionSystemSettings::s_system);
    r.Method("set_Internal_ScriptableRuntimeReflectionSystemSettings_system",
             &ScriptableRuntimeReflectionSystemSettings::SetSystem);
    r.Method("get_Internal_ScriptableRuntimeReflectionSystemSettings_instance",
             &ScriptableRuntimeReflectionSystemSettings::GetInstance);
}
TARVIK_REGISTER(ScriptableRuntimeReflectionSystemWrapper, kCoreModule, "ZorvaEngine.Experimental.Rendering",
                "ScriptableRuntimeReflectionSystemWrapper")
{
    r.Method("Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes",
             &ScriptableRuntimeReflectionSystemWrapper::Tick);
}
TARVIK_REGISTER(SupportedRenderingFeatures, kCoreModule, "ZorvaEngine.Rendering", "SupportedRenderingFeatures")
{
    r.Method("IsLightmapBakeTypeSupportedByRef", &SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef);
}
TARVIK_REGISTER(SendMouseEvents, kCoreModule, "ZorvaEngine", "SendMouseEvents")
{
    r.Method("SetMouseMoved", &SendMouseEvents::SetMouseMoved);
}
TARVIK_REGISTER(ZorvaSynchronizationContext, kCoreModule, "ZorvaEngine", "ZorvaSynchronizationContext")
{
    r.Method("ExecuteTasks", &ZorvaSynchronizationContext::ExecuteTasks);
    r.Method("InitializeSynchronizationContext", &ZorvaSynchronizationContext::InitializeSynchronizationContext);
}
TARVIK_REGISTER(Walker, kTestImage, "Tests", "Walker")
{
    r.Method("Steps", &Walker::Steps);
    r.Method("Fail", &Walker::Fail);
    r.Method("Sum", &Walker::Sum);
    r.Method("RaiseForNull", &Walker::RaiseForNull);
}
TARVIK_REGISTER(Point, kTestImage, "Tests", "Point")
{
    r.Field("x", &Point::x);
    r.Field("y", &Point::y);
    r.Method("LengthSquared", &Point::LengthSquared);
}

// ---- Fixture ----

void ScriptingBridgeTest::SetUpTestSuite()
{
    EngineTest::SetUpTestSuite();
    scriptingtest::StartScriptRuntime();
    if (GetScriptingDomain() == nullptr)
    {
        ScriptingDomainSettings settings;
        settings.name = "Bridge Tests Domain";
        ScriptingCreateRootDomain(settings);
    }
    // As scripting start does once its domain exists.
    ScriptingSetClassUserDataOffset(ScriptingGetClassUserDataOffset());
    // Script API members reach the engine through the internal calls.
    RegisterAllInternalCalls();
}

void ScriptingBridgeTest::SetUp()
{
    EngineTest::SetUp();
    GetState() = State();
    // Produced without its after-load step: the tests build the tables themselves.
    m_Manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(),
                                                          kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back("ZorvaEngine.dll");
    names.push_back(kCoreModule);
    names.push_back(kTestImage);
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    types.push_back(2);
    types.push_back(0);
    m_Manager->SetAssemblyList(names, types);
    m_Manager->OpenAssemblies();
    // Its one expected miss is the class table tests' business.
    m_Log = new LogCapture();
    CoreScriptingClasses::Get();
    m_Log->Clear();
}

void ScriptingBridgeTest::TearDown()
{
    delete m_Log;
    if (CoreScriptingClasses::IsBuilt())
        CoreScriptingClasses::Cleanup();
    if (m_Manager != nullptr)
        DeleteObjectAndUnregister(m_Manager);
    EngineTest::TearDown();
}
