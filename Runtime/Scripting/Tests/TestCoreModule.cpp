/*
 * Supplies the script classes the bridge tests call into, and the fixture that brings the
 * scripting side up around each test. Registration binds each class to an image, namespace and
 * name, so a lookup by those strings lands on the functions here. The stack-trace functions read
 * and update the one shared State, which a test sets before a call and inspects after it. Suite
 * set-up has to provide a domain before the class data offset and internal calls; per-test set-up
 * then resets State, opens the assemblies and builds the core class table last.
 */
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
    // Built on the first call and returned by reference, so tests and script functions work on the
    // same object and SetUp can reset it by assignment.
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
        // Counted before the throw, so a test sees the attempt even when stackTraceThrows is set.
        ++GetState().stackTraceCalls;
        if (GetState().stackTraceThrows)
            Throw<InvalidOperationException>("no stack");
        return String::New(GetState().scriptStackTrace.c_str());
    }
    static void ExtractStringFromExceptionInternal(Tarvik::Object* exception, String*& message, String*& stackTrace)
    {
        // Throwing here leaves both reference parameters as the caller passed them, since they are
        // written only further down.
        if (GetState().extractionThrows)
            Throw<ArgumentException>("no text");
        message = Cast<Exception>(exception)->GetMessage();
        stackTrace = String::New("at Walker.Fail()");
    }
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
    r.Method("NullCount", &Walker::NullCount);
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
    // Suites of derived fixtures run this again in the same process, so a domain left by an
    // earlier suite is kept instead of creating a second root.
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
    // The kinds pair with the names by index: 0 for "ZorvaEngine.dll", 2 for the core module, 0
    // for the test image. Adding a name needs a kind at the same place.
    types.push_back(0);
    types.push_back(2);
    types.push_back(0);
    m_Manager->SetAssemblyList(names, types);
    m_Manager->OpenAssemblies();
    m_Log = new LogCapture();
    CoreScriptingClasses::Get();
}

void ScriptingBridgeTest::TearDown()
{
    delete m_Log;
    // The table goes before the manager whose assemblies it was built from; the next SetUp builds
    // it again.
    if (CoreScriptingClasses::IsBuilt())
        CoreScriptingClasses::Cleanup();
    if (m_Manager != nullptr)
        DeleteObjectAndUnregister(m_Manager);
    EngineTest::TearDown();
}
