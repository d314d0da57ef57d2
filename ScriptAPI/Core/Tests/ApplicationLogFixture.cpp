/*
 * Gives each logging test a running script domain, a manager with opened assemblies, a log capture
 * and a fresh default logger. The domain is started per suite and the rest is built per test.
 * Because callbacks, stack-trace options and the logger are shared by the process, SetUp saves or
 * replaces them and TearDown restores or clears them.
 */
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Application/ApplicationBindings.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/Logger.h"
#include "ScriptAPI/Core/StackTraceUtility.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

namespace scriptlogging
{
void ScriptLoggingTest::SetUpTestSuite()
{
    EngineTest::SetUpTestSuite();
    scriptingtest::StartScriptDomain("Script Logging Tests Domain");
    // Suite set-up runs once for each suite built on this fixture, while the static flag limits
    // the registration to once per process.
    static bool registered = false;
    if (!registered)
        RegisterAllInternalCalls();
    registered = true;
}

void ScriptLoggingTest::SetUp()
{
    EngineTest::SetUp();
    m_Manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(),
                                                          kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // The two lists run in parallel: the type at an index belongs to the name at that index.
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back("ZorvaEngine.dll");
    names.push_back(ZorvaEngine::kCoreModuleImage);
    names.push_back(kTestImage);
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    types.push_back(2);
    types.push_back(0);
    m_Manager->SetAssemblyList(names, types);
    m_Manager->OpenAssemblies();
    SetManagerInSlot(ManagerContext::kMonoManager, m_Manager);
    m_Log = new LogCapture();
    CoreScriptingClasses::Get();
    // Drops whatever was logged during set-up, so tests can count entries from zero.
    m_Log->Clear();

    for (int type = 0; type < kLogTypeCount; ++type)
        m_SavedOptions[type] = GetStackTraceLogType(static_cast<::LogType>(type));
    SetStackTraceLogTypeForAll(kStackTraceLogScriptOnly);
    SetScriptStackTraceCallback(&ExtractLogStackTrace);

    ZorvaEngine::Debug::get_logger();
    // A new logger for each test discards the filter or handler an earlier one set.
    ZorvaEngine::Debug::s_Logger = Tarvik::New<ZorvaEngine::Logger>(Tarvik::New<ZorvaEngine::DebugLogHandler>());
    ZorvaEngine::StackTraceUtility::projectFolder = nullptr;
}

void ScriptLoggingTest::TearDown()
{
    Application_CUSTOM_SetLogCallbackDefined(false);
    ZorvaEngine::Application::s_LogCallbackHandler = nullptr;
    ZorvaEngine::Application::s_LogCallbackHandlerThreaded = nullptr;
    SetScriptStackTraceCallback(nullptr);
    for (int type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogType(static_cast<::LogType>(type), m_SavedOptions[type]);
    delete m_Log;
    if (CoreScriptingClasses::IsBuilt())
        CoreScriptingClasses::Cleanup();
    // Emptied before the deletion, so the slot does not point to a dead manager.
    RemoveFromManagerContext(m_Manager);
    DeleteObjectAndUnregister(m_Manager);
    EngineTest::TearDown();
}

// The wrapper only stores the pointer. Passing null imitates a script object whose native side is
// gone.
ZorvaEngine::Object* ScriptLoggingTest::ScriptObjectFor(::Object* native)
{
    auto* object = Tarvik::New<ZorvaEngine::Object>();
    object->m_CachedPtr = native;
    return object;
}
} // namespace scriptlogging
