// A UI text element populates its generator on every rebuild: PopulateCached with unchanged text and settings
// (a comparison of the text and the settings) against PopulateNow of the same text (the native layout of
// "Zorva board" in a static font every time), in one run.
#include "bench/BenchmarkMain.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "ScriptAPI/TextRendering/TextGenerator.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/GC.h"

namespace
{
// Holds the engine state, the static font, and the one generator, text and settings that both
// benchmarks use.
struct World
{
    // The order matters: the object model and script runtime come up before the manager, the
    // assemblies are opened before the class maps are rebuilt, and script objects are created only
    // after the internal calls are registered.
    World()
    {
        BringUpObjectModel([] {});
        Tarvik::InitializeRuntime();
        ScriptingDomainSettings domain;
        domain.name = "Bench Domain";
        ScriptingCreateRootDomain(domain);
        auto* manager = static_cast<MonoManager*>(Object::Produce(
            TypeOf<MonoManager>(), TypeOf<MonoManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> types(kMemTempAlloc);
        for (const char* name : {"ZorvaEngine.dll", "ZorvaEngine.CoreModule.dll", "ZorvaEngine.TextRenderingModule.dll"})
        {
            // The type is pushed before the name, so names is still empty for the first assembly
            // alone: the types come out as 0, 2, 2. Swapping the two pushes would give 2 to all
            // three.
            types.push_back(names.empty() ? 0 : 2);
            names.push_back(core::string(name));
        }
        manager->SetAssemblyList(names, types);
        manager->OpenAssemblies();
        SetManagerInSlot(ManagerContext::kMonoManager, manager);
        manager->RebuildEngineClassMaps();
        CoreScriptingClasses::Get();
        RegisterAllInternalCalls();
        SetManagerInSlot(ManagerContext::kTimeManager, CreateObjectFromCode<TimeManager>());

        // A static font: an advance of 8 and a 6 x 10 quad per character.
        TextRendering::Font* native = CreateObjectFromCode<TextRendering::Font>(kDidLoadFromDisk);
        native->m_FontSize = 16;
        for (uint32_t code = 32; code < 127; ++code)
        {
            // Covers codes 32 to 126, which include every character of the benchmark text. The
            // rectangle's height is negative, so the quad runs from 0 to -10.
            TextRendering::CharacterInfo info;
            info.index = code;
            info.advance = 8;
            info.vert = Rectf(0, 0, 6, -10);
            native->GetImpl().m_CharacterRects.push_back(info);
        }
        // Runs once the size and all 95 rectangles are in place, with the same load mode the font
        // was created with.
        native->AwakeFromLoad(kDidLoadFromDisk);
        font = reinterpret_cast<ZorvaEngine::Font*>(GetOrCreateScriptingWrapper(native));
        generator = Tarvik::New<ZorvaEngine::TextGenerator>();
        text = Tarvik::String::New("Zorva board");
        // The strong handles keep the generator and the text alive between benchmarks, when only
        // this native struct refers to them.
        handles[0] = Tarvik::NewStrongHandle(generator);
        handles[1] = Tarvik::NewStrongHandle(text);
        settings = ZorvaEngine::TextLayoutSettings{};
        settings.font = font;
        settings.color = ZorvaEngine::Color(1, 1, 1, 1);
        settings.lineSpacing = 1;
        settings.richText = true;
        settings.scaleFactor = 1;
        // The text is 11 characters of 8 units, 88 in all, so it fits on one line of 400.
        settings.extents = ZorvaEngine::Vector2(400, 200);
        settings.pivot = ZorvaEngine::Vector2(0, 1);
    }

    ZorvaEngine::Font* font = nullptr;
    ZorvaEngine::TextGenerator* generator = nullptr;
    Tarvik::String* text = nullptr;
    Tarvik::GCHandle handles[2] = {};
    ZorvaEngine::TextLayoutSettings settings{};
};

// Built on the first call, which each benchmark makes before its timed loop, so bring-up happens
// once and is not measured. The generator keeps its state from one benchmark to the next.
World& Shared()
{
    static World world;
    return world;
}

void BM_PopulateNowEveryTime(benchmark::State& state)
{
    World& world = Shared();
    ZorvaEngine::TextGenerator* generator = Opaque(world.generator);
    for (auto _ : state)
        Keep(generator->PopulateNow(world.text, world.settings));
    state.SetItemsProcessed(int64_t(state.iterations()));
    // "Zorva board" has 11 characters and the generator reports one more. Any other count turns
    // the run into an error, so a layout that produced nothing cannot pass as a fast one.
    if (generator->get_characterCount() != 12)
        state.SkipWithError("the layout did not run");
}
BENCHMARK(BM_PopulateNowEveryTime);

void BM_PopulateCachedUnchanged(benchmark::State& state)
{
    World& world = Shared();
    ZorvaEngine::TextGenerator* generator = Opaque(world.generator);
    // Fills the generator with the same text and settings first, so even the first timed call
    // finds them unchanged, also when a filter runs this benchmark alone.
    generator->PopulateNow(world.text, world.settings);
    for (auto _ : state)
        Keep(generator->PopulateCached(Opaque(world.text), world.settings));
    // One item per call, as in the baseline, so the ratio compares calls.
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PopulateCachedUnchanged);
} // namespace

// The baseline comes first. The strings must match the registered function names: when the program
// runs whole, a side that never ran fails the checks.
ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PopulateNowEveryTime", "BM_PopulateCachedUnchanged"}}, .same = {"items"});
