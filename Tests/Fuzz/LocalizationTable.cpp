// Fuzzes the localisation table the way the game takes it: the input is the table file, read from disk as
// the player reads the shipped one, then every key of it is looked up plain and formatted with two
// arguments, and a missing key once. An empty corpus is seeded with the shipped table.

#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/ILogHandler.h"
#include "ScriptAPI/Core/Logger.h"
#include "Tests/Fuzz/FuzzCorpus.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace LocalizationFuzz
{
// Swallows the table's log lines: the fuzzer wants crashes, not text.
class QuietLogHandler final : public Tarvik::Object, public ZorvaEngine::ILogHandler
{
    TARVIK_CLASS(QuietLogHandler, Tarvik::Object)

public:
    void LogFormat(ZorvaEngine::LogType, ZorvaEngine::Object*, Tarvik::String*,
                   Tarvik::Array<Tarvik::Object*>*) override
    {
    }
    void LogException(Tarvik::Exception*, ZorvaEngine::Object*) override {}
};
} // namespace LocalizationFuzz

TARVIK_REGISTER(LocalizationFuzz::QuietLogHandler, "LocalizationFuzz.dll", "Fuzz", "QuietLogHandler")
{
    r.Implements<ZorvaEngine::ILogHandler>();
}

namespace
{
std::string s_Path;

void WriteSeeds(const std::string& folder)
{
    fuzzcorpus::WriteSeed(folder, "localization.txt", fuzzcorpus::SourceFile("content/player/localization.txt"));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    GetMemoryManager().EnsureMainThreadInitialized();
    Tarvik::InitializeRuntime();
    // The class constructor runs first, so it cannot put the engine's log handler back afterwards.
    ZorvaEngine::Debug::get_logger();
    ZorvaEngine::Debug::s_Logger = Tarvik::New<ZorvaEngine::Logger>(Tarvik::New<LocalizationFuzz::QuietLogHandler>());
    s_Path = "/tmp/zorva-fuzz-localization-" + std::to_string(getpid()) + ".txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(s_Path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    using Zorva::Kits::LocalizationTable;
    LocalizationTable* table = LocalizationTable::Load(s_Path);
    if (table == nullptr)
        __builtin_trap();
    auto* args = Tarvik::Array<Tarvik::Object*>::New(2);
    (*args)[0] = Tarvik::Box<int32_t>(3);
    (*args)[1] = Tarvik::String::New("two");
    // Every text of the table is formatted: any "{" in a translated text meets the composite formatter.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::size_t equals = text.find('=', start);
        if (equals < end)
        {
            Tarvik::String* key = Tarvik::String::New(std::string_view(text).substr(start, equals - start));
            table->Get(key);
            try
            {
                table->Format(key, args);
            }
            catch (const Tarvik::ThrownException&)
            {
                // A text that is not a valid composite format raises FormatException, as scripts see it.
            }
        }
        start = end + 1;
    }
    table->Get(Tarvik::String::New("fuzz.missing.key"));
    return 0;
}
