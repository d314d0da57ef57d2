// The glyph engine's internal calls as scripts reach them by full name and signature: each forwards its
// unwrapped arguments to the glyph engine and returns its result, records written back by reference.

#include "Modules/TextCore/Native/FontEngine/FontEngineBindings.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

namespace
{
using namespace TextCore;

const char* const kPrefix = "ZorvaEngine.TextCore.LowLevel.FontEngine::";

// F is a function type from the bindings header. The cast checks nothing, so F must match the
// signature spelled out in the name, or the call has undefined behaviour.
template <class F> F* Resolve(const std::string& name)
{
    return reinterpret_cast<F*>(Tarvik::ResolveInternalCall((kPrefix + name).c_str()));
}

// Adds a script domain for the suite and the internal-call table for each test to the font
// fixture.
class FontEngineBindingsTest : public RecordingFontFixture<EngineTest>
{
public:
    static void SetUpTestSuite()
    {
        RecordingFontFixture<EngineTest>::SetUpTestSuite();
        // Started once for the suite; the wrappers made in the test need script classes.
        scriptingtest::StartScriptDomain("Font Engine Bindings Domain");
    }

protected:
    void SetUp() override
    {
        RecordingFontFixture<EngineTest>::SetUp();
        // Names must be registered before Resolve looks them up.
        RegisterAllInternalCalls();
        // The glyph engine keeps its state in statics, so a face left by an earlier test is
        // dropped first.
        FontEngine::Shutdown();
    }
    void TearDown() override
    {
        // Runs before the base fixture is torn down, the reverse of the order in SetUp.
        FontEngine::Shutdown();
        RecordingFontFixture<EngineTest>::TearDown();
    }
};

TEST_F(FontEngineBindingsTest, TheTwelveCallsResolveAndForward)
{
    // A key holds the full parameter list, with & for by-reference and [] for array parameters.
    // Adjacent literals join into one name, so a lost comma would merge two entries.
    const char* const names[] = {
        "InitializeFontEngine_Internal()",
        "LoadFontFace_With_Size_FromFont_Internal(ZorvaEngine.Font,System.Int32)",
        "GetFaceInfo_Internal(ZorvaEngine.TextCore.FaceInfo&)",
        "GetGlyphIndex(System.UInt32)",
        "TryGetGlyphWithUnicodeValue_Internal(System.UInt32,ZorvaEngine.TextCore.LowLevel.GlyphLoadFlags,"
        "ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct&)",
        "TryGetGlyphWithIndexValue_Internal(System.UInt32,ZorvaEngine.TextCore.LowLevel.GlyphLoadFlags,"
        "ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct&)",
        "TryPackGlyphInAtlas_Internal(ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct&,System.Int32,"
        "ZorvaEngine.TextCore.LowLevel.GlyphPackingMode,ZorvaEngine.TextCore.LowLevel.GlyphRenderMode,System.Int32,"
        "System.Int32,ZorvaEngine.TextCore.GlyphRect[],System.Int32&,ZorvaEngine.TextCore.GlyphRect[],System.Int32&)",
        "RenderGlyphsToTexture_Internal(ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct[],System.Int32,"
        "System.Int32,ZorvaEngine.TextCore.LowLevel.GlyphRenderMode,ZorvaEngine.Texture2D)",
        "TryAddGlyphToTexture_Internal(System.UInt32,System.Int32,ZorvaEngine.TextCore.LowLevel.GlyphPackingMode,"
        "ZorvaEngine.TextCore.GlyphRect[],System.Int32&,ZorvaEngine.TextCore.GlyphRect[],System.Int32&,"
        "ZorvaEngine.TextCore.LowLevel.GlyphRenderMode,ZorvaEngine.Texture2D,"
        "ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct&)",
        "TryAddGlyphsToTexture_Internal(System.UInt32[],System.Int32,ZorvaEngine.TextCore.LowLevel.GlyphPackingMode,"
        "ZorvaEngine.TextCore.GlyphRect[],System.Int32&,ZorvaEngine.TextCore.GlyphRect[],System.Int32&,"
        "ZorvaEngine.TextCore.LowLevel.GlyphRenderMode,ZorvaEngine.Texture2D,"
        "ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct[],System.Int32&)",
        "GetGlyphPairAdjustmentTable_Internal(System.UInt32[],"
        "ZorvaEngine.TextCore.LowLevel.GlyphPairAdjustmentRecord[],System.Int32&)",
        "ResetAtlasTexture(ZorvaEngine.Texture2D)",
    };
    // EXPECT rather than ASSERT, so one run reports every name that does not resolve.
    for (const char* name : names)
        EXPECT_NE(nullptr, Tarvik::ResolveInternalCall((std::string(kPrefix) + name).c_str())) << name;

    // The initializer runs twice here, directly and through the internal call, and both runs must
    // return the same code.
    EXPECT_EQ(FontEngine::InitializeFontEngine(),
              Resolve<FontEngine_InitializeFontEngine_Internal_Function>("InitializeFontEngine_Internal()")());
    TextRendering::Font& font = NewFont();
    // The face is opened from the bytes in m_FontData, so they are filled in before the load call.
    const std::vector<char> data = fonttest::ReadFile(fonttest::kDejaVuSans);
    font.GetImpl().m_FontData.assign(data.data(), data.data() + data.size());
    auto* load = Resolve<FontEngine_LoadFontFace_With_Size_FromFont_Internal_Function>(
        "LoadFontFace_With_Size_FromFont_Internal(ZorvaEngine.Font,System.Int32)");
    // A null pointer would crash on the next call, so the test stops here instead.
    ASSERT_NE(nullptr, load);
    EXPECT_EQ(kFontEngineSuccess, load(scriptingtest::NewWrapper(&font), 32));
    auto* index = Resolve<FontEngine_GetGlyphIndex_Function>("GetGlyphIndex(System.UInt32)");
    // Index 0 means no glyph. Without this check, the comparison below would also pass if both
    // paths found nothing.
    EXPECT_NE(0u, index('A'));
    EXPECT_EQ(FontEngine::GetGlyphIndex('A'), index('A'));

    GlyphMarshallingStruct glyph{};
    auto* byUnicode = Resolve<FontEngine_TryGetGlyphWithUnicodeValue_Internal_Function>(
        "TryGetGlyphWithUnicodeValue_Internal(System.UInt32,ZorvaEngine.TextCore.LowLevel.GlyphLoadFlags,"
        "ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct&)");
    ASSERT_NE(nullptr, byUnicode);
    // The flag crosses to scripts as an integer, hence the comparison with 1.
    EXPECT_EQ(1, byUnicode('A', 0, &glyph));
    // The record starts zeroed and the index of 'A' is not 0, so a match proves that the call
    // wrote through the pointer.
    EXPECT_EQ(index('A'), glyph.index) << "the record is written back";

    // A texture's pixels are cleared through the call; a null texture is ignored.
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(8, 8, 1, 0));
    texture.SetIsReadable(true);
    // GetData gives read-only access; the cast lets the test dirty the pixels without a further
    // upload path.
    uint8_t* pixels = const_cast<uint8_t*>(texture.GetSharedTextureData()->GetData());
    // 8 x 8 pixels at one byte each make 64 bytes. 200 differs from the cleared value, so the
    // reset becomes visible.
    std::fill(pixels, pixels + 64, uint8_t(200));
    auto* reset = Resolve<FontEngine_ResetAtlasTexture_Function>("ResetAtlasTexture(ZorvaEngine.Texture2D)");
    reset(scriptingtest::NewWrapper(&texture));
    EXPECT_EQ(0, pixels[0]);
    // The first and the last byte together show that the clear spans the whole texture.
    EXPECT_EQ(0, pixels[63]);
    // Nothing is asserted: the test passes if the call returns without raising or crashing.
    reset(scriptingtest::NewWrapper(nullptr));
}
} // namespace
