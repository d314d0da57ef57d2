/*
 * Builds a fresh script environment around every kits test and takes it down again. The suite
 * set-up starts the script domain; each test's set-up then creates a script manager, opens the
 * assemblies, rebuilds the class maps and swaps in a logger that keeps lines as text. Those lines
 * live in one process-wide list that tests read and the set-up empties. Tear-down runs the other
 * way: kits state goes first, while the script classes still exist, then the logger, the class
 * table, the manager and finally the engine fixture.
 */
#include "Platform/Kits/Tests/KitsTestFixture.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Sdk/SdkCallLog.h"
#include "Platform/Kits/Sdk/SocialSdkKit.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ILogHandler.h"
#include "ScriptAPI/Core/Logger.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/Format.h"
#include "Tarvik/Registration.h"

#include <mutex>

namespace kitstest
{
std::vector<std::string>& LoggedLines()
{
    static std::vector<std::string> s_Lines;
    return s_Lines;
}

// Kits log from their own threads as well (the ad SDK's callbacks): the lines are appended under a lock.
std::mutex& LoggedLinesLock()
{
    static std::mutex s_Lock;
    return s_Lock;
}

// Keeps each script log line as its formatted text.
class RecordingLogHandler final : public Tarvik::Object, public ZorvaEngine::ILogHandler
{
    TARVIK_CLASS(RecordingLogHandler, Tarvik::Object)

public:
    void LogFormat(ZorvaEngine::LogType, ZorvaEngine::Object*, Tarvik::String* format,
                   Tarvik::Array<Tarvik::Object*>* args) override
    {
        // Formatted before the lock is taken, so other threads wait just for the append, and code
        // run by the formatting cannot meet a mutex this thread already holds.
        std::string line = Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), format, args)->ToUtf8();
        std::lock_guard<std::mutex> hold(LoggedLinesLock());
        LoggedLines().push_back(std::move(line));
    }
    void LogException(Tarvik::Exception* exception, ZorvaEngine::Object*) override
    {
        std::string line = "exception: " + exception->ToString()->ToUtf8();
        std::lock_guard<std::mutex> hold(LoggedLinesLock());
        LoggedLines().push_back(std::move(line));
    }
};

std::vector<std::string>& KitsTest::Logged()
{
    return LoggedLines();
}

void KitsTest::SetUpTestSuite()
{
    EngineTest::SetUpTestSuite();
    scriptingtest::StartScriptDomain("Kits Tests Domain");
    // Runs for every suite built on this fixture, but the internal calls are registered once per
    // process, hence the static flag.
    static bool s_Registered = false;
    if (!s_Registered)
        RegisterAllInternalCalls();
    s_Registered = true;
}

void KitsTest::SetUp()
{
    EngineTest::SetUp();
    m_Manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(), kInstanceIDNone,
                                                          kMemBaseObject, kCreateObjectDefault));
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    for (const char* name : {"ZorvaEngine.dll", ZorvaEngine::kCoreModuleImage, Zorva::Kits::kImage, kTestImage})
    {
        names.push_back(name);
        // Compares addresses, not text, which works because the list holds this same pointer.
        // Names and types are parallel arrays, so every name needs its type pushed with it.
        types.push_back(name == ZorvaEngine::kCoreModuleImage ? 2 : 0);
    }
    if (const char* extra = ExtraImage())
    {
        names.push_back(extra);
        types.push_back(0);
    }
    if (const char* module = ExtraModuleImage())
    {
        names.push_back(module);
        types.push_back(2);
    }
    m_Manager->SetAssemblyList(names, types);
    m_Manager->OpenAssemblies();
    SetManagerInSlot(ManagerContext::kMonoManager, m_Manager);
    {
        // The core table names the classes a full core module has and this one lacks; not the kits' business.
        LogCapture quiet;
        CoreScriptingClasses::Get();
        m_Manager->RebuildEngineClassMaps();
    }
    ZorvaEngine::Debug::get_logger();
    ZorvaEngine::Debug::s_Logger = Tarvik::New<ZorvaEngine::Logger>(Tarvik::New<RecordingLogHandler>());
    // Emptied last, so that nothing logged during set-up counts as the test's own output.
    Logged().clear();
}

void KitsTest::TearDown()
{
    // Get makes a context when there is none, so without this check tear-down would create one
    // merely to destroy it.
    if (Zorva::Kits::ProjectContext::HasInstance())
        ZorvaEngine::Object::DestroyImmediate(Zorva::Kits::ProjectContext::Get()->get_GameObject());
    Zorva::Kits::ProjectContext::Shutdown();
    Zorva::Kits::TweenKit::Clear();
    Zorva::Kits::SdkCallLog::Clear();
    Zorva::Kits::SocialSdkKit::Reset();
    Zorva::Kits::LocalizationTable::set_Current(nullptr);
    ZorvaEngine::Debug::s_Logger = nullptr;
    if (CoreScriptingClasses::IsBuilt())
        CoreScriptingClasses::Cleanup();
    // Taken out of the manager context before deletion, so no slot is left pointing at a deleted
    // manager.
    RemoveFromManagerContext(m_Manager);
    DeleteObjectAndUnregister(m_Manager);
    EngineTest::TearDown();
}

void KitsTest::RunBehaviourUpdate()
{
    GetBehaviourManager().Update();
}
} // namespace kitstest

TARVIK_REGISTER(kitstest::RecordingLogHandler, kitstest::kTestImage, "KitsTests", "RecordingLogHandler")
{
    r.Implements<ZorvaEngine::ILogHandler>();
}
