// A URL-encoded form body of 1,000 fields (WebForm.data: each name and value percent-encoded, joined by "&" and
// "=") against a plain copy of the same body's bytes into a new script array. The fields mix letters, spaces and
// bytes the form escapes, as a game's posted scores and names do. One run each, CPU time on one thread.

#include "ScriptAPI/ZorvaWebRequest/WebForm.h"
#include "ScriptAPI/ZorvaWebRequest/ZorvaWebRequest.h"
#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"

#include "Tarvik/Encoding.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int kFields = 1000;

ZorvaEngine::WebForm* Form()
{
    static ZorvaEngine::WebForm* form = []
    {
        BringUpCoreScriptDomain({ZorvaEngine::Networking::kWebRequestModuleImage});
        auto* made = Tarvik::New<ZorvaEngine::WebForm>();
        for (int i = 0; i < kFields; ++i)
            made->AddTextField(Tarvik::String::New("player_" + std::to_string(i)),
                               Tarvik::String::New("Ann Lee & co. #" + std::to_string(i * 37) + " caf\xC3\xA9"));
        return made;
    }();
    return form;
}

void FormData(benchmark::State& state)
{
    ZorvaEngine::WebForm* form = Form();
    int64_t bytes = 0;
    for (auto _ : state)
    {
        Tarvik::Array<uint8_t>* body = Opaque(form)->get_data();
        Keep(body);
        bytes = body->Length();
    }
    state.counters["fields"] = kFields;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kFields);
}

void PlainCopyOfTheBody(benchmark::State& state)
{
    Tarvik::Array<uint8_t>* source = Form()->get_data();
    int64_t bytes = 0;
    for (auto _ : state)
    {
        Tarvik::Array<uint8_t>* copy = Tarvik::Array<uint8_t>::New(Opaque(source)->Length());
        memcpy(copy->Data(), source->Data(), static_cast<size_t>(source->Length()));
        Keep(copy);
        bytes = copy->Length();
    }
    state.counters["fields"] = kFields;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kFields);
}
} // namespace

BENCHMARK(PlainCopyOfTheBody)->Unit(benchmark::kMicrosecond);
BENCHMARK(FormData)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainCopyOfTheBody", "FormData"}}, .same = {"bytes", "fields", "items"});
