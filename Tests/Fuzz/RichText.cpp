// Fuzzes rich text from outside data (a level's labels, a downloaded string table) the way a canvas text on an
// overlay canvas meets it, one frame per input: the input's units become the text with markup on; the canvas
// update registry's will-render pass rebuilds it (conversion into the parse buffer, the character set-up with
// the player's sample assets and its sub-mesh objects, the layout and vertex passes, the upload into the meshes
// and their canvas renderers), then the per-frame scale check runs. Every laid-out record and every used vertex
// must be finite and lie in its arrays, and the rebuild must log no error (the registry logs what a rebuild
// raises). The first byte chooses word wrapping, auto-sizing, the overflow mode and the alignment; the second is
// a repeat prefix: the text is the body that follows repeated that many more times (up to kMaxUnits), so that
// short inputs reach texts past the mesh buffers' cap of 16383 characters. The rect's width comes from the
// body's length.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/Canvas.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Fuzz/FuzzTextAssets.h"
#include "Tools/build-player-data/TextPackageSource.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/components/RGX_CanvasText.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/String.h"

namespace
{
using namespace Zorva::Text;

RGX_CanvasText* s_Text = nullptr;
// Set when an error is logged, such as the exception of a rebuild that the canvas update registry caught.
bool s_ErrorLogged = false;

bool Quiet(LogType type, const char*, va_list)
{
    // The registry reports a caught exception as an error.
    s_ErrorLogged = s_ErrorLogged || type == kLogTypeError || type == kLogTypeAssert || type == kLogTypeException;
    return false;
}

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool Finite(const ZorvaEngine::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// An overlay canvas with the text below it, which takes the settings' default font and sprite assets on Awake.
RGX_CanvasText* MakeText()
{
    auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>();
    Tarvik::NewStrongHandle(settings);
    settings->defaultFontAsset = fuzztext::MakeSampleFont();
    settings->defaultSpriteAsset = fuzztext::MakeSampleSprites();
    settings->defaultFontSize = 24;
    settings->autoSizeMinRatio = 0.25f;
    settings->autoSizeMaxRatio = 2.0f;
    settings->suppressWarnings = true;
    RGX_PackageSettings::s_instance = settings;
    if (settings->defaultFontAsset == nullptr)
        return nullptr;

    auto* root = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Canvas"));
    Tarvik::NewStrongHandle(root);
    root->AddComponent<ZorvaEngine::RectTransform>();
    root->AddComponent<ZorvaEngine::Canvas>();
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Text"));
    auto* rect = go->AddComponent<ZorvaEngine::RectTransform>();
    rect->SetParent(root->get_transform(), false);
    auto* text = go->AddComponent<RGX_CanvasText>();
    Tarvik::NewStrongHandle(text);
    return text;
}

void CheckResult(RGX_CanvasText* text)
{
    RGX_TextInfo* info = text->get_textInfo();
    Check(info != nullptr);
    Check(info->characterCount >= 0 && info->characterCount <= info->characterInfo->Length());
    for (int32_t i = 0; i < info->characterCount; ++i)
    {
        const RGX_CharacterInfo& r = (*info->characterInfo)[i];
        if (!r.visible)
            continue;
        for (const RGX_Vertex* v : {&r.vertexBottomLeft, &r.vertexTopLeft, &r.vertexTopRight, &r.vertexBottomRight})
            Check(Finite(v->position));
    }
    Check(info->materialCount >= 1 && info->materialCount <= info->meshInfo->Length());
    for (int32_t m = 0; m < info->materialCount; ++m)
    {
        const RGX_MeshInfo& buffer = (*info->meshInfo)[m];
        if (buffer.positions == nullptr)
            continue;
        Check(buffer.usedVertexCount >= 0 && buffer.usedVertexCount <= buffer.positions->Length());
        for (int32_t v = 0; v < buffer.usedVertexCount; ++v)
            Check(Finite((*buffer.positions)[v]));
    }
}

// The longest text an input makes: past the cap, with room for markup.
constexpr int32_t kMaxUnits = 24576;

// Option byte, repeat prefix, then the body as 16-bit units.
void WriteSeed(const std::string& folder, const char* name, uint8_t options, const std::u16string& text,
               uint8_t repeats = 0)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(char(options));
    out.put(char(repeats));
    out.write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size() * 2));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string corpus = fuzzcorpus::Folder(*argc, *argv);
    if (!corpus.empty() && fuzzcorpus::IsEmptyFolder(corpus))
    {
        WriteSeed(corpus, "title", 0, u"<b>Zorva</b> <color=#FFD040>Match</color> <u>Three</u> <sprite=1>");
        WriteSeed(corpus, "wrapped", 1,
                  u"Hello <color=#FF0000>red</color> and <size=200%>big</size> words "
                  u"<s>struck</s> <mark=#FFFF0080>marked</mark>\nnext line");
        WriteSeed(corpus, "autosize", 2, u"<i>Fit</i> me <sprite name=\"gem\"> \u20ac \u4e2d\u6587");
        WriteSeed(corpus, "pages", 0x1C, u"one<page>two<page>three <link=\"x\">link</link>");
        WriteSeed(corpus, "ellipsis", 0x0C, u"<align=right>cut here with an ellipsis\u2026</align>");
        // Decorated runs of more characters than the mesh buffers hold.
        WriteSeed(corpus, "past-cap", 0, u"<u><s><mark=#FFFF0080>" + std::u16string(205, u'x') + u"</mark></s></u>",
                  100);
    }
    fuzztext::BringUpScripts("Rich Text Fuzz Domain", true);
    SetConsoleLogCallback(&Quiet);
    RegisterAllInternalCalls();
    // The dynamic font's atlas is a texture of the device.
    if (fuzzdevice::StartGLESDevice() == nullptr)
        return 0;
    s_Text = MakeText();
    // The harness itself: a plain text must reach the rebuild, or every input would test nothing.
    if (s_Text != nullptr)
    {
        s_Text->set_text(Tarvik::String::New("AB"));
        ZorvaEngine::Canvas::SendWillRenderCanvases();
        Check(s_Text->get_textInfo() != nullptr && s_Text->get_textInfo()->characterCount == 2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || s_Text == nullptr)
        return 0;
    static constexpr int32_t kAlignments[] = {257, 514, 1028, 2056, 4112, 8224, 520, 1032};
    const uint8_t options = data[0];
    const int32_t units = int32_t((size - 2) / 2);
    const int32_t length = std::min(units * (1 + data[1]), kMaxUnits);
    Tarvik::String* string = Tarvik::String::Allocate(length);
    for (int32_t at = 0; at < length; at += units)
        std::memcpy(string->Chars() + at, data + 2, size_t(std::min(units, length - at)) * 2);
    try
    {
        s_Text->set_richText(true);
        s_Text->set_enableWordWrapping((options & 1) != 0);
        s_Text->set_enableAutoSizing((options & 2) != 0);
        s_Text->set_overflowMode((options >> 2) & 7);
        s_Text->set_alignment(kAlignments[(options >> 5) & 7]);
        s_Text->get_rectTransform()->set_sizeDelta(ZorvaEngine::Vector2(float(40 + units % 400), 120));
        s_Text->set_text(string);
        s_ErrorLogged = false;
        ZorvaEngine::Canvas::SendWillRenderCanvases();
        // The registry catches and logs what the rebuild raises: a text that raised would not draw.
        Check(!s_ErrorLogged);
        s_Text->PerFrameCheck();
        CheckResult(s_Text);
    }
    catch (const Tarvik::ThrownException&)
    {
        // A script exception is a failure of the text, not a crash; none is expected here.
        __builtin_trap();
    }
    return 0;
}
