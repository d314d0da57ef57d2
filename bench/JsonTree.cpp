// The game's own JSON tree against RapidJSON on the same text: a level document of about 1 MB in the game's
// shape (levels with a grid of cells, each with an element and its overlays, goals and spawn weights). The tree
// parses the text as a script string with no depth limit and writes it compactly; the baselines parse the same
// text (as UTF-8) into a RapidJSON document and write a parsed document back to a string buffer.

#include "bench/BenchmarkMain.h"

#include "game/util/json/JsonNode.h"

#include "Tarvik/GC.h"
#include "Tarvik/String.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <random>
#include <string>

namespace
{
// Compact JSON of at least `bytes` bytes, the same on every run.
std::string LevelDocument(std::size_t bytes)
{
    std::mt19937 random(29107);
    std::string out = "{\"version\":3,\"levels\":[";
    for (int level = 0; out.size() < bytes; ++level)
    {
        if (level > 0)
            out += ',';
        out += "{\"id\":" + std::to_string(1001 + level) + ",\"name\":\"Level " + std::to_string(level + 1) +
               "\",\"moves\":" + std::to_string(20 + random() % 15) + ",\"grid\":[";
        for (int row = 0; row < 9; ++row)
        {
            out += row > 0 ? ",[" : "[";
            for (int column = 0; column < 9; ++column)
            {
                if (column > 0)
                    out += ',';
                out += "{\"kind\":" + std::to_string(random() % 3) + ",\"pid\":\"c" + std::to_string(row) +
                       std::to_string(column) + "\",\"element\":{\"unit\":" + std::to_string(random() % 6) +
                       ",\"color\":" + std::to_string(random() % 5) + ",\"tier\":1,\"overlays\":[";
                if (random() % 3 == 0)
                    out += "{\"number\":" + std::to_string(random() % 4) + ",\"health\":2}";
                out += "]}}";
            }
            out += ']';
        }
        out += "],\"goals\":[{\"kind\":4,\"amount\":" + std::to_string(10 + random() % 40) +
               "},{\"kind\":7,\"amount\":3}],\"spawn\":{\"weights\":[0.25,0.5,0.125,0.0625],\"locked\":false}}";
    }
    out += "]}";
    return out;
}

const std::string& Document()
{
    static const std::string text = LevelDocument(1 << 20);
    return text;
}

Tarvik::String* DocumentString()
{
    Tarvik::InitializeRuntime();
    static Tarvik::String* const text = Tarvik::String::New(Document()); // static data: seen by the collector
    return text;
}

void BM_JsonTreeParse(benchmark::State& state)
{
    Tarvik::String* text = DocumentString();
    for (auto _ : state)
        Keep(Game::JsonNode::Create(text, -2, false, false));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
    state.SetItemsProcessed(state.iterations());
}

void BM_RapidJsonParse(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        Keep(document.HasParseError());
        Keep(document.MemberCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(state.iterations());
}

void BM_JsonTreeWrite(benchmark::State& state)
{
    Game::JsonNode* tree = Game::JsonNode::Create(DocumentString(), -2, false, false);
    std::size_t length = 0;
    for (auto _ : state)
    {
        Tarvik::String* text = tree->ToJson(false);
        length = static_cast<std::size_t>(text->Length());
        Keep(text);
    }
    if (length != Document().size())
        state.SkipWithError("the tree's text differs in length from the document");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
    state.SetItemsProcessed(state.iterations());
}

void BM_RapidJsonWrite(benchmark::State& state)
{
    rapidjson::Document document;
    document.Parse(Document().data(), Document().size());
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        Keep(buffer.GetSize());
        Keep(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonTreeParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonTreeWrite)->Unit(benchmark::kMillisecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_RapidJsonParse", "BM_JsonTreeParse"}, {"BM_RapidJsonWrite", "BM_JsonTreeWrite"}},
                     .same = {"items"})
