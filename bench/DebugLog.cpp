// Debug.Log from a script call chain, each in one run:
//   - with the script stack trace the log core attaches (stack walk, frame formatting, post-processing);
//   - with LogOption NoStacktrace through the default handler's internal call (the entry without a trace);
//   - filtered out by the logger (the floor: the filter test alone).
// The console is silenced, so the printing of each entry is not what is measured.
#include "bench/BenchmarkMain.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/Logger.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <cstdarg>

namespace Bench
{
class Chatter final : public Tarvik::Object
{
    TARVIK_CLASS(Chatter, Tarvik::Object)

public:
    static void Say(Tarvik::String* text) { Relay(text, 2); }
    static void Relay(Tarvik::String* text, int32_t hops)
    {
        if (hops > 0)
            return Relay(text, hops - 1);
        ZorvaEngine::Debug::Log(text);
    }
    static void SayBare(Tarvik::String* text)
    {
        ZorvaEngine::DebugLogHandler::Internal_Log(ZorvaEngine::LogType::Log, ZorvaEngine::LogOption::NoStacktrace,
                                                   text, nullptr);
    }
};
} // namespace Bench

TARVIK_REGISTER(Bench::Chatter, "BenchLogging.dll", "Bench", "Chatter")
{
    r.Method("Say", &Bench::Chatter::Say);
    r.Method("Relay", &Bench::Chatter::Relay);
    r.Method("SayBare", &Bench::Chatter::SayBare);
}

namespace
{
bool Silence(::LogType, const char*, va_list)
{
    return false;
}

struct World
{
    World()
    {
        BringUpObjectModel([] {});
        Tarvik::InitializeRuntime();
        ScriptingDomainSettings settings;
        settings.name = "Bench Domain";
        ScriptingCreateRootDomain(settings);
        auto* manager = static_cast<MonoManager*>(Object::Produce(
            TypeOf<MonoManager>(), TypeOf<MonoManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> types(kMemTempAlloc);
        for (const char* name : {"ZorvaEngine.dll", "ZorvaEngine.CoreModule.dll", "BenchLogging.dll"})
        {
            names.push_back(core::string(name));
            types.push_back(names.size() == 2 ? 2 : 0);
        }
        manager->SetAssemblyList(names, types);
        manager->OpenAssemblies();
        SetManagerInSlot(ManagerContext::kMonoManager, manager);
        CoreScriptingClasses::Get();
        RegisterAllInternalCalls();
        SetConsoleLogCallback(&Silence);
        SetStackTraceLogTypeForAll(kStackTraceLogScriptOnly);
        SetScriptStackTraceCallback(&ExtractLogStackTrace);
        text = Tarvik::String::New("a line from a script");
    }
    Tarvik::String* text = nullptr;
};

World& GetWorld()
{
    static World world;
    return world;
}

ZorvaEngine::ILogger* FreshLogger(ZorvaEngine::LogType filter)
{
    ZorvaEngine::Debug::get_logger();
    auto* logger = Tarvik::New<ZorvaEngine::Logger>(Tarvik::New<ZorvaEngine::DebugLogHandler>());
    logger->set_filterLogType(filter);
    ZorvaEngine::Debug::s_Logger = logger;
    return logger;
}

void DebugLogWithScriptStackTrace(benchmark::State& state)
{
    World& world = GetWorld();
    FreshLogger(ZorvaEngine::LogType::Log);
    for (auto _ : state)
        Bench::Chatter::Say(Opaque(world.text));
}
BENCHMARK(DebugLogWithScriptStackTrace);

void DebugLogWithoutStackTrace(benchmark::State& state)
{
    World& world = GetWorld();
    FreshLogger(ZorvaEngine::LogType::Log);
    for (auto _ : state)
        Bench::Chatter::SayBare(Opaque(world.text));
}
BENCHMARK(DebugLogWithoutStackTrace);

void DebugLogFilteredOut(benchmark::State& state)
{
    World& world = GetWorld();
    FreshLogger(ZorvaEngine::LogType::Warning);
    for (auto _ : state)
        Bench::Chatter::Say(Opaque(world.text));
}
BENCHMARK(DebugLogFilteredOut);
} // namespace

ZORVA_BENCHMARK_MAIN();
