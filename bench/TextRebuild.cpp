// One frame's pre-render rebuild of 200 canvas texts of 40 characters each after their text changed: the canvas
// update registry runs each text's rebuild (re-parse, character set-up, layout and vertex passes, upload into
// its mesh and canvas renderer). The baseline runs the same conversion, set-up, layout and vertex passes on each
// text's records directly, with no component, registry or canvas step around them. Items are characters. One
// run.

#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"
#include "artifacts/iOS/codegenerator/UIScriptingClasses.h"
#include "bench/TextBenchWorld.h"
#include "packages/text/components/RGX_CanvasText.h"
#include "packages/text/core/RGX_MeshInfo.h"

#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/CanvasRenderer.h"

namespace
{
using namespace Zorva::Text;

constexpr int32_t kTexts = 200;
constexpr int32_t kLength = 40;

// Two texts of 40 characters, so every frame is a change.
const char* const kContents[2] = {"Match three gems to charge the bar: now!",
                                  "Then match four to strike the foe twice."};

ZorvaEngine::GameObject* NewUIObject(const char* name)
{
    auto* components = Tarvik::Array<Tarvik::SystemType*>::New(1);
    (*components)[0] = Tarvik::TypeOf<ZorvaEngine::RectTransform>();
    return Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New(name), components);
}

struct CanvasWorld
{
    CanvasWorld()
    {
        BringUpCoreScriptDomain(
            {ZorvaEngine::kTextCoreModuleImage, ZorvaEngine::kTextRenderingModuleImage, ZorvaEngine::kUIModuleImage});
        TextRenderingScriptingClasses::Get();
        UIScriptingClasses::Get();
        auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>();
        kept.push_back(Tarvik::NewStrongHandle(settings));
        RGX_PackageSettings::s_instance = settings;
        settings->defaultFontAsset = textbench::MakeFont(kept);
        settings->defaultFontSize = 16;
        settings->suppressWarnings = true;
        for (int32_t t = 0; t < 2; ++t)
        {
            contents[t] = Tarvik::String::New(kContents[t]);
            kept.push_back(Tarvik::NewStrongHandle(contents[t]));
        }

        ZorvaEngine::GameObject* canvasObject = NewUIObject("canvas");
        kept.push_back(Tarvik::NewStrongHandle(canvasObject));
        auto* canvas = canvasObject->AddComponent<ZorvaEngine::Canvas>();
        for (int32_t i = 0; i < kTexts; ++i)
        {
            ZorvaEngine::GameObject* child = NewUIObject("text");
            auto* rect = Tarvik::As<ZorvaEngine::RectTransform>(child->get_transform());
            rect->SetParent(canvasObject->get_transform(), false);
            auto* renderer = child->AddComponent<ZorvaEngine::CanvasRenderer>();
            auto* text = child->AddComponent<RGX_CanvasText>();
            // This domain finds no engine component by its script type (Awake logs that it cannot add them
            // again): the text is handed its own and its canvas.
            text->m_RectTransform = rect;
            text->m_CanvasRenderer = renderer;
            text->m_canvas = canvas;
            text->m_Canvas = canvas;
            rect->set_sizeDelta(ZorvaEngine::Vector2(400, 30));
            rect->set_anchoredPosition(ZorvaEngine::Vector2(0, float(i) * 30.0f));
            text->UpdateMarginSize();
            text->set_text(contents[0]);
            texts.push_back(text);
        }
        ZorvaEngine::Canvas::SendWillRenderCanvases();
        for (RGX_CanvasText* text : texts)
            if (text->get_textInfo() == nullptr || text->get_textInfo()->characterCount != kLength)
            {
                std::fprintf(stderr, "a canvas text was not rebuilt\n");
                break;
            }
    }
    std::vector<Tarvik::GCHandle> kept;
    Tarvik::String* contents[2] = {};
    // Reachable through the canvas's hierarchy; plain copies of the pointers.
    std::vector<RGX_CanvasText*> texts;
};

CanvasWorld& Shared()
{
    static CanvasWorld world;
    return world;
}

void RebuildChangedCanvasTexts(benchmark::State& state)
{
    CanvasWorld& world = Shared();
    int32_t which = 0;
    for (auto _ : state)
    {
        which ^= 1;
        for (RGX_CanvasText* text : world.texts)
            text->set_text(world.contents[which]);
        ZorvaEngine::Canvas::SendWillRenderCanvases();
    }
    Keep((*world.texts.back()->get_textInfo()->meshInfo)[0].positions->Data());
    state.SetItemsProcessed(state.iterations() * kTexts * kLength);
}

// The passes alone: the text goes straight into each record's input and is converted, set up, laid out and
// written into the mesh buffers and meshes.
void LayoutAndVertexPassesDirectly(benchmark::State& state)
{
    CanvasWorld& world = Shared();
    int32_t which = 0;
    for (auto _ : state)
    {
        which ^= 1;
        RGX_CanvasText* const* texts = Opaque(world.texts.data());
        for (int32_t i = 0; i < kTexts; ++i)
        {
            RGX_CanvasText* text = texts[i];
            text->m_text = world.contents[which];
            text->m_inputSource = RGX_TextBase::kTextProperty;
            text->m_isInputParsingRequired = true;
            text->ParseInputText();
            text->ResetLayoutRequest();
            if (text->LayOutText())
                text->RunVertexPass();
        }
    }
    Keep((*world.texts.back()->get_textInfo()->meshInfo)[0].positions->Data());
    state.SetItemsProcessed(state.iterations() * kTexts * kLength);
}
} // namespace

BENCHMARK(RebuildChangedCanvasTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayoutAndVertexPassesDirectly)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"LayoutAndVertexPassesDirectly", "RebuildChangedCanvasTexts"}}, .same = {"items"})
