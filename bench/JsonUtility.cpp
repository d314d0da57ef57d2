// JsonUtility's two directions over 1,000 small script objects (an int, a float, a string and a vector each):
// ToJson writes each object's text, FromJson makes a new object from it. The baselines do the plain RapidJSON
// work on the same text: a parse of it, and a write of a parsed document back to text. The writes count the bytes
// of text they wrote; the reads the objects they read whole and the sum of the counts read from them.

#include "bench/BenchmarkMain.h"

#include "Modules/JSONSerialize/Public/JSONAllocator.h"
#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/ValueTypes.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"

#include "Tarvik/Array.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

namespace JsonBench
{
class Small : public Tarvik::Object
{
    TARVIK_CLASS(Small, Tarvik::Object)
public:
    int32_t count = 0;
    float scale = 0;
    Tarvik::String* name = nullptr;
    ZorvaEngine::Vector3 position{};
};
} // namespace JsonBench

TARVIK_REGISTER(JsonBench::Small, "BenchJsonScripts.dll", "Bench", "Small")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("count", &JsonBench::Small::count);
    r.Field("scale", &JsonBench::Small::scale);
    r.Field("name", &JsonBench::Small::name);
    r.Field("position", &JsonBench::Small::position);
}

namespace
{
constexpr int kObjects = 1000;

struct World
{
    World()
    {
        BringUpScriptFields("JSON Bench Domain", "BenchJsonScripts.dll");
        klass = reinterpret_cast<ScriptingClassPtr>(JsonBench::Small::StaticClass());
        objects = Tarvik::Array<JsonBench::Small*>::New(kObjects);
        handle = Tarvik::NewStrongHandle(objects);
        for (int i = 0; i < kObjects; ++i)
        {
            JsonBench::Small* small = Tarvik::New<JsonBench::Small>();
            small->count = i;
            small->scale = 0.5f * static_cast<float>(i);
            small->name = Tarvik::String::New(("item " + std::to_string(i)).c_str());
            small->position = ZorvaEngine::Vector3{1.0f, static_cast<float>(i), 3.0f};
            (*objects)[i] = small;
            texts.push_back(JSONUtility::ObjectToJSON(Object(i), false).c_str());
        }
    }

    ScriptingObjectPtr Object(int i) const
    {
        return reinterpret_cast<ScriptingObjectPtr>(static_cast<Tarvik::Object*>((*objects)[i]));
    }

    ScriptingClassPtr klass = nullptr;
    Tarvik::Array<JsonBench::Small*>* objects = nullptr;
    Tarvik::GCHandle handle = Tarvik::kInvalidHandle;
    std::vector<std::string> texts;
};

World& Shared()
{
    static World world;
    return world;
}

// What a read made: the objects that came back whole (all four fields), and the sum of their counts.
struct ReadCounts
{
    int64_t objects = 0;
    int64_t countSum = 0;

    void Add(int32_t count, bool whole)
    {
        objects += whole ? 1 : 0;
        countSum += count;
    }
    void Report(benchmark::State& state) const
    {
        state.counters["objects"] = double(objects);
        state.counters["count sum"] = double(countSum);
    }
};

void ToJson(benchmark::State& state)
{
    World& world = Shared();
    int64_t bytes = 0;
    for (auto _ : state)
        for (int i = 0; i < kObjects; ++i)
            bytes += int64_t(JSONUtility::ObjectToJSON(world.Object(i), false).size());
    state.counters["text bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void RapidJsonWrite(benchmark::State& state)
{
    World& world = Shared();
    std::vector<rapidjson::Document> documents(kObjects);
    for (int i = 0; i < kObjects; ++i)
        documents[i].Parse(world.texts[i].c_str());
    int64_t bytes = 0;
    for (auto _ : state)
        for (int i = 0; i < kObjects; ++i)
        {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            documents[i].Accept(writer);
            bytes += int64_t(buffer.GetSize());
        }
    state.counters["text bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void FromJson(benchmark::State& state)
{
    World& world = Shared();
    ReadCounts counts;
    for (auto _ : state)
    {
        for (int i = 0; i < kObjects; ++i)
        {
            ScriptingExceptionPtr error = nullptr;
            auto* small = reinterpret_cast<JsonBench::Small*>(
                JSONUtility::JSONToObject(world.texts[i].c_str(), nullptr, world.klass, error));
            if (small != nullptr)
                counts.Add(small->count, error == nullptr && small->name != nullptr);
        }
        TriggerEndOfFrameCallbacks();
    }
    counts.Report(state);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void RapidJsonParse(benchmark::State& state)
{
    World& world = Shared();
    ReadCounts counts;
    for (auto _ : state)
        for (int i = 0; i < kObjects; ++i)
        {
            rapidjson::Document document;
            document.Parse(world.texts[i].c_str());
            if (document.HasParseError() || !document.IsObject())
                continue;
            // The count is the first member: its look-up is one name compared.
            const auto count = document.FindMember("count");
            const bool whole = document.MemberCount() == 4 && count != document.MemberEnd() && count->value.IsInt();
            counts.Add(whole ? count->value.GetInt() : 0, whole);
        }
    counts.Report(state);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
} // namespace

BENCHMARK(ToJson);
BENCHMARK(RapidJsonWrite);
BENCHMARK(FromJson);
BENCHMARK(RapidJsonParse);

ZORVA_BENCHMARK_MAIN(.pairs = {{"RapidJsonWrite", "ToJson", {"text bytes/iteration"}},
                               {"RapidJsonParse", "FromJson", {"objects/iteration", "count sum/iteration"}}});
