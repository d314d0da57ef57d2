#pragma once
// The canvas-text benchmarks' world: the text, UI and text-rendering script modules with the package settings
// on the text benchmarks' font, a canvas, and canvas texts under it handed their own components.

#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"
#include "artifacts/iOS/codegenerator/UIScriptingClasses.h"
#include "bench/TextBenchWorld.h"
#include "packages/text/components/RGX_CanvasText.h"

#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/CanvasRenderer.h"

#include <vector>

namespace textbench
{
inline ZorvaEngine::GameObject* NewUIObject(const char* name)
{
    auto* components = Tarvik::Array<Tarvik::SystemType*>::New(1);
    (*components)[0] = Tarvik::TypeOf<ZorvaEngine::RectTransform>();
    return Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New(name), components);
}

// The script modules and the package settings, whose default font is MakeFont's at size 16; returns the canvas.
inline ZorvaEngine::Canvas* BringUpCanvas(std::vector<Tarvik::GCHandle>& kept)
{
    BringUpCoreScriptDomain(
        {ZorvaEngine::kTextCoreModuleImage, ZorvaEngine::kTextRenderingModuleImage, ZorvaEngine::kUIModuleImage});
    TextRenderingScriptingClasses::Get();
    UIScriptingClasses::Get();
    auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>();
    kept.push_back(Tarvik::NewStrongHandle(settings));
    RGX_PackageSettings::s_instance = settings;
    settings->defaultFontAsset = MakeFont(kept);
    settings->defaultFontSize = 16;
    settings->suppressWarnings = true;
    ZorvaEngine::GameObject* canvasObject = NewUIObject("canvas");
    kept.push_back(Tarvik::NewStrongHandle(canvasObject));
    return canvasObject->AddComponent<ZorvaEngine::Canvas>();
}

// A canvas text under the canvas, of the size given; reachable through the canvas's hierarchy.
inline RGX_CanvasText* NewCanvasText(ZorvaEngine::Canvas* canvas, ZorvaEngine::Vector2 size)
{
    ZorvaEngine::GameObject* child = NewUIObject("text");
    auto* rect = Tarvik::As<ZorvaEngine::RectTransform>(child->get_transform());
    rect->SetParent(canvas->get_transform(), false);
    auto* renderer = child->AddComponent<ZorvaEngine::CanvasRenderer>();
    auto* text = child->AddComponent<RGX_CanvasText>();
    // This domain finds no engine component by its script type (Awake logs that it cannot add them again): the
    // text is handed its own and its canvas.
    text->m_RectTransform = rect;
    text->m_CanvasRenderer = renderer;
    text->m_canvas = canvas;
    text->m_Canvas = canvas;
    rect->set_sizeDelta(size);
    return text;
}
} // namespace textbench
