// Fuzzes the game's own JSON tree the way a script hands it a text it read: the bytes as a UTF-8 string,
// parsed without a depth limit, written pretty, and the written text parsed again. A parse may end only with
// its two errors (an out-of-range number, a text nested too deeply); anything else, or a crash, is a fault.

#include "Tests/Fuzz/FuzzCorpus.h"
#include "game/util/json/JsonNode.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/String.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
// True when the parse raised one of the errors it may end with.
bool ParseAllowed(Tarvik::String* text, Game::JsonNode*& tree)
{
    try
    {
        tree = Game::JsonNode::Create(text, -2, false, false);
        return true;
    }
    catch (const Tarvik::ThrownException& e)
    {
        if (e.As<Tarvik::OverflowException>() == nullptr &&
            e.As<Tarvik::InsufficientExecutionStackException>() == nullptr)
        {
            std::fprintf(stderr, "%s\n", e.Get()->ToString()->ToUtf8().c_str());
            __builtin_trap();
        }
        return false;
    }
}

// Every JSON file of the sample content: levels, features, settings, the package manifest, skeletons.
void WriteSeeds(const std::string& folder)
{
    for (const std::string& file : fuzzcorpus::SourceFiles("content", ".json"))
        fuzzcorpus::WriteSeed(folder, fuzzcorpus::SeedName(file), fuzzcorpus::SourceFile(file));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    Tarvik::InitializeRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Tarvik::String* text = Tarvik::String::NewLen(reinterpret_cast<const char*>(data), size);
    Game::JsonNode* tree = nullptr;
    if (!ParseAllowed(text, tree))
        return 0;
    Tarvik::String* pretty = tree->ToJson(true);
    Game::JsonNode* again = nullptr;
    ParseAllowed(pretty, again);
    if (again != nullptr)
        again->ToJson(false);
    return 0;
}
