// Fuzzes markup from outside data (a level's labels, a downloaded string table) the way a text object meets it:
// the input's units go through the text base's conversion into the parse buffer (escapes, line-break and style
// tags expanded from a small style sheet whose styles nest and open themselves), and also stand as arbitrary code
// points in a parse buffer of their own; the tag scanner runs at every '<' of both, and the value parsers read
// every attribute value it recorded, and the tags take effect. The first byte chooses no-parse mode, whether the
// units are read as 16-bit units (a string and the character array) or 32-bit code points, and whether the tags
// run as in a layout pass (links, actions and spacing fix-ups into a text info, at a character count from the
// byte's top bits). Then the character set-up pass resolves every code point of the buffer to a glyph or sprite of
// a small font asset, its fallback, the settings' fallback and sprite assets, and sizes the records and buffers,
// and the measuring pass lays the buffer out.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "Tests/Support/ScriptFieldsBringUp.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/assets/RGX_StyleSheet.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/String.h"

namespace
{
using namespace Zorva::Text;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

RGX_TextBase* s_Text = nullptr;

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

// A material on the error shader: the set-up pass only tells materials apart, it never draws with them.
ZorvaEngine::Material* NewMaterial()
{
    auto* material = Tarvik::New<ZorvaEngine::Material>(Tarvik::String::New(""));
    Tarvik::NewStrongHandle(material);
    return material;
}

// A prepared static font asset with one glyph for each code point of [first, last].
RGX_FontAsset* MakeFont(uint32_t first, uint32_t last)
{
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>();
    Tarvik::NewStrongHandle(asset);
    asset->m_formatVersion = Tarvik::String::New(RGX_FontAsset::kFormatVersion);
    for (uint32_t code = first; code <= last; ++code)
    {
        auto* glyph = Tarvik::New<Glyph>(code, GlyphMetrics(1, 1, 0, 1, 1), GlyphRect(0, 0, 1, 1), 1.0f, 0);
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
        auto* image =
            Tarvik::New<RGX_SpriteImage>(i + 1, GlyphMetrics(8, 8, 0, 8, 8), GlyphRect(0, 0, 8, 8), 1.0f, 0);
        asset->m_spriteImages->Add(image);
        auto* entry = Tarvik::New<RGX_SpriteEntry>(first + i, image);
        entry->set_name(Tarvik::String::New(i == 0 ? "one" : "two"));
        asset->m_spriteEntries->Add(entry);
    }
    asset->m_defaultMaterial = NewMaterial();
    return asset;
}

// The text's font covers ASCII with one fallback for Latin-1; the settings add a global fallback for Greek and a
// default sprite asset; the text's own sprites are two private-use code points.
void MakeAssets(RGX_TextBase* text)
{
    RGX_FontAsset* own = MakeFont(32, 126);
    own->m_fallbackFontAssets = Tarvik::New<Tarvik::List<RGX_FontAsset*>>();
    own->m_fallbackFontAssets->Add(MakeFont(0xA0, 0xFF));
    text->m_fontAsset = own;
    text->m_sharedMaterial = own->m_defaultMaterial;
    text->m_spriteAsset = MakeSprites(0xE000, 2);
    // One mesh for every input, as a text keeps its own; buffer 0 of each new text info draws on it.
    text->m_mesh = Tarvik::New<ZorvaEngine::Mesh>();
    Tarvik::NewStrongHandle(text->m_mesh);

    auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>();
    Tarvik::NewStrongHandle(settings);
    settings->globalFallbackFontAssets = Tarvik::New<Tarvik::List<RGX_FontAsset*>>();
    settings->globalFallbackFontAssets->Add(MakeFont(0x391, 0x3C9));
    settings->defaultSpriteAsset = MakeSprites(0x2600, 2);
    RGX_PackageSettings::s_instance = settings;
}

// The set-up pass on the buffer; every record it wrote points inside the references and the buffers cover them.
void SetUp(RGX_TextBase* text, Tarvik::Array<RGX_UnicodeChar>* buffer, bool preferred)
{
    text->m_measuringPreferred = preferred;
    const int32_t count = text->PrepareCharacters(buffer);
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
          first.positions->Length() >= 4 * std::min((*text->m_materialReferences)[0].referenceCount,
                                                    RGX_MeshInfo::kMaxFlatQuads));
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

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpScriptFields("Markup Fuzz Domain", kTextImage);
    SetConsoleLogCallback(&Quiet);
    RegisterAllInternalCalls();
    RGX_StyleSheet::s_instance = MakeSheet();
    RGX_StyleSheet::s_instance->LoadStyleDictionaryInternal();
    Tarvik::NewStrongHandle(RGX_StyleSheet::s_instance);
    s_Text = Tarvik::New<RGX_TextBase>();
    Tarvik::NewStrongHandle(s_Text);
    MakeAssets(s_Text);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    const bool suspended = (options & 1) != 0;
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    RGX_TextBase* text = s_Text;
    text->m_isLayoutParsing = (options & 4) != 0;
    text->m_textInfo = text->m_isLayoutParsing ? Tarvik::New<RGX_TextInfo>() : nullptr;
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
            SetUp(text, text->m_parseBuffer, (options & 8) != 0);
            Measure(text, options);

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
            SetUp(text, buffer, (options & 8) != 0);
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
