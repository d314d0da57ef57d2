// The preferred width and height of a text object holding a 1,000-character paragraph, the height wrapped at
// 300 units (each query converts the input, sets the characters up and runs the measuring pass), against one
// loop summing the same glyphs' scaled advances from the same font's character table and breaking lines at
// spaces. The font is a static font asset of printable ASCII, so that no glyph is rendered. One run.

#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/TextCore/GlyphRecords.h"
#include "ScriptAPI/TextRendering/Font.h"

#include "Tarvik/GC.h"
#include "Tarvik/TypeOf.h"

#include <string>
#include <vector>

namespace
{
using namespace Zorva::Text;
using ZorvaEngine::TextCore::Glyph;
using ZorvaEngine::TextCore::GlyphMetrics;
using ZorvaEngine::TextCore::GlyphRect;

// Both sides depend on this size: the text object gets it as its font size, and the plain loop
// derives its scale from it.
constexpr float kFontSize = 36;
constexpr float kWrapWidth = 300;

// The ten words take 53 characters, so 18 rounds give 954. The next round passes 1,000 at "bar, "
// with 1,002 characters, and the resize drops the comma and space, so the text ends in "bar". New
// words must stay within codes 32 to 126, the characters the font below is given.
std::u16string Paragraph()
{
    const std::u16string words[] = {u"Match ",  u"three ", u"gems ",   u"fast ", u"to ",
                                    u"charge ", u"the ",   u"attack ", u"bar, ", u"then "};
    std::u16string text;
    for (size_t i = 0; text.size() < 1000; ++i)
        text += words[i % 10];
    text.resize(1000);
    return text;
}

struct World
{
    World()
    {
        // The script domain has to be up before the first script object is created, so this call
        // stays first.
        BringUpCoreScriptDomain({ZorvaEngine::kTextCoreModuleImage, ZorvaEngine::kTextRenderingModuleImage});
        auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>();
        // The World holds plain pointers to script objects, which the garbage collector does not
        // see from here. The strong handles keep the objects alive, and nothing in this code
        // releases them.
        kept.push_back(Tarvik::NewStrongHandle(settings));
        RGX_PackageSettings::s_instance = settings;

        font = ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>();
        kept.push_back(Tarvik::NewStrongHandle(font));
        font->m_formatVersion = Tarvik::String::New(RGX_FontAsset::kFormatVersion);
        font->m_faceMetrics.m_PointSize = 90;
        font->m_faceMetrics.m_Scale = 1;
        font->m_faceMetrics.m_LineHeight = 110;
        font->m_faceMetrics.m_AscentLine = 80;
        font->m_faceMetrics.m_DescentLine = -20;
        for (uint32_t c = 32; c < 127; ++c)
        {
            // Letters vary between 40 and 52 units, so that the widths are not uniform: 'M' is 77,
            // 77 % 13 is 12, and its advance is 52. A space takes 25.
            const float advance = c == ' ' ? 25.0f : float(40 + c % 13);
            auto* glyph =
                Tarvik::New<Glyph>(c, GlyphMetrics(advance, 70, 0, 70, advance), GlyphRect(0, 0, 1, 1), 1.0f, 0);
            font->m_glyphs->Add(glyph);
            font->m_characters->Add(Tarvik::New<RGX_FontCharacter>(c, glyph));
        }
        // Runs only after both lists are filled, since the lookup has to cover the characters just
        // added.
        font->PrepareTables();

        auto* components = Tarvik::Array<Tarvik::SystemType*>::New(1);
        (*components)[0] = Tarvik::TypeOf<ZorvaEngine::RectTransform>();
        auto* go = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("text"), components);
        kept.push_back(Tarvik::NewStrongHandle(go));
        text = go->AddComponent<RGX_TextBase>();
        text->m_fontAsset = font;
        // Any live material: measuring only needs the set-up to have one to refer characters to.
        ::Material* material = ::Material::CreateMaterial(CreateObjectFromCode<::Shader>(), 0);
        text->m_sharedMaterial = reinterpret_cast<ZorvaEngine::Material*>(GetOrCreateScriptingWrapper(material));
        kept.push_back(Tarvik::NewStrongHandle(text->m_sharedMaterial));
        font->m_defaultMaterial = text->m_sharedMaterial;
        text->m_fontSize = kFontSize;
        text->m_wrapWords = true;
        text->m_innerWidth = kWrapWidth;
        paragraph = Paragraph();
        // The text is set last, when font, material, size and wrapping are in place. It has the
        // same characters as the paragraph member, which the plain loop walks.
        text->set_text(Tarvik::String::NewUtf16(paragraph.data(), int32_t(paragraph.size())));
    }
    std::vector<Tarvik::GCHandle> kept;
    RGX_FontAsset* font = nullptr;
    RGX_TextBase* text = nullptr;
    std::u16string paragraph;
};

// Built on the first call, which both benchmarks make ahead of their timed loop, so the set-up is
// not measured.
World& Shared()
{
    static World world;
    return world;
}

void PreferredSizesOfAParagraph(benchmark::State& state)
{
    World& world = Shared();
    float sum = 0;
    for (auto _ : state)
    {
        RGX_TextBase* text = Opaque(world.text);
        // Both flags are raised in each iteration so that the getters measure again instead of
        // handing back the sizes of the previous round.
        text->m_isPreferredWidthDirty = true;
        text->m_isPreferredHeightDirty = true;
        sum += text->get_preferredWidth() + text->get_preferredHeight();
    }
    Keep(sum);
    // A character counts once per iteration although two sizes are queried. The plain loop counts
    // the same way, as it also yields a width and a height.
    state.SetItemsProcessed(state.iterations() * int64_t(world.paragraph.size()));
}

void SumScaledAdvancesByOneLoop(benchmark::State& state)
{
    World& world = Shared();
    // 36 / 90 * 0.1 gives 0.04, so an 'M' of 52 units adds 2.08. The 90 repeats the point size set
    // on the font and has to change with it.
    const float scale = kFontSize / 90.0f * 0.1f;
    float sum = 0;
    for (auto _ : state)
    {
        auto* lookup = Opaque(world.font)->get_characterLookup();
        float width = 0, line = 0, wordStart = 0;
        int32_t lines = 1;
        for (char16_t c : world.paragraph)
        {
            // The lookup's result is used unchecked, which relies on the paragraph holding only
            // characters of the font's table.
            RGX_FontCharacter* character = nullptr;
            lookup->TryGetValue(c, character);
            const float advance = character->m_Glyph->m_Metrics.m_HorizontalAdvance * scale;
            width += advance;
            line += advance;
            // After a space, wordStart is the line's width up to and including that space. Spaces
            // themselves do not trigger a break.
            if (c == ' ')
                wordStart = line;
            else if (line > kWrapWidth)
            {
                // The unfinished word moves to the new line. With wordStart at 298, an 'M' brings
                // the line to 300.08, so 2.08 is carried over and the count goes up by one.
                // Resetting wordStart to 0 is right as long as a single word is far narrower than
                // 300, and the longest here stays below 15.
                line -= wordStart;
                wordStart = 0;
                ++lines;
            }
        }
        // Adds the unwrapped width and the wrapped height, as the other side does. The 110 repeats
        // the font's line height, which makes 4.4 per line at this scale.
        sum += width + float(lines) * 110 * scale;
    }
    Keep(sum);
    state.SetItemsProcessed(state.iterations() * int64_t(world.paragraph.size()));
}
} // namespace

BENCHMARK(PreferredSizesOfAParagraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(SumScaledAdvancesByOneLoop)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"SumScaledAdvancesByOneLoop", "PreferredSizesOfAParagraph"}}, .same = {"items"})
