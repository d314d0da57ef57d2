/*
 * Runs real layout requests on a text component and keeps a trace of the hook calls, so that tests
 * can compare records, lines and trace with positions worked out by hand. A test calls Lay, which
 * empties the trace, stores the string and calls Request; from there GenerateMesh lays the text
 * out and, for the two component-like variants, goes on to the vertex pass. The hooks that clear,
 * move or draw geometry note their arguments and then call the base, so the base's work still
 * takes place. The accessors read the text's own records, so they describe the latest request and
 * not a saved copy.
 */
#pragma once
// The layout pass under test: a text that implements the component hooks by recording them (passes, clears,
// line moves, mask switches, uploads), as layout only or followed by the vertex pass as a 3D-like or a
// canvas-like text, a font whose metrics make positions easy to follow, and a fixture that runs a
// layout request the way a component does (parse when needed, request resets, mesh generation).
//
// The font: point size 10, scale 1, ascent 8, cap 7, baseline 0, descent -2, line height 12 (so the line gap
// is 2), tab width 5 with the asset's tab size 10. Every glyph is 8 wide, 10 high, bearing (1, 8), advance 10.
// At font size 10 one font unit is one layout unit, a line advances by 12 and a glyph's quad spans
// x = pen + 1 .. pen + 9 and y = baseline - 2 .. baseline + 8.

#include "ScriptAPI/Core/Material.h"
#include "packages/text/Tests/TextObjectTestSupport.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/components/RGX_CanvasSubMesh.h"
#include "packages/text/components/RGX_SubMesh.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextElement.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace layouttest
{
using namespace Zorva::Text;
using ZorvaEngine::TextCore::Glyph;
using ZorvaEngine::TextCore::GlyphRect;

class RecordingText final : public RGX_TextBase
{
    TARVIK_CLASS(RecordingText, RGX_TextBase)

public:
    // The adjustments as they stood on entry to one GenerateMesh call, before the layout could
    // change them.
    struct Pass
    {
        float fontSize;
        float widthAdjustment;
        float lineSpacingAdjustment;
    };
    // Record indices and the distance the line was pushed down: "A\nA<size=20>A</size>A" gives {2,
    // 3, 8}, which takes record 2 from baseline -12 to -20.
    struct Offset
    {
        int32_t first;
        int32_t last;
        float delta;
    };

    // One layout request, as the components' pre-render rebuild runs it.
    void Request()
    {
        // A truncated pass may have rewritten prepared characters, such as a soft hyphen turned
        // into '-', so the text is parsed again. The flag has to be read here, because
        // ResetLayoutRequest clears it.
        if (m_isInputParsingRequired || m_wasTruncated)
            ParseInputText();
        ResetLayoutRequest();
        GenerateMesh();
    }
    void GenerateMesh() override
    {
        // Noted before the layout runs, so a pass that is started over leaves its own entry: a
        // soft hyphen at a line's end gives two entries for one request.
        passes.push_back({m_fontSize, m_widthSqueezeStep, m_autoLineSpacing});
        // On false, as for an empty text, completed stays as it was and no vertex pass runs; Lay
        // reports this as false.
        if (!LayOutText())
            return;
        ++completed;
        if (variant != Variant::LayoutOnly)
            RunVertexPass();
    }

    // What the vertex pass does differently on the two components.
    enum class Variant
    {
        LayoutOnly,
        Mesh,
        Canvas,
    };
    int32_t DecorationVerticesPerCharacter() override
    {
        // Has to agree with CopyGlyphToBuffers, which hands the same volumetric flag to
        // WriteCharacterQuad for the mesh variant only.
        return variant == Variant::Mesh && m_isVolumetricText ? 8 : 4;
    }
    void RectCorners(ZorvaEngine::Vector3& bottomLeft, ZorvaEngine::Vector3& topLeft) override
    {
        // The corners come from fields, so a test can place the rectangle without setting up a
        // transform.
        bottomLeft = cornerBottomLeft;
        topLeft = cornerTopLeft;
    }
    void CopyGlyphToBuffers(int32_t index) override
    {
        if (variant == Variant::Mesh)
            WriteCharacterQuad(index, m_isVolumetricText);
        else
            WriteCharacterQuad(index);
    }
    // The canvas factor by render mode: overlay, camera, world space.
    float GlyphScaleFactor(float lossyScaleY) override
    {
        // The sign is dropped first, so a mirrored object keeps a positive factor: lossy scale -2
        // with an overlay canvas factor of 4 gives 2 / 4 = 0.5.
        const float lossy = lossyScaleY < 0 ? -lossyScaleY : lossyScaleY;
        if (variant != Variant::Canvas)
            return lossy;
        switch (canvasRenderMode)
        {
        case 0:
            return lossy / canvasScaleFactor;
        case 1:
            // Without a camera the object's scale is ignored and the factor is 1.
            return canvasHasCamera ? lossy : 1.0f;
        case 2:
            return lossy;
        default:
            return 1.0f;
        }
    }
    void BeforeMeshUpload() override
    {
        // Starting from 0, the first upload stores 25 and counts one write; the next one finds 25
        // and counts none.
        if (variant == Variant::Canvas && shaderChannels != 25)
        {
            shaderChannels |= 25;
            ++shaderChannelWrites;
        }
    }
    // Entry 0 stands for the main mesh. AfterSubMeshUpload appends material indices to the same
    // list, which therefore shows the order of the uploads.
    void AfterMainMeshUpload() override { uploads.push_back(0); }
    int32_t PrepareCharacters(Tarvik::Array<RGX_UnicodeChar>* parseBuffer) override
    {
        if (variant == Variant::Mesh)
            return PrepareCharactersForMesh(parseBuffer, meshSubObjects);
        if (variant == Variant::Canvas)
            return PrepareCharactersForCanvas(parseBuffer, canvasSubObjects);
        return RGX_TextBase::PrepareCharacters(parseBuffer);
    }
    ZorvaEngine::Mesh* SubMeshObjectMesh(int32_t materialIndex) override
    {
        // Tested before the arrays, so a test can make a sub-object that does exist count as
        // missing. The default of -1 matches no material.
        if (materialIndex == nullSubMesh)
            return nullptr;
        // The array, the index and the object in the slot are each checked before get_mesh; if one
        // fails, the result is nullptr.
        if (variant == Variant::Mesh && meshSubObjects != nullptr && materialIndex < meshSubObjects->Length() &&
            ZorvaEngine::Object::op_Implicit((*meshSubObjects)[materialIndex]))
            return (*meshSubObjects)[materialIndex]->get_mesh();
        if (variant == Variant::Canvas && canvasSubObjects != nullptr && materialIndex < canvasSubObjects->Length() &&
            ZorvaEngine::Object::op_Implicit((*canvasSubObjects)[materialIndex]))
            return (*canvasSubObjects)[materialIndex]->get_mesh();
        return nullptr;
    }
    void AfterSubMeshUpload(int32_t materialIndex) override { uploads.push_back(materialIndex); }
    void BuildUnderlineGeometry(ZorvaEngine::Vector3 start, ZorvaEngine::Vector3 end, int32_t& index,
                                float startScale, float endScale, float maxScale, float sdfScale,
                                Color32 color) override
    {
        // The index is copied before the base call, which takes it by reference and may advance
        // it, so the run holds the position where the line's vertices start.
        lineRuns.push_back({start, end, index, startScale, endScale, maxScale, sdfScale, color});
        RGX_TextBase::BuildUnderlineGeometry(start, end, index, startScale, endScale, maxScale, sdfScale, color);
    }
    void BuildHighlightGeometry(ZorvaEngine::Vector3 start, ZorvaEngine::Vector3 end, int32_t& index,
                                Color32 color) override
    {
        // Highlights have no scales; the four zeros only fill the record they share with the
        // underline runs.
        highlightRuns.push_back({start, end, index, 0, 0, 0, 0, color});
        RGX_TextBase::BuildHighlightGeometry(start, end, index, color);
    }
    void ClearLayoutGeometry(LayoutClear cause) override
    {
        clears.push_back(cause);
        RGX_TextBase::ClearLayoutGeometry(cause);
    }
    void OffsetLines(int32_t first, int32_t last, float delta) override
    {
        offsets.push_back({first, last, delta});
        RGX_TextBase::OffsetLines(first, last, delta);
    }
    bool IsMaskingEnabled() override { return masking; }
    // Counts the call and leaves masking as it is, so a later element can ask again: "AB" in a
    // width of 5 gives two switches.
    void DisableMask() override { ++maskSwitches; }
    using RGX_TextBase::RebuildNow;
    // Runs the whole request at once and adds to the trace without emptying it. The using line
    // above keeps the base's other overloads visible, which this override would otherwise hide.
    void RebuildNow() override
    {
        ++rebuilds;
        Request();
    }
    // Empties the trace only. The variant, the masking flag, rebuilds and shaderChannelWrites
    // survive, so a test that lays out twice must compare those counters with their earlier
    // values.
    void Forget()
    {
        uploads.clear();
        lineRuns.clear();
        highlightRuns.clear();
        passes.clear();
        clears.clear();
        offsets.clear();
        completed = 0;
        maskSwitches = 0;
    }

    std::vector<Pass> passes;
    std::vector<LayoutClear> clears;
    std::vector<Offset> offsets;
    int32_t completed = 0;
    bool masking = false;
    int32_t maskSwitches = 0;
    int32_t rebuilds = 0;

    struct Run
    {
        ZorvaEngine::Vector3 start;
        ZorvaEngine::Vector3 end;
        int32_t index;
        float startScale;
        float endScale;
        float maxScale;
        float sdfScale;
        Color32 color;
    };
    Variant variant = Variant::LayoutOnly;
    ZorvaEngine::Vector3 cornerBottomLeft{};
    ZorvaEngine::Vector3 cornerTopLeft{};
    // 0, 1 and 2 are the modes GlyphScaleFactor knows; another value gives a factor of 1.
    int32_t canvasRenderMode = 0;
    bool canvasHasCamera = false;
    float canvasScaleFactor = 1.0f;
    int32_t shaderChannels = 0;
    int32_t shaderChannelWrites = 0;
    // A material whose sub-mesh object counts as missing.
    int32_t nullSubMesh = -1;
    Tarvik::Array<RGX_SubMesh*>* meshSubObjects = nullptr;
    Tarvik::Array<RGX_CanvasSubMesh*>* canvasSubObjects = nullptr;
    std::vector<int32_t> uploads;
    std::vector<Run> lineRuns;
    std::vector<Run> highlightRuns;
};

class LayoutTest : public texttest::TextObjectTest
{
protected:
    static constexpr ZorvaEngine::TextCore::GlyphMetrics kGlyph{8, 10, 1, 8, 10};

    void SetUp() override
    {
        // The order matters: the base fixture comes first, and the font must exist before
        // NewRecordingText, which takes m_font and its default material.
        TextObjectTest::SetUp();
        m_settings = InstallSettings();
        // A character that a test wants measured as a sample glyph has to be listed here.
        m_font = SampleFont(u"ABCVabcv-\u00AD\u00A0\u2007\u2011\u202F\u2009\u2026\u4E00\u4E8C\u4E09\u56DB\u4E94 ");
        m_text = NewRecordingText();
    }
    RecordingText* NewRecordingText()
    {
        ::GameObject& object = CreateGameObject("Text", "RectTransform", nullptr);
        m_Objects.push_back(object.GetInstanceID());
        auto* go = reinterpret_cast<ZorvaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
        RecordingText* text = go->AddComponent<RecordingText>();
        text->m_fontAsset = m_font;
        text->m_sharedMaterial = m_font->m_defaultMaterial;
        text->m_mesh = NewMesh();
        text->m_orthographicMode = true;
        // Both sizes are needed: a request with auto sizing starts from m_fontSizeBase, one
        // without it keeps m_fontSize.
        text->m_fontSize = text->m_fontSizeBase = 10.0f;
        // Large enough that short texts neither wrap nor overflow ("ABC" takes 30 units); tests of
        // line ends narrow it themselves.
        text->m_innerWidth = 1000.0f;
        text->m_marginHeight = 1000.0f;
        return text;
    }
    // Glyph indices follow the code points' order from 1.
    RGX_FontAsset* SampleFont(const std::u16string& codes)
    {
        auto* asset = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>());
        asset->m_formatVersion = Tarvik::String::New(RGX_FontAsset::kFormatVersion);
        ZorvaEngine::TextCore::FaceInfo& face = asset->m_faceMetrics;
        face.m_PointSize = 10;
        face.m_Scale = 1;
        face.m_LineHeight = 12;
        face.m_AscentLine = 8;
        face.m_CapLine = 7;
        face.m_Baseline = 0;
        face.m_DescentLine = -2;
        face.m_SubscriptSize = 0.5f;
        face.m_TabWidth = 5;
        // Counting from 1 leaves 0 free for GlyphIndexOf to report a character the font lacks.
        // With the fixture's list A is 1, B 2, C 3 and V 4.
        uint32_t index = 1;
        for (char16_t code : codes)
        {
            auto* glyph = Tarvik::New<Glyph>(index++, kGlyph, GlyphRect(0, 0, 8, 10), 1.0f, 0);
            asset->m_glyphs->Add(glyph);
            asset->m_characters->Add(Tarvik::New<RGX_FontCharacter>(code, glyph));
        }
        // No style padding, so quads are the glyphs' boxes whatever the material.
        asset->m_regularWeight = 0;
        asset->m_boldWeight = 0;
        // Comes after the face values, glyphs and characters are in place, as the lookup read by
        // GlyphIndexOf must know them.
        asset->PrepareTables();
        asset->m_defaultMaterial = MaterialOf(RGX_ShaderProps::kBitmapShaderName);
        return asset;
    }
    RGX_SpriteAsset* SpriteSheet(std::initializer_list<std::pair<uint32_t, const char*>> entries)
    {
        RGX_SpriteAsset* asset = Sprites(entries);
        asset->m_defaultMaterial = MaterialOf(RGX_SpriteAsset::kShaderName);
        return asset;
    }
    uint32_t GlyphIndexOf(char16_t code)
    {
        RGX_FontCharacter* character = nullptr;
        m_font->get_characterLookup()->TryGetValue(code, character);
        return character == nullptr ? 0 : character->get_glyphIndex();
    }
    // Order counts: (A, V) and (V, A) are separate entries with separate keys. The pair shows in a
    // layout only while the text's m_useKerning is on.
    void AddPair(char16_t first, char16_t second, RGX_GlyphValueRecord a, RGX_GlyphValueRecord b, int32_t flags = 0)
    {
        RGX_GlyphAdjustment one{GlyphIndexOf(first), a};
        RGX_GlyphAdjustment two{GlyphIndexOf(second), b};
        auto* pair = Tarvik::New<RGX_PairAdjustment>(one, two);
        pair->m_Flags = flags;
        if (m_font->m_pairAdjustmentTable == nullptr)
            m_font->m_pairAdjustmentTable = Tarvik::New<RGX_PairAdjustmentTable>();
        RGX_PairAdjustmentTable& table = *m_font->m_pairAdjustmentTable;
        // The table can exist without its lookup, so each is created on its own when absent.
        if (table.m_recordLookup == nullptr)
            table.m_recordLookup = Tarvik::New<Tarvik::Dictionary<uint64_t, RGX_PairAdjustment*>>();
        table.m_recordLookup->Add(RGX_GlyphPairKey(one.m_GlyphIndex, two.m_GlyphIndex).key, pair);
    }

    // Sets the text and runs one request; true when the records were completed.
    bool Lay(const std::u16string& text, RecordingText* on = nullptr)
    {
        RecordingText* target = on == nullptr ? m_text : on;
        // Must come before the request: with completed back at 0, a value above 0 at the end can
        // only stem from this call.
        target->Forget();
        target->set_text(Tarvik::String::NewUtf16(text.data(), int32_t(text.size())));
        target->Request();
        return target->completed > 0;
    }
    const RGX_CharacterInfo& Rec(int32_t i, RecordingText* on = nullptr) const
    {
        // A reference into the text's live array, so it should be read before the next request
        // rewrites the records. The index is not checked.
        return (*(on == nullptr ? m_text : on)->get_textInfo()->characterInfo)[i];
    }
    const RGX_LineInfo& LineOf(int32_t i) const { return (*m_text->get_textInfo()->lineInfo)[i]; }
    int32_t Count(RecordingText* on = nullptr) const { return (on == nullptr ? m_text : on)->m_laidOutCount; }
    // m_currentLine is the index of the last line, hence the added one.
    int32_t Lines() const { return m_text->m_currentLine + 1; }
    // The first record of each line, from the records' line numbers.
    std::vector<int32_t> LineStarts() const
    {
        std::vector<int32_t> starts;
        // A line starts where the number differs from the previous record's: "AA AA" in a width of
        // 35 gives 0 and 3. No records give an empty list.
        for (int32_t i = 0; i < Count(); ++i)
            if (i == 0 || Rec(i).lineNumber != Rec(i - 1).lineNumber)
                starts.push_back(i);
        return starts;
    }
    std::u16string Characters() const
    {
        std::u16string s;
        // Takes the stored characters, so case styles and a soft hyphen turned into '-' show here,
        // not the source text.
        for (int32_t i = 0; i < Count(); ++i)
            s += Rec(i).character;
        return s;
    }

    RGX_PackageSettings* m_settings = nullptr;
    RGX_FontAsset* m_font = nullptr;
    RecordingText* m_text = nullptr;
};
} // namespace layouttest
