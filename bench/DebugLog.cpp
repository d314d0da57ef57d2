// Debug.Log from a script call chain, each in one run:
//   - with the script stack trace the log core attaches (stack walk, frame formatting, post-processing);
//   - with LogOption NoStacktrace through the default handler's internal call (the entry without a trace);
//   - filtered out by the logger (the floor: the filter test alone).
// The console prints nothing, so the printing of each entry is not what is measured: its callback counts the
// entries that reach it, and those whose text carries the script frames of the call chain.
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
#include <cstring>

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
struct EntryCounts
{
    int64_t entries = 0;
    int64_t traced = 0;
};
EntryCounts s_Counts;

bool CountEntry(::LogType, const char* format, va_list args)
{
    ++s_Counts.entries;
    // The detailed form ("%s %s(Filename: ...") has the message and its trace as its first argument.
    if (std::strncmp(format, "%s %s(", 6) == 0)
    {
        va_list copy;
        va_copy(copy, args);
        const char* text = va_arg(copy, const char*);
        va_end(copy);
        s_Counts.traced += text != nullptr && std::strstr(text, "Bench.Chatter:Relay") != nullptr ? 1 : 0;
    }
    return false;
}

// The calls a run made, and the entries of them that reached the console.
void ReportEntries(benchmark::State& state, const EntryCounts& before, const char* entries, const char* traced)
{
    state.counters["calls"] = double(state.iterations());
    state.counters[entries] = double(s_Counts.entries - before.entries);
    if (traced != nullptr)
        state.counters[traced] = double(s_Counts.traced - before.traced);
    state.SetItemsProcessed(state.iterations());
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
        SetConsoleLogCallback(&CountEntry);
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
    const EntryCounts before = s_Counts;
    for (auto _ : state)
        Bench::Chatter::Say(Opaque(world.text));
    ReportEntries(state, before, "entries", "traced entries");
}
BENCHMARK(DebugLogWithScriptStackTrace);

void DebugLogWithoutStackTrace(benchmark::State& state)
{
    World& world = GetWorld();
    FreshLogger(ZorvaEngine::LogType::Log);
    const EntryCounts before = s_Counts;
    for (auto _ : state)
        Bench::Chatter::SayBare(Opaque(world.text));
    ReportEntries(state, before, "entries", "traced bare entries");
}
BENCHMARK(DebugLogWithoutStackTrace);

void DebugLogFilteredOut(benchmark::State& state)
{
    World& world = GetWorld();
    FreshLogger(ZorvaEngine::LogType::Warning);
    const EntryCounts before = s_Counts;
    for (auto _ : state)
        Bench::Chatter::Say(Opaque(world.text));
    ReportEntries(state, before, "entries let through", nullptr);
}
BENCHMARK(DebugLogFilteredOut);
} // namespace

// Every call logs one entry, with the trace only where one is asked for; the filter lets none through.
ZORVA_BENCHMARK_MAIN(.work = {"entries"}, .equal = {{"entries", "calls"}, {"traced entries", "calls"}},
                     .zero = {"traced bare entries", "entries let through"});
