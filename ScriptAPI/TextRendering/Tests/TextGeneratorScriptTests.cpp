// The script text generator's cache, settings checks and lazily fetched lists over the real native generator,
// whose population and vertex fetch are recorded (counted, with the size each layout ran at), and the font's
// atlas-rebuilt event as the engine raises it.

#include "Modules/TextRendering/Tests/TextLayoutTestSupport.h"
#include "Modules/TextRendering/TextRenderingBindings.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "ScriptAPI/TextRendering/TextGenerator.h"
#include "ScriptAPI/TextRendering/TextMesh.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptExceptionCapture.h"
#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"

#include "Tarvik/GC.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ZorvaEngine::TextGenerator;
using ZorvaEngine::TextLayoutError;
using ZorvaEngine::TextLayoutSettings;

// Plain globals, because the recorders are registered as bare function pointers and have no object
// to keep counts in. SetUp resets all three, so a count covers one test unless the test resets it
// itself.
int g_Layouts = 0;
int32_t g_LastFontSize = -1;
int g_VertexFetches = 0;

// Takes the place of the native populate call and forwards every argument unchanged, so the layout
// and the error bits are the real ones. The parameter list has to stay the same as the binding's,
// since the call is matched by name and not by C++ type.
uint8_t RecordingPopulate(ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font,
                          const ColorRGBAf* color, int32_t fontSize, float scaleFactor, float lineSpacing, int32_t style,
                          uint8_t richText, uint8_t bestFit, int32_t minSize, int32_t maxSize, int32_t verticalOverflow,
                          int32_t horizontalOverflow, uint8_t computeBounds, int32_t anchor, float extentsX,
                          float extentsY, float pivotX, float pivotY, uint8_t allowOutOfBounds,
                          uint8_t alignToGlyphGeometry, uint32_t* error)
{
    ++g_Layouts;
    // This is the size after SanitizeSettings, so it can differ from the fontSize the test passed
    // in: 20 on a font that is not dynamic arrives here as 0.
    g_LastFontSize = fontSize;
    return TextGenerator_CUSTOM_Populate_Internal_Injected(
        self, text, font, color, fontSize, scaleFactor, lineSpacing, style, richText, bestFit, minSize, maxSize,
        verticalOverflow, horizontalOverflow, computeBounds, anchor, extentsX, extentsY, pivotX, pivotY,
        allowOutOfBounds, alignToGlyphGeometry, error);
}

// Counts direct GetVertices calls as well as the lazy fetch in get_vertices, since both end in
// this internal call.
void RecordingGetVertices(ScriptingObjectPtr self, ScriptingObjectPtr vertices)
{
    ++g_VertexFetches;
    TextGenerator_CUSTOM_GetVerticesInternal(self, vertices);
}

class TextGeneratorScriptTest : public TextLayoutFixture
{
public:
    // Runs once for the suite, after the base fixture's own setup; the recorders then stay in
    // place for each test, and only the counters are reset between tests.
    static void SetUpTestSuite()
    {
        TextLayoutFixture::SetUpTestSuite();
        // Under the full names the script side asks for, so they win over the engine's registrations.
        Tarvik::AddInternalCall(
            "ZorvaEngine.TextGenerator::Populate_Internal_Injected(System.String,ZorvaEngine.Font,ZorvaEngine.Color&,"
            "System.Int32,System.Single,System.Single,ZorvaEngine.FontStyle,System.Boolean,System.Boolean,"
            "System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,ZorvaEngine.TextAnchor,System.Single,"
            "System.Single,System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)",
            &RecordingPopulate);
        Tarvik::AddInternalCall("ZorvaEngine.TextGenerator::GetVerticesInternal(System.Object)",
                                &RecordingGetVertices);
    }

protected:
    // The log capture is created after the script scope, so a test that expects an empty log sees
    // only what came after the scope was up.
    void SetUp() override
    {
        TextLayoutFixture::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Text Generator Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kTextRenderingModuleImage});
        m_Log = std::make_unique<LogCapture>();
        g_Layouts = 0;
        g_VertexFetches = 0;
        g_LastFontSize = -1;
    }
    // Undoes SetUp in reverse: generators are disposed while the script scope still exists, and
    // the scope goes before the base fixture is torn down.
    void TearDown() override
    {
        for (Tarvik::GCHandle handle : m_Kept)
        {
            // A test may already have disposed its generator; a second Dispose does nothing, so no
            // bookkeeping is needed here.
            if (auto* generator = static_cast<TextGenerator*>(Tarvik::HandleTarget(handle)))
                generator->Dispose();
            Tarvik::FreeHandle(handle);
        }
        m_Kept.clear();
        // The event is static and outlives a test. Its handlers capture locals of the test body by
        // reference, so one left behind by a failed assertion would write to a dead vector when a
        // later test rebuilds an atlas.
        ZorvaEngine::Font::atlasRebuilt = nullptr;
        m_Log.reset();
        if (TextRenderingScriptingClasses::IsBuilt())
            TextRenderingScriptingClasses::Cleanup();
        m_Scripts.reset();
        TextLayoutFixture::TearDown();
    }

    // The strong handle keeps the generator from being collected while the test holds only a raw
    // pointer, and gives TearDown the list of generators to dispose.
    TextGenerator* NewGenerator()
    {
        auto* generator = Tarvik::New<TextGenerator>();
        m_Kept.push_back(Tarvik::NewStrongHandle(generator));
        return generator;
    }
    static ZorvaEngine::Font* ScriptFont(TextRendering::Font& font)
    {
        return reinterpret_cast<ZorvaEngine::Font*>(GetOrCreateScriptingWrapper(&font));
    }
    // A script font whose engine font is already gone.
    ZorvaEngine::Font* DestroyedFont()
    {
        TextRendering::Font* font = CreateObjectFromCode<TextRendering::Font>(kDidLoadFromDisk);
        ZorvaEngine::Font* wrapper = ScriptFont(*font);
        // Only the engine object goes away. The wrapper pointer stays non-null, which is what
        // separates this case from a null font: a plain pointer check would let it through.
        DestroyObjectHighLevel(font);
        return wrapper;
    }
    // The baseline asks for no override: fontSize stays 0 and bestFit false, so SanitizeSettings
    // has nothing to drop and logs nothing even for a font that is not dynamic. Tests change
    // single fields from here.
    TextLayoutSettings Settings(ZorvaEngine::Font* font) const
    {
        TextLayoutSettings settings{};
        settings.font = font;
        settings.color = ZorvaEngine::Color(1, 1, 1, 1);
        settings.lineSpacing = 1;
        settings.richText = true;
        settings.scaleFactor = 1;
        settings.extents = ZorvaEngine::Vector2(400, 200);
        settings.pivot = ZorvaEngine::Vector2(0, 1);
        return settings;
    }
    // Counts entries by severity; the capture's own Count, used beside it, looks for a piece of
    // message text.
    int Count(LogType type) const
    {
        int count = 0;
        for (const LogCapture::Entry& entry : m_Log->Entries())
            count += entry.type == type ? 1 : 0;
        return count;
    }
    static Tarvik::String* Text(const char* utf8) { return Tarvik::String::New(utf8); }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<LogCapture> m_Log;
    std::vector<Tarvik::GCHandle> m_Kept;
};

// Each case populates twice with the same text and applies its change in between, so the layout
// count tells whether the second call was served from the cache.
TEST_F(TextGeneratorScriptTest, RepeatedPopulationsRunTheNativeLayoutOnlyWhenSomethingItReadsChanged)
{
    ZorvaEngine::Font* font = ScriptFont(MetricFont());
    ZorvaEngine::Font* destroyed = DestroyedFont();
    struct Case
    {
        const char* between;
        std::function<void(TextGenerator&, TextLayoutSettings&)> change;
        // Total for both populations: 1 means the second was a cache hit, 2 that it ran again, 0
        // that the native layout was never reached.
        int layouts;
        bool withDestroyedFont;
    };
    // allowOutOfBounds stays at one layout because TextLayoutSettings::Equals does not compare it.
    // A colour step of 0.01 is outside the float tolerance and costs a second layout. MarkStale
    // forces one although nothing differs. With a destroyed font PopulateNow skips the native
    // call, and the NoFont result is cached like any other.
    const Case cases[] = {
        {"same text, equal settings", [](TextGenerator&, TextLayoutSettings&) {}, 1, false},
        {"only allowOutOfBounds changed", [](TextGenerator&, TextLayoutSettings& s) { s.allowOutOfBounds = true; }, 1,
         false},
        {"colour changed by 1e-9", [](TextGenerator&, TextLayoutSettings& s) { s.color.g -= 1e-9f; }, 1, false},
        {"colour changed by 0.01", [](TextGenerator&, TextLayoutSettings& s) { s.color.g -= 0.01f; }, 2, false},
        {"MarkStale called", [](TextGenerator& g, TextLayoutSettings&) { g.MarkStale(); }, 2, false},
        {"a destroyed font in the settings", [](TextGenerator&, TextLayoutSettings&) {}, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.between);
        // SetUp resets the counter only once per test, so each case has to start it again.
        g_Layouts = 0;
        TextGenerator* generator = NewGenerator();
        TextLayoutSettings settings = Settings(c.withDestroyedFont ? destroyed : font);
        const TextLayoutError expected = c.withDestroyedFont ? TextLayoutError::NoFont : TextLayoutError::None;
        EXPECT_EQ(expected, generator->PopulateCached(Text("Zorva board"), settings));
        c.change(*generator, settings);
        EXPECT_EQ(expected, generator->PopulateCached(Text("Zorva board"), settings));
        EXPECT_EQ(c.layouts, g_Layouts);
    }
    // A different text with equal settings is laid out again.
    TextGenerator* generator = NewGenerator();
    // The last case runs no layout and leaves the counter at 0, so the 2 expected below comes from
    // these two calls alone. A case added at the end that does run layouts would need a reset
    // here.
    generator->Populate(Text("one"), Settings(font));
    generator->Populate(Text("two"), Settings(font));
    EXPECT_EQ(2, g_Layouts);
}

TEST_F(TextGeneratorScriptTest, OverridesOnAFontThatIsNotDynamicAreDroppedWithOneWarning)
{
    TextRendering::Font& native = MetricFont();
    // The warning text is built from the font's name, so a known name lets the test check that it
    // was filled in.
    native.SetName("Metric Font");
    ZorvaEngine::Font* font = ScriptFont(native);
    ASSERT_FALSE(font->get_dynamic());
    TextGenerator* generator = NewGenerator();
    TextLayoutSettings settings = Settings(font);
    // Any size other than 0 counts as an override. The font is not dynamic, so 20 is replaced by 0
    // before the native call, with one warning.
    settings.fontSize = 20;
    EXPECT_TRUE(generator->PopulateAndReport(Text("Zorva"), settings, nullptr));
    EXPECT_EQ(1, g_Layouts);
    EXPECT_EQ(0, g_LastFontSize) << "laid out at the font's own size";
    EXPECT_EQ(1, Count(kLogTypeWarning));
    EXPECT_EQ(1, m_Log->Count("'Metric Font'")) << "the warning names the font";
    EXPECT_EQ(0, Count(kLogTypeError));
    // Keeping the caller's 20 and not the sanitised 0 is what lets the next population with the
    // same settings match and hit the cache.
    EXPECT_EQ(20, generator->lastSettings.fontSize) << "the settings are kept as they were passed";

    // Best fit has its own warning; both together give two.
    m_Log->Clear();
    settings.bestFit = true;
    // SanitizeSettings works on a copy, so the second call sees size 20 and best fit again. Two
    // calls with two warnings each make the four expected below.
    EXPECT_EQ(0, generator->SanitizeSettings(settings).fontSize);
    EXPECT_FALSE(generator->SanitizeSettings(settings).bestFit);
    EXPECT_EQ(4, Count(kLogTypeWarning));

    // With no font nothing is laid out, reported false, and nothing is logged.
    m_Log->Clear();
    TextGenerator* orphan = NewGenerator();
    TextLayoutSettings none = Settings(DestroyedFont());
    // An override that would warn on an existing font; here there is no font to name, so it is
    // dropped silently.
    none.fontSize = 20;
    EXPECT_FALSE(orphan->Populate(Text("Zorva"), none));
    // Without this the next call would return the cached NoFont and never go through PopulateNow
    // again, so its silence would prove less.
    orphan->MarkStale();
    EXPECT_FALSE(orphan->PopulateAndReport(Text("Zorva"), none, nullptr));
    EXPECT_EQ(TextLayoutError::NoFont, orphan->lastError);
    // Still the single layout from the first population: SanitizeSettings never lays out, and
    // neither orphan call reached the native generator.
    EXPECT_EQ(1, g_Layouts);
    EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(TextGeneratorScriptTest, ListsAreFetchedOncePerPopulationAndDisposalIsFinal)
{
    ZorvaEngine::Font* font = ScriptFont(MetricFont());
    TextGenerator* generator = NewGenerator();
    // The default capacity is 50, with one more for the end position: 51 characters at four
    // vertices each give 204. The line list starts at 20 whatever the capacity.
    EXPECT_EQ(51 * 4, generator->vertexList->Capacity());
    EXPECT_EQ(51, generator->characterList->Capacity());
    EXPECT_EQ(20, generator->lineList->Capacity());

    ASSERT_TRUE(generator->Populate(Text("ab"), Settings(font)));
    Tarvik::List<ZorvaEngine::UIVertex>* first = generator->get_vertices();
    // The second read finds verticesFetched set and returns the same list, so the fetch counter
    // stays at 1.
    EXPECT_EQ(first, generator->get_vertices());
    EXPECT_EQ(1, g_VertexFetches);
    const int32_t forTwo = first->Count();
    EXPECT_GT(forTwo, 0);
    // Two characters and the end position make three entries; get_visibleCharacterCount takes that
    // extra one off again.
    EXPECT_EQ(3, generator->get_characters()->Count());
    EXPECT_EQ(1, generator->get_lines()->Count());
    ASSERT_TRUE(generator->Populate(Text("abc"), Settings(font)));
    // The new population only cleared the fetched flag. Code that kept the pointer from the first
    // read therefore sees the new contents after this read.
    EXPECT_EQ(first, generator->get_vertices()) << "the list is refilled in place";
    EXPECT_EQ(2, g_VertexFetches);
    EXPECT_EQ(forTwo + 4, first->Count()) << "four more vertices for one more character";

    // Passes the caller's list straight to the native call, which raises on null; the generator
    // itself does not check it.
    const scriptingtest::RaisedException noList = scriptingtest::RaisedBy([&] { generator->GetVertices(nullptr); });
    EXPECT_EQ("ArgumentException", noList.className);
    EXPECT_NE(std::string::npos, noList.message.find("The vertices list cannot be null"));

    ASSERT_TRUE(generator->Populate(Text(""), Settings(font)));
    // Even an empty text has an end position, so the visible count is 1 - 1 = 0 and not -1.
    EXPECT_EQ(1, generator->get_characterCount()) << "the end position";
    EXPECT_EQ(0, generator->get_visibleCharacterCount());

    generator->Dispose();
    generator->Dispose();
    EXPECT_EQ(nullptr, generator->nativeGenerator);
    // After Dispose the native pointer is null. The getter has no check of its own, so the
    // exception comes from the native call and names its self parameter.
    const scriptingtest::RaisedException disposed =
        scriptingtest::RaisedBy([&] { generator->get_characterCount(); });
    EXPECT_EQ("ArgumentNullException", disposed.className);
    EXPECT_EQ("_zorva_self", disposed.paramName);
}

TEST_F(TextGeneratorScriptTest, AnInitialCapacityWithoutAListSizeRaisesTheListsException)
{
    struct Case
    {
        int32_t capacity;
        int32_t vertices; // -1: raises
    };
    // -1 is the smallest capacity accepted: 0 characters and 0 vertices. 0 gives 1 character and 4
    // vertices. -2 gives -1 characters and raises. 536870911 gives 536870912 characters, and four
    // times that is 2147483648, one past INT32_MAX. The two extremes show that adding 1 is done in
    // 64 bits and does not wrap.
    for (const Case& c :
         {Case{-1, 0}, Case{0, 4}, Case{-2, -1}, Case{INT32_MIN, -1}, Case{536870911, -1}, Case{INT32_MAX, -1}})
    {
        if (c.vertices < 0)
        {
            // The constructor raises before it creates the native generator, so there is nothing
            // to keep or dispose on this path.
            const scriptingtest::RaisedException raised =
                scriptingtest::RaisedBy([&] { Tarvik::New<TextGenerator>(c.capacity); });
            EXPECT_EQ("ArgumentOutOfRangeException", raised.className) << c.capacity;
            EXPECT_EQ("capacity", raised.paramName) << c.capacity;
            continue;
        }
        auto* generator = Tarvik::New<TextGenerator>(c.capacity);
        m_Kept.push_back(Tarvik::NewStrongHandle(generator));
        EXPECT_EQ(c.vertices, generator->vertexList->Capacity()) << c.capacity;
        EXPECT_EQ(c.capacity + 1, generator->characterList->Capacity()) << c.capacity;
    }
}

TEST_F(TextGeneratorScriptTest, MeasuringLeavesItsLayoutForTheNextPopulation)
{
    ZorvaEngine::Font* font = ScriptFont(MetricFont());
    TextGenerator* generator = NewGenerator();
    TextLayoutSettings settings = Settings(font);
    // A 1 by 1 box would confine the text if MeasureWidth respected it; a width above 1 shows that
    // both overflow modes were switched on for the measurement.
    settings.extents = ZorvaEngine::Vector2(1, 1);
    const float width = generator->MeasureWidth(Text("Zorva board"), settings);
    EXPECT_GT(width, 1.0f) << "measured unbounded";
    EXPECT_EQ(1, g_Layouts);
    // Repeats the three fields MeasureWidth sets on its own copy. The settings then equal the ones
    // the generator remembers, and the population below costs no layout.
    TextLayoutSettings measured = settings;
    measured.horizontalOverflow = 1;
    measured.verticalOverflow = 1;
    measured.computeBounds = true;
    EXPECT_TRUE(generator->Populate(Text("Zorva board"), measured));
    EXPECT_EQ(1, g_Layouts) << "served from the cache";
    EXPECT_FLOAT_EQ(width, generator->get_rectExtents().get_width());

    // MeasureHeight leaves horizontal overflow as passed, so the width of 400 still applies while
    // the height of 1 does not. The line break gives the two lines, and reading the line count
    // adds no layout.
    settings.extents = ZorvaEngine::Vector2(400, 1);
    EXPECT_GT(generator->MeasureHeight(Text("Zorva\nboard"), settings), 1.0f);
    EXPECT_EQ(2, generator->get_lineCount());
    EXPECT_EQ(2, g_Layouts);
}

// The event is raised twice along different routes: from the engine font's own callback, then
// through the script entry point directly.
TEST_F(TextGeneratorScriptTest, AnAtlasRebuildRaisesTheEventForEveryHandlerInOrder)
{
    TextRendering::Font& native = MetricFont();
    ZorvaEngine::Font* font = ScriptFont(native);
    ASSERT_NE(nullptr, Tarvik::As<ZorvaEngine::Font>(font)) << "the engine font's wrapper is a script font";
    native.GetImpl().InvokeTextureRebuiltCallback(); // no handler: nothing happens

    std::vector<std::string> heard;
    // Comparing with the wrapper checks that the handler receives the very script object the test
    // holds, not a new wrapper for the same engine font.
    auto* first = ZorvaEngine::Font::AtlasRebuiltHandler::FromLambda(
        [&heard, font](ZorvaEngine::Font* rebuilt) { heard.push_back(rebuilt == font ? "first" : "first, other font"); });
    auto* second = ZorvaEngine::Font::AtlasRebuiltHandler::FromLambda(
        [&heard](ZorvaEngine::Font*) { heard.push_back("second"); });
    ZorvaEngine::Font::add_atlasRebuilt(first);
    ZorvaEngine::Font::add_atlasRebuilt(second);
    native.GetImpl().InvokeTextureRebuiltCallback();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), heard);

    ZorvaEngine::Font::remove_atlasRebuilt(first);
    heard.clear();
    // Calls the script side directly with the wrapper. Only the second handler is left, which
    // shows that removing one keeps the other.
    Invoke_Font_InvokeTextureRebuilt_Internal(reinterpret_cast<ScriptingObjectPtr>(font));
    EXPECT_EQ((std::vector<std::string>{"second"}), heard);
    ZorvaEngine::Font::remove_atlasRebuilt(second);
    // Removing the last handler leaves null and not an empty handler list, the state in which the
    // first callback of this test did nothing.
    EXPECT_EQ(nullptr, ZorvaEngine::Font::atlasRebuilt);
    EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(TextGeneratorScriptTest, ScriptFontsAndVertexDefaults)
{
    auto* made = Tarvik::New<ZorvaEngine::Font>();
    // The cached pointer is untyped and refers to the engine's base Object, so it is cast to that
    // first and only then down to the font.
    auto* native = static_cast<TextRendering::Font*>(static_cast<::Object*>(made->GetCachedPtr()));
    ASSERT_NE(nullptr, native) << "an empty engine font bound to the wrapper";
    EXPECT_FALSE(made->get_dynamic());
    EXPECT_FALSE(made->HasCharacter('A'));
    EXPECT_EQ(native->m_FontSize, made->get_fontSize());
    // The wrapper outlives its engine font; reading a property through it then raises a script
    // exception and does not touch the freed object.
    DestroyObjectHighLevel(native);
    EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { made->get_fontSize(); }).className);

    // The vertex defaults are static fields filled by the class initialiser. Reading them from C++
    // does not start it, so it is run explicitly first.
    Tarvik::EnsureClassInitialized<ZorvaEngine::UIVertex>();
    const ZorvaEngine::UIVertex& plain = ZorvaEngine::UIVertex::plainVertex;
    EXPECT_EQ(-1.0f, plain.normal.z);
    EXPECT_EQ(-1.0f, plain.tangent.w);
    EXPECT_EQ(1.0f, plain.tangent.x);
    EXPECT_EQ(255, plain.color.a);
    EXPECT_EQ(255, ZorvaEngine::UIVertex::defaultColor.r);
    EXPECT_EQ(0.0f, plain.uv3.x);
}
} // namespace
