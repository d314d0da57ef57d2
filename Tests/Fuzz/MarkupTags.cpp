// Fuzzes markup from outside data (a level's labels, a downloaded string table) the way a text object meets it:
// the input's units go through the text base's conversion into the parse buffer (escapes, line-break and style
// tags expanded from a small style sheet whose styles nest and open themselves), and also stand as arbitrary code
// points in a parse buffer of their own; the tag scanner runs at every '<' of both, and the value parsers read
// every attribute value it recorded, and the tags take effect. The first byte chooses no-parse mode, whether the
// units are read as 16-bit units (a string and the character array) or 32-bit code points, and whether the tags
// run as in a layout pass (links, actions and spacing fix-ups into a text info, at a character count from the
// byte's top bits). Then the character set-up pass resolves every code point of the buffer to a glyph or sprite of
// a small font asset, its fallback and the settings' fallback, and of the player's sample assets: the dynamic
// default font asset over the built-in font (its atlas filled on the OpenGL ES device as code points arrive) and
// the sample icons as the default sprite asset; it sizes the records and buffers, and, as the 3D or the canvas
// text (two bits of the first byte) on a game object, makes, re-materialises and retires the sub-mesh objects of
// the further materials, which persist from input to input as a text's do. The measuring pass lays the buffer out;
// with option bit 16 and not 8 the layout pass then lays the string's buffer out too, with wrapping, overflow
// mode, area and auto-sizing chosen from the input's length.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/TextCore/FontEngine.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "ScriptAPI/UI/Canvas.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Fuzz/FuzzTextAssets.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "Tools/build-player-data/BuiltinFontSource.h"
#include "Tools/build-player-data/TextPackageSource.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/assets/RGX_StyleSheet.h"
#include "packages/text/components/RGX_CanvasSubMesh.h"
#include "packages/text/components/RGX_SubMesh.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/String.h"

namespace
{
using namespace Zorva::Text;
using fuzztext::MakeSampleFont;
using fuzztext::MakeSampleSprites;
using fuzztext::NewMaterial;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// The 3D text and the canvas text, each with the table of sub-mesh objects it keeps.
RGX_TextBase* s_Text = nullptr;
RGX_TextBase* s_CanvasText = nullptr;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Every value the scanner recorded lies inside the tag buffer; read it as the tag effects would.
void ReadValues(RGX_TextBase* text)
{
    Tarvik::Array<char16_t>* tag = text->m_tagBuffer;
    for (const RGX_TagAttribute& record : *text->m_tagAttributes)
    {
        if (record.valueType == TagValueType::None)
            continue;
        Check(record.valueStart >= 0 && record.valueSize >= 0 &&
              record.valueStart + record.valueSize <= RGX_TextBase::kTagBufferLength);
        int32_t last = 0;
        (void)RGX_TextBase::ReadNumber(tag, record.valueStart, record.valueSize, last);
        Check(last >= 0 && last <= record.valueStart + record.valueSize);
        const int32_t stored =
            RGX_TextBase::ReadNumberList(tag, record.valueStart, record.valueSize, text->m_tagNumberList);
        Check(stored >= 0 && stored <= text->m_tagNumberList->Length());
        if (record.valueStart + 9 <= RGX_TextBase::kTagBufferLength)
            (void)RGX_TextBase::ColorFromHexRange(tag, record.valueStart, record.valueSize);
    }
}

// The scanner at every '<' before the terminating record, as a layout pass calls it.
void ScanAll(RGX_TextBase* text, Tarvik::Array<RGX_UnicodeChar>* buffer, bool suspended)
{
    text->m_markupSuspended = suspended;
    text->m_markupColorStack.SetDefault(RGX_TextBase::kWhite);
    for (int32_t i = 0; i < buffer->Length() && (*buffer)[i].unicode != 0; ++i)
    {
        if ((*buffer)[i].unicode != '<')
            continue;
        int32_t end = -1;
        const bool understood = text->ParseMarkupTag(buffer, i + 1, end);
        Check(end == i + 1 || (end > i + 1 && end < buffer->Length() && (*buffer)[end].unicode == '>'));
        Check(!understood || end != i + 1 || (*buffer)[end].unicode == '>');
        Check(text->m_markupColorStack.index <= text->m_markupColorStack.items->Length());
        ReadValues(text);
        if (understood)
            i = end;
    }
}

using ZorvaEngine::TextCore::Glyph;
using ZorvaEngine::TextCore::GlyphMetrics;
using ZorvaEngine::TextCore::GlyphRect;

// A prepared static font asset with one glyph for each code point of [first, last].
RGX_FontAsset* MakeFont(uint32_t first, uint32_t last)
{
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>();
    Tarvik::NewStrongHandle(asset);
    asset->m_formatVersion = Tarvik::String::New(RGX_FontAsset::kFormatVersion);
    // Face metrics that give the layout pass real sizes to work with.
    auto& face = asset->m_faceMetrics;
    face.m_PointSize = 12;
    face.m_Scale = 1;
    face.m_LineHeight = 15;
    face.m_AscentLine = 10;
    face.m_CapLine = 9;
    face.m_DescentLine = -3;
    face.m_SubscriptSize = 0.5f;
    face.m_SuperscriptSize = 0.5f;
    face.m_TabWidth = 4;
    for (uint32_t code = first; code <= last; ++code)
    {
        auto* glyph = Tarvik::New<Glyph>(code, GlyphMetrics(6, 10, 0, 9, 7), GlyphRect(0, 0, 6, 10), 1.0f, 0);
        asset->m_glyphs->Add(glyph);
        asset->m_characters->Add(Tarvik::New<RGX_FontCharacter>(code, glyph));
    }
    asset->PrepareTables();
    asset->m_defaultMaterial = NewMaterial();
    return asset;
}

RGX_SpriteAsset* MakeSprites(uint32_t first, uint32_t count)
{
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<RGX_SpriteAsset>();
    Tarvik::NewStrongHandle(asset);
    asset->m_formatVersion = Tarvik::String::New(RGX_SpriteAsset::kFormatVersion);
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* image = Tarvik::New<RGX_SpriteImage>(i + 1, GlyphMetrics(8, 8, 0, 8, 8), GlyphRect(0, 0, 8, 8), 1.0f, 0);
        asset->m_spriteImages->Add(image);
        auto* entry = Tarvik::New<RGX_SpriteEntry>(first + i, image);
        entry->set_name(Tarvik::String::New(i == 0 ? "one" : "two"));
        asset->m_spriteEntries->Add(entry);
    }
    asset->m_defaultMaterial = NewMaterial();
    return asset;
}

// The texts' font covers ASCII with one fallback for Latin-1; the settings add a global fallback for Greek, the
// sample's dynamic default font asset and its icons as the default sprite asset; the texts' own sprites are two
// private-use code points. Both texts share the assets, each keeps its own mesh.
void MakeAssets(std::initializer_list<RGX_TextBase*> texts)
{
    RGX_FontAsset* own = MakeFont(32, 126);
    own->m_fallbackFontAssets = Tarvik::New<Tarvik::List<RGX_FontAsset*>>();
    own->m_fallbackFontAssets->Add(MakeFont(0xA0, 0xFF));
    RGX_SpriteAsset* sprites = MakeSprites(0xE000, 2);
    for (RGX_TextBase* text : texts)
    {
        text->m_fontAsset = own;
        text->m_sharedMaterial = own->m_defaultMaterial;
        text->m_spriteAsset = sprites;
        // One mesh for every input; buffer 0 of each new text info draws on it.
        text->m_mesh = Tarvik::New<ZorvaEngine::Mesh>();
        Tarvik::NewStrongHandle(text->m_mesh);
    }

    auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>();
    Tarvik::NewStrongHandle(settings);
    settings->globalFallbackFontAssets = Tarvik::New<Tarvik::List<RGX_FontAsset*>>();
    settings->globalFallbackFontAssets->Add(MakeFont(0x391, 0x3C9));
    settings->defaultFontAsset = MakeSampleFont();
    settings->defaultSpriteAsset = MakeSampleSprites();
    RGX_PackageSettings::s_instance = settings;
}

// A text on a game object of its own, as the components are.
RGX_TextBase* MakeText()
{
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Text"));
    Tarvik::NewStrongHandle(go);
    go->AddComponent<ZorvaEngine::RectTransform>();
    return go->AddComponent<RGX_TextBase>();
}
Tarvik::Array<RGX_SubMesh*>* s_SubMeshes = nullptr;
Tarvik::Array<RGX_CanvasSubMesh*>* s_CanvasSubMeshes = nullptr;

// Every further material in use has its object, alive, drawing it from a buffer on the object's own mesh; objects
// past them are kept, the 3D ones with nothing left to draw.
template <class SubMesh> void CheckSubMeshes(RGX_TextBase* text, Tarvik::Array<SubMesh*>* subMeshes, bool flat)
{
    const RGX_TextInfo& info = *text->m_textInfo;
    Check(subMeshes != nullptr && subMeshes->Length() >= info.materialCount);
    for (int32_t j = 1; j < info.materialCount; ++j)
    {
        SubMesh* subMesh = (*subMeshes)[j];
        Check(ZorvaEngine::Object::op_Implicit(subMesh));
        const RGX_MeshInfo& buffer = (*info.meshInfo)[j];
        Check(buffer.mesh == subMesh->get_mesh() && buffer.positions != nullptr);
        Check(buffer.positions->Length() >=
              4 * std::min((*text->m_materialReferences)[j].referenceCount, RGX_MeshInfo::kMaxFlatQuads));
        Check(subMesh->get_sharedMaterial() != nullptr);
    }
    for (int32_t j = info.materialCount; flat && j < std::min(subMeshes->Length(), info.meshInfo->Length()); ++j)
    {
        const RGX_MeshInfo& buffer = (*info.meshInfo)[j];
        if ((*subMeshes)[j] == nullptr || buffer.positions == nullptr)
            continue;
        for (const ZorvaEngine::Vector3& p : *buffer.positions)
            Check(p.x == 0 && p.y == 0 && p.z == 0);
    }
}

// The set-up pass on the buffer; every record it wrote points inside the references and the buffers cover them.
void SetUp(RGX_TextBase* text, Tarvik::Array<RGX_UnicodeChar>* buffer, bool preferred, bool canvas)
{
    text->m_measuringPreferred = preferred;
    const int32_t count = canvas ? text->PrepareCharactersForCanvas(buffer, s_CanvasSubMeshes)
                                 : text->PrepareCharactersForMesh(buffer, s_SubMeshes);
    const RGX_TextInfo& info = *text->m_textInfo;
    Check(count >= 0 && count <= buffer->Length() && count <= info.characterInfo->Length());
    const int32_t references = text->m_materialReferenceIndexLookup->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const RGX_CharacterInfo& record = (*info.characterInfo)[i];
        Check(record.materialReferenceIndex >= 0 && record.materialReferenceIndex < references);
        Check(record.textElement != nullptr || record.elementType == RGX_TextElementType::Character);
    }
    if (preferred)
    {
        Check(text->m_isInputParsingRequired && !text->m_measuringPreferred);
        return;
    }
    Check(info.materialCount == references && info.meshInfo->Length() >= info.materialCount);
    const RGX_MeshInfo& first = (*info.meshInfo)[0];
    Check(first.positions != nullptr &&
          first.positions->Length() >=
              4 * std::min((*text->m_materialReferences)[0].referenceCount, RGX_MeshInfo::kMaxFlatQuads));
    if (canvas)
        CheckSubMeshes(text, s_CanvasSubMeshes, false);
    else
        CheckSubMeshes(text, s_SubMeshes, !text->m_isVolumetricText);
}

// The layout pass over what the set-up pass prepared; every pass of a request stays inside the records and
// lines, and the chain of passes ends.
void LayOut(RGX_TextBase* text, size_t length)
{
    // The next input's measuring starts from the text as this one found it.
    const bool orthographic = text->m_orthographicMode, autoSize = text->m_enableAutoSizing;
    const int32_t overflow = text->m_overflow;
    const float size = text->m_fontSize, width = text->m_innerWidth, height = text->m_marginHeight;
    text->m_isLayoutParsing = false;
    text->m_orthographicMode = true;
    text->m_wrapWords = (length & 1) != 0;
    text->m_overflow = int32_t((length / 2) % 7);
    text->m_enableAutoSizing = (length / 14) % 2 != 0;
    text->m_autoSizeMinimum = 4;
    text->m_autoSizeMaximum = 40;
    text->m_fontSize = text->m_fontSizeBase = 12;
    text->m_innerWidth = 40.0f + float(length % 5) * 60.0f;
    text->m_marginHeight = 20.0f + float(length % 3) * 50.0f;
    text->m_firstVisibleCharacter = int32_t(length % 4);
    // A pass that ends before it starts (no text) leaves the walk's state as an earlier input left it.
    text->m_laidOutCount = 0;
    text->m_currentLine = 0;
    text->ResetLayoutRequest();
    // The vertex pass follows a complete layout, with an alignment, mappings and visible limits from the length.
    static constexpr int32_t kAlignments[] = {257, 514, 1028, 2056, 4112, 8224, 520, 1032, 259};
    text->m_textAlignment = kAlignments[length % 9];
    text->m_horizontalMapping = int32_t(length % 5);
    text->m_verticalMapping = int32_t((length / 5) % 5);
    text->m_uvLineOffset = 0.25f;
    text->m_maxVisibleCharacters = length % 3 == 0 ? int32_t(length / 3) : 99999;
    text->m_maxVisibleLines = length % 4 == 1 ? 1 : 99999;
    if (text->LayOutText())
        text->RunVertexPass();
    const RGX_TextInfo& info = *text->m_textInfo;
    Check(info.wordInfo == nullptr || info.wordCount <= info.wordInfo->Length());
    if (info.meshInfo != nullptr && info.meshInfo->Length() > 0 && (*info.meshInfo)[0].texCoords1 != nullptr)
    {
        const RGX_MeshInfo& main = (*info.meshInfo)[0];
        for (int32_t v = 0; v < main.usedVertexCount && v < main.texCoords1->Length(); ++v)
            Check(std::isfinite((*main.texCoords1)[v].x) && std::isfinite((*main.texCoords1)[v].y));
    }
    text->m_textAlignment = 257;
    text->m_horizontalMapping = text->m_verticalMapping = 0;
    text->m_maxVisibleCharacters = text->m_maxVisibleLines = 99999;
    Check(text->m_laidOutCount >= 0 && text->m_laidOutCount <= info.characterInfo->Length());
    Check(text->m_currentLine >= 0 && text->m_currentLine < info.lineInfo->Length());
    // Size steps stop after 21 passes; each ellipsis, truncation or soft-hyphen pass shortens or changes the
    // buffer once, so the chain is bounded by its length.
    Check(text->m_layoutPassCount >= 0 && text->m_layoutPassCount <= 21 + int32_t(length));
    text->m_firstVisibleCharacter = 0;
    text->m_orthographicMode = orthographic;
    text->m_enableAutoSizing = autoSize;
    text->m_overflow = overflow;
    text->m_fontSize = size;
    text->m_innerWidth = width;
    text->m_marginHeight = height;
}

// The measuring pass over what the set-up left, wrapping and searching a size as the option bits say, in an
// area as wide as the top bits make it; it must end, whatever the markup changed.
void Measure(RGX_TextBase* text, uint8_t options)
{
    text->m_wrapWords = (options & 16) != 0;
    text->m_autoSizeMinimum = text->m_autoSizeLow = 4;
    text->m_autoSizeMaximum = text->m_autoSizeHigh = 40;
    text->m_maxWidthSqueeze = 3;
    text->m_widthSqueezeStep = 0;
    text->m_layoutRecursionDepth = 0;
    text->ComputePreferredValues(36, ZorvaEngine::Vector2(float(options & 0xE0) + 10, 1000), (options & 8) == 0);
}

RGX_StyleSheet* MakeSheet()
{
    auto* sheet = ZorvaEngine::ScriptableObject::CreateInstance<RGX_StyleSheet>();
    struct Style
    {
        const char* name;
        const char* opening;
        const char* closing;
    };
    for (const Style& s : {Style{"a", "<b><style=a>", "</b></style>"}, Style{"H1", "<size=2em><#F80>", "</size>"},
                           Style{"br", "x<br>y", "</style></style>"}})
        sheet->m_styleList->Add(Tarvik::New<RGX_Style>(Tarvik::String::New(s.name), Tarvik::String::New(s.opening),
                                                       Tarvik::String::New(s.closing)));
    return sheet;
}
} // namespace

// Option byte, then the text as 16-bit units.
void WriteSeed(const std::string& folder, const char* name, uint8_t options, const char16_t* text)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(char(options));
    out.write(reinterpret_cast<const char*>(text), std::streamsize(std::char_traits<char16_t>::length(text) * 2));
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string corpus = fuzzcorpus::Folder(*argc, *argv);
    if (!corpus.empty() && fuzzcorpus::IsEmptyFolder(corpus))
    {
        // Every source of glyphs and sprites at once: own font, its fallback, the global fallback, the sample font
        // (the euro sign and a CJK character), the text's sprites, the sample icons; then fewer materials.
        const char16_t* all = u"A\u00e9\u03a9<b>\u20ac</b>\u4e2d\ue001<sprite=1>\u2605\u2665 ";
        WriteSeed(corpus, "mesh-all", 0, all);
        WriteSeed(corpus, "canvas-all", 16, all);
        WriteSeed(corpus, "canvas-ascii", 16, u"plain <i>text</i>");
        WriteSeed(corpus, "mesh-preferred", 8, all);
    }
    fuzztext::BringUpScripts("Markup Fuzz Domain", false);
    SetConsoleLogCallback(&Quiet);
    RegisterAllInternalCalls();
    RGX_StyleSheet::s_instance = MakeSheet();
    RGX_StyleSheet::s_instance->LoadStyleDictionaryInternal();
    Tarvik::NewStrongHandle(RGX_StyleSheet::s_instance);
    // The dynamic font's atlas is a texture of the device.
    if (fuzzdevice::StartGLESDevice() == nullptr)
        return 0;
    s_Text = MakeText();
    Tarvik::NewStrongHandle(s_Text);
    s_CanvasText = MakeText();
    Tarvik::NewStrongHandle(s_CanvasText);
    s_SubMeshes = Tarvik::Array<RGX_SubMesh*>::New(0);
    Tarvik::NewStrongHandle(s_SubMeshes);
    s_CanvasSubMeshes = Tarvik::Array<RGX_CanvasSubMesh*>::New(0);
    Tarvik::NewStrongHandle(s_CanvasSubMeshes);
    MakeAssets({s_Text, s_CanvasText});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Text == nullptr)
        return 0;
    const uint8_t options = data[0];
    // Apart from the wrapping the measuring takes from bit 4: every pairing of the two occurs.
    const bool canvas = (((options >> 4) ^ (options >> 7)) & 1) != 0;
    const bool suspended = (options & 1) != 0;
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    RGX_TextBase* text = canvas ? s_CanvasText : s_Text;
    text->m_isLayoutParsing = (options & 4) != 0;
    // A layout pass starts on a new text info; otherwise the set-up keeps the last one, as a text does, so that
    // buffers and sub-mesh objects of an earlier input are reused or retired.
    if (text->m_isLayoutParsing)
        text->m_textInfo = Tarvik::New<RGX_TextInfo>();
    // Within the eight character records a new text info has, as a layout keeps it.
    text->m_laidOutCount = (options >> 5) & 7;

    try
    {
        if ((options & 2) == 0)
        {
            // 16-bit units: as the text property and as the formatted character array.
            const int32_t units = int32_t(length / 2);
            Tarvik::String* string = Tarvik::String::Allocate(units);
            std::memcpy(string->Chars(), bytes, size_t(units) * 2);
            text->StringToParseBuffer(string);
            ScanAll(text, text->m_parseBuffer, suspended);
            SetUp(text, text->m_parseBuffer, (options & 8) != 0, canvas);
            Measure(text, options);
            if ((options & 24) == 16)
                LayOut(text, length);

            if (units <= text->m_inputCharArray->Length())
            {
                std::memcpy(text->m_inputCharArray->Items(), bytes, size_t(units) * 2);
                text->m_charArrayLength = units;
                text->FormattedArrayToParseBuffer();
                ScanAll(text, text->m_parseBuffer, suspended);
            }
        }
        else
        {
            // Arbitrary 32-bit code points, with no terminating record: the scan must stop at the buffer's end.
            const int32_t count = int32_t(length / 4);
            auto* buffer = Tarvik::Array<RGX_UnicodeChar>::New(count);
            for (int32_t i = 0; i < count; ++i)
                std::memcpy(&(*buffer)[i].unicode, bytes + size_t(i) * 4, 4);
            ScanAll(text, buffer, suspended);
            SetUp(text, buffer, (options & 8) != 0, canvas);
            // Unterminated: the measuring pass stops at the buffer's end too.
            text->m_parseBuffer = buffer;
            Measure(text, options);
        }
    }
    catch (const Tarvik::ThrownException&)
    {
        // A script exception is a failure of the text, not a crash; none is expected here.
        __builtin_trap();
    }
    return 0;
}
