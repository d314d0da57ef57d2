// JsonUtility's two directions over 1,000 small script objects (an int, a float, a string and a vector each):
// ToJson writes each object's text, FromJson makes a new object from it. The baselines do the plain RapidJSON
// work on the same text: a parse of it, and a write of a parsed document back to text.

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

void ToJson(benchmark::State& state)
{
    World& world = Shared();
    for (auto _ : state)
        for (int i = 0; i < kObjects; ++i)
            Keep(JSONUtility::ObjectToJSON(world.Object(i), false).size());
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void RapidJsonWrite(benchmark::State& state)
{
    World& world = Shared();
    std::vector<rapidjson::Document> documents(kObjects);
    for (int i = 0; i < kObjects; ++i)
        documents[i].Parse(world.texts[i].c_str());
    for (auto _ : state)
        for (int i = 0; i < kObjects; ++i)
        {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            documents[i].Accept(writer);
            Keep(buffer.GetSize());
        }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void FromJson(benchmark::State& state)
{
    World& world = Shared();
    for (auto _ : state)
    {
        for (int i = 0; i < kObjects; ++i)
        {
            ScriptingExceptionPtr error = nullptr;
            Keep(JSONUtility::JSONToObject(world.texts[i].c_str(), nullptr, world.klass, error));
        }
        TriggerEndOfFrameCallbacks();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void RapidJsonParse(benchmark::State& state)
{
    World& world = Shared();
    for (auto _ : state)
        for (int i = 0; i < kObjects; ++i)
        {
            rapidjson::Document document;
            document.Parse(world.texts[i].c_str());
            Keep(document.MemberCount());
        }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
} // namespace

BENCHMARK(ToJson);
BENCHMARK(RapidJsonWrite);
BENCHMARK(FromJson);
BENCHMARK(RapidJsonParse);

ZORVA_BENCHMARK_MAIN();
