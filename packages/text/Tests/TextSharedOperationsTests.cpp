// The operations both text components share, run on a canvas text: the pre-render rebuild and its active test,
// the per-frame scale check and the rescale of the second texture coordinates, the line shift, vertex uploads
// by channel, shared materials matched by atlas, and a layout that leaves the meshes alone.

#include "packages/text/Tests/CanvasTextTestSupport.h"

#include <cmath>
#include <limits>

namespace canvastexttest
{
// Adds one helper to the canvas text fixture, for tests that must start from a finished mesh
// instead of a text still waiting for its first pass.
class TextSharedOperationsTest : public CanvasTextTest
{
protected:
    // A text laid out and uploaded by one registry pass.
    RGX_CanvasText* Drawn(const char* content)
    {
        // The text waits for the registry pass, so its records and mesh can be read only after
        // Rebuild.
        RGX_CanvasText* text = NewText(content);
        Rebuild();
        // The expected count is the byte length, so content must be plain ASCII without tags. An
        // ASSERT needs a void function, so this is an EXPECT and the text is returned even after a
        // mismatch.
        EXPECT_EQ(int32_t(std::string(content).size()), text->get_textInfo()->characterCount);
        return text;
    }
};

TEST_F(TextSharedOperationsTest, AnInactiveTextRebuildsOnlyThroughRebuildNowIgnoringTheActiveState)
{
    // The text starts without a string and is disabled before any content arrives, so a count
    // other than zero can only come from a rebuild below.
    RGX_CanvasText* text = NewText(nullptr);
    text->set_enabled(false);
    // The fields are written directly, past the setters, so the parsing and change flags have to
    // be raised by hand or a rebuild would have no sign of the new string.
    text->m_text = Tarvik::String::New("ABCDE");
    text->m_isInputParsingRequired = true;
    text->m_havePropertiesChanged = true;

    // An inactive text returns early and leaves the change flag up, so the pending change is not
    // lost and can be picked up by a later rebuild.
    text->PrepareForRender();
    EXPECT_EQ(0, text->get_textInfo()->characterCount) << "inactive: nothing";
    EXPECT_TRUE(text->m_havePropertiesChanged);

    text->RebuildNow(true);
    EXPECT_EQ(5, text->get_textInfo()->characterCount);
    EXPECT_FALSE(text->m_ignoreActiveState) << "cleared by the rebuild";
    EXPECT_FALSE(text->m_havePropertiesChanged);

    // The flag does not outlive the call: the next plain request on the inactive text does nothing again.
    text->m_text = Tarvik::String::New("AB");
    text->m_isInputParsingRequired = true;
    // Five characters remain from "ABCDE"; had this call laid out the new string, the count would
    // be 2.
    text->RebuildNow();
    EXPECT_EQ(5, text->get_textInfo()->characterCount);
}

TEST_F(TextSharedOperationsTest, AWorldScaleChangeRewritesTheScaleChannelWithoutALayout)
{
    RGX_CanvasText* text = Drawn("ABC");
    const std::vector<Vector2> before = Uv2(text->get_mesh());
    const std::vector<Vector3> positions = Positions(text->get_mesh());
    ASSERT_FALSE(before.empty());
    // With a scale of zero the doubling check below would pass on 2 * 0 without proving anything.
    ASSERT_NE(0.0f, before[0].y);
    EXPECT_EQ(1.0f, text->m_previousLossyScale);
    // A size change behind the flags' back shows whether a layout ran: it would move the vertices.
    text->m_fontSize = 2 * kFontSize;
    // Just the y scale changes. The stored scale then reads 2, which shows that the check follows
    // the vertical scale.
    text->get_transform()->set_localScale(Vector3(1, 2, 1));

    // The stored scale goes from 1 to 2, so the y of each uploaded second coordinate is multiplied
    // by 2 / 1, while x must come through unchanged.
    text->PerFrameCheck();
    const std::vector<Vector2> after = Uv2(text->get_mesh());
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_FLOAT_EQ(2 * before[i].y, after[i].y) << i;
        EXPECT_EQ(before[i].x, after[i].x) << i;
    }
    EXPECT_EQ(2.0f, text->m_previousLossyScale);
    EXPECT_EQ(positions, Positions(text->get_mesh())) << "no layout";

    // An empty text never rescales and keeps the stored scale.
    text->m_text = Tarvik::String::New("");
    text->get_transform()->set_localScale(Vector3(1, 3, 1));
    // The transform now says 3 but the stored scale stays 2. The mesh still shows "ABC", because
    // the string was assigned without a rebuild.
    text->PerFrameCheck();
    EXPECT_EQ(2.0f, text->m_previousLossyScale);
    EXPECT_EQ(after, Uv2(text->get_mesh()));
}

TEST_F(TextSharedOperationsTest, ARescaleThatCannotScaleRebuildsTheWholeText)
{
    // The factor is read just for cases that do not rebuild; the others carry 1 as a filler.
    struct Case
    {
        float delta;
        bool rebuilds;
        float factor;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Multiplying by zero, an infinity or NaN would destroy the stored scales beyond recovery by a
    // later factor, so these deltas lead to a full layout. A negative delta counts by its
    // magnitude: -0.5 halves the channel and keeps its sign.
    for (const Case& c : {Case{0.0f, true, 1}, Case{inf, true, 1}, Case{-inf, true, 1}, Case{std::nanf(""), true, 1},
                          Case{3.0f, false, 3}, Case{-0.5f, false, 0.5f}})
    {
        SCOPED_TRACE(c.delta);
        RGX_CanvasText* text = Drawn("AB");
        const std::vector<Vector2> before = Uv2(text->get_mesh());
        const float firstX = Positions(text->get_mesh())[0].x;
        // Setting the size fields directly triggers nothing, so the new size shows up in the
        // vertices just when RescaleScaleChannel lays the text out again.
        text->m_fontSize = 2 * kFontSize;
        text->m_fontSizeBase = 2 * kFontSize;

        text->RescaleScaleChannel(c.delta);
        const std::vector<Vector3> positions = Positions(text->get_mesh());
        const std::vector<Vector2> after = Uv2(text->get_mesh());
        ASSERT_EQ(before.size(), after.size());
        // The line begins at x = -100, so a first vertex at -99 would land at -98 after a layout
        // at twice the size.
        if (c.rebuilds)
        {
            // Laid out again at the new size: glyphs twice as far from the left edge, a scale channel as fresh.
            EXPECT_FLOAT_EQ(-100 + 2 * (firstX + 100), positions[0].x);
            EXPECT_TRUE(std::isfinite(after[0].y));
            EXPECT_NE(0.0f, after[0].y);
        }
        else
        {
            // An unmoved first vertex proves that the doubled font size was not used, so the
            // channel was scaled in place.
            EXPECT_EQ(firstX, positions[0].x);
            for (size_t i = 0; i < after.size(); ++i)
                EXPECT_FLOAT_EQ(c.factor * before[i].y, after[i].y) << i;
        }
        ZorvaEngine::Object::DestroyImmediate(text->get_gameObject());
    }
}

TEST_F(TextSharedOperationsTest, OffsetLinesMovesOnlyTheGivenCharactersAndNotTheVerticesOfInvisibleOnes)
{
    struct Case
    {
        const char* text;
        bool visible;
    };
    // Index 5 is the letter F in the first string and the space in the second, so the same call
    // meets a visible and an invisible character.
    for (const Case& c : {Case{"ABCDEFG", true}, Case{"ABCDE FG", false}})
    {
        SCOPED_TRACE(c.text);
        RGX_CanvasText* text = Drawn(c.text);
        const int32_t count = text->get_textInfo()->characterCount;
        // Copies are needed here, since OffsetLines changes the text's own records in place.
        std::vector<RGX_CharacterInfo> before;
        for (int32_t i = 0; i < count; ++i)
            before.push_back(Record(text, i));
        ASSERT_EQ(c.visible, before[5].visible);

        // Both indices are inclusive, so 5 to 5 is a single character. A positive offset is
        // subtracted from y and moves the line down.
        text->OffsetLines(5, 5, 2);
        for (int32_t i = 0; i < count; ++i)
        {
            const RGX_CharacterInfo& r = Record(text, i);
            const float moved = i == 5 ? 2.0f : 0.0f;
            EXPECT_EQ(before[i].topLeft.y - moved, r.topLeft.y) << i;
            EXPECT_EQ(before[i].bottomRight.y - moved, r.bottomRight.y) << i;
            EXPECT_EQ(before[i].baseLine - moved, r.baseLine) << i;
            EXPECT_EQ(before[i].ascender - moved, r.ascender) << i;
            EXPECT_EQ(before[i].descender - moved, r.descender) << i;
            // The invisible character's metrics move with its line, but its vertex positions stay
            // where they were.
            const float vertexMoved = i == 5 && c.visible ? 2.0f : 0.0f;
            EXPECT_EQ(before[i].vertexBottomLeft.position.y - vertexMoved, r.vertexBottomLeft.position.y) << i;
            EXPECT_EQ(before[i].vertexTopRight.position.y - vertexMoved, r.vertexTopRight.position.y) << i;
            EXPECT_EQ(before[i].topLeft.x, r.topLeft.x) << i;
        }
        ZorvaEngine::Object::DestroyImmediate(text->get_gameObject());
    }
}

TEST_F(TextSharedOperationsTest, UploadVertexDataPushesOnlyTheFlaggedChannelsAndAlwaysRecomputesBounds)
{
    RGX_CanvasText* text = Drawn("AB");
    ZorvaEngine::Mesh* mesh = text->get_mesh();
    // A reference to the text's own arrays: writes here reach the mesh just when an upload copies
    // them.
    RGX_MeshInfo& buffer = (*text->get_textInfo()->meshInfo)[0];
    const std::vector<Vector3> uploaded = Positions(mesh);
    const ZorvaEngine::Bounds real = mesh->get_bounds();
    // The buffer is rewritten behind the mesh's back: moved right by 100, colours black.
    for (int32_t i = 0; i < buffer.positions->Length(); ++i)
    {
        (*buffer.positions)[i].x += 100;
        (*buffer.colors)[i] = ZorvaEngine::Color32(0, 0, 0, 255);
    }

    // Deliberately wrong bounds, centred at 500, reveal whether an upload that pushes no positions
    // still recomputes them.
    mesh->set_bounds(ZorvaEngine::Bounds(Vector3(500, 500, 0), Vector3(1, 1, 1)));
    text->UploadVertexData(8);
    EXPECT_EQ(uploaded, Positions(mesh)) << "flag 8 changes no vertex data";
    EXPECT_EQ(real.get_center(), mesh->get_bounds().get_center()) << "but the bounds are recomputed";
    EXPECT_EQ(255, (*mesh->get_colors32())[0].r);

    // Flag 16 sends the colours, while the shifted positions stay behind in the buffer.
    text->UploadVertexData(16);
    EXPECT_EQ(0, (*mesh->get_colors32())[0].r) << "colours only";
    EXPECT_EQ(uploaded, Positions(mesh));

    // Flag 1 sends the positions. All of them moved by 100, so the recomputed centre moves by 100
    // too.
    text->UploadVertexData(1);
    EXPECT_EQ(uploaded[0].x + 100, Positions(mesh)[0].x);
    EXPECT_FLOAT_EQ(real.get_center().x + 100, mesh->get_bounds().get_center().x);
}

TEST_F(TextSharedOperationsTest, AssignSharedMaterialsTakesOnlyAMaterialDrawingTheSameAtlas)
{
    RGX_CanvasText* text = Drawn("AB");
    Material* own = text->m_sharedMaterial;
    ASSERT_EQ(m_font->m_defaultMaterial, own);
    Material* otherAtlas = Coloured("Other atlas", ScriptTexture(1, 1, {ColorRGBA32(9, 9, 9, 255)}));
    Material* noAtlas = Made(Tarvik::New<Material>(ZorvaEngine::UI::Graphic::s_DefaultUI));
    Material* sameAtlas = Coloured("Same atlas");

    struct Case
    {
        Material* given;
        Material* expected;
    };
    // The order matters: both refused materials must come while the text still has its own,
    // because the last case replaces it for good.
    for (const Case& c : {Case{otherAtlas, own}, Case{noAtlas, own}, Case{sameAtlas, sameAtlas}})
    {
        auto* materials = Tarvik::Array<Material*>::New(1);
        (*materials)[0] = c.given;
        text->AssignSharedMaterials(materials);
        EXPECT_EQ(c.expected, text->m_sharedMaterial) << c.given->get_name()->ToUtf8();
        // The array handed back must agree with the field, also after a refusal.
        EXPECT_EQ(c.expected, (*text->SharedMaterials())[0]);
    }
}

TEST_F(TextSharedOperationsTest, LayoutTextOnlyFillsTheRecordsAndLeavesTheMeshesAsTheyWere)
{
    RGX_CanvasText* text = Drawn("AB");
    const std::vector<Vector3> uploaded = Positions(text->get_mesh());

    RGX_TextInfo* info = text->LayoutTextOnly(Tarvik::String::New("WXYZ"));
    // The result is the text's own record object and not a copy, so the call overwrites the
    // records of "AB".
    ASSERT_EQ(text->get_textInfo(), info);
    EXPECT_EQ(4, info->characterCount);
    EXPECT_EQ(U'Z', char32_t((*info->characterInfo)[3].character));
    // W and Z are three advances apart, 60 units in all.
    EXPECT_FLOAT_EQ(Record(text, 0).bottomLeft.x + 60, Record(text, 3).bottomLeft.x);
    // The set-up sized buffer 0 for four characters; the drawn quads are still those of "AB".
    const std::vector<Vector3> now = Positions(text->get_mesh());
    // The mesh may have grown for the longer string. Vertices past the old count must be zero, so
    // the added quads have no area.
    ASSERT_GE(now.size(), uploaded.size());
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(i < uploaded.size() ? uploaded[i] : Vector3(), now[i]) << i;
    // The mode reads render-all once the call returns, so a layout-only request does not carry
    // over into later rebuilds.
    EXPECT_EQ(RGX_TextBase::kRenderAll, text->get_renderMode());
}
} // namespace canvastexttest
