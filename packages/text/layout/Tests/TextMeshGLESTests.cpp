// The mesh a 3D-like text uploads, drawn on Mesa with its atlas under an orthographic camera and read back:
// ink inside each glyph's quad, background around and between them, and the right-aligned line moved by its
// offset. One layout unit is one pixel.

#include "packages/text/layout/Tests/LayoutTestSupport.h"

#include "ScriptAPI/Core/Mesh.h"
#include "packages/text/layout/RGX_VertexPass.h"
#include "Tests/Support/GLTestContext.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace layouttest
{
namespace
{
using ZorvaEngine::Color32;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

// The 64 columns leave four beyond the 60-unit line, and the 16 rows leave six below a glyph 10
// high, so ink that strays right or down still lands on a pixel that is checked.
constexpr int kWidth = 64;
constexpr int kHeight = 16;
// The camera's view: x 0..64, y -16..0 (the text rectangle's top edge at 0).
constexpr float kBottom = -float(kHeight);

// Edges in layout units with y pointing up, so bottom is less than top. The brace lists in the
// test depend on this member order: {1, -10, 9, 0} is x 1..9, y -10..0.
struct Quad
{
    float left, bottom, right, top;
};

// SetUp builds the font, text, program and atlas. A test then calls Lay, which refills the text's
// mesh, and DrawUploadedMesh, which renders whatever that mesh holds at that moment. Pixels
// therefore belong to the latest Lay.
class TextMeshGLESTest : public LayoutTest
{
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        ASSERT_TRUE(m_Context.IsValid());
        {
            // The capture ends with this block, so messages from the layout and the draws are not
            // swallowed by it.
            LogCapture quiet;
            m_Api.Init(kContextLevelES32);
            m_Api.ResetState(m_Context.Record());
        }
        m_font = SampleFont(u"hi");
        // Every glyph's atlas box is (0, 0, 8, 10).
        m_font->m_atlasWidth = 100;
        // Both sizes must match the 100 × 200 texture made in BuildProgramAndAtlas. The 8 × 10 box
        // then ends at u 0.08 and v 0.05, which is the texel block filled there.
        m_font->m_atlasHeight = 200;
        m_text = NewRecordingText();
        m_text->variant = RecordingText::Variant::Mesh;
        // With render mode 0 the pass fills its buffers but uploads nothing, and DrawUploadedMesh
        // reads the mesh, not the buffers.
        m_text->m_renderMode = RGX_TextBase::kRenderAll;
        m_text->cornerTopLeft = Vector3{0, 0, 0};
        m_text->cornerBottomLeft = Vector3{0, kBottom, 0};
        // The right-aligned half of the test derives its shift of 40 from this 60, so the two
        // numbers change together.
        m_text->m_innerWidth = 60.0f;
        BuildProgramAndAtlas();
    }
    void TearDown() override
    {
        m_Api.gl.glDeleteTextures(1, &m_Atlas);
        // m_Program is still 0 when SetUp stopped before creating it; that value and 0xFFFFFFFF
        // are not handed to DeleteProgram.
        if (m_Program != 0xFFFFFFFFu && m_Program != 0)
            m_Api.DeleteProgram(m_Program);
        LayoutTest::TearDown();
    }

    // Returns void because the ASSERT macros require it. A failed one leaves just this function,
    // but gtest counts it as a fatal failure of SetUp and skips the test body.
    void BuildProgramAndAtlas()
    {
        // Locations 0, 1 and 2 are the attribute numbers DrawUploadedMesh enables. The version
        // directive has to be the very first text of the source.
        const char* vertex = "#version 300 es\n"
                             "layout(location = 0) in vec3 position;\n"
                             "layout(location = 1) in vec2 uv;\n"
                             "layout(location = 2) in vec4 color;\n"
                             "uniform mat4 viewProjection;\n"
                             "out vec2 vUv;\nout vec4 vColor;\n"
                             "void main() { gl_Position = viewProjection * vec4(position, 1.0); vUv = uv; "
                             "vColor = color; }\n";
        // Red comes out as vertex red times atlas alpha, so a white vertex gives 255 on covered
        // texels and 0 elsewhere. Alpha is fixed at 1 and carries no information.
        const char* fragment = "#version 300 es\nprecision mediump float;\n"
                               "uniform sampler2D atlas;\nin vec2 vUv;\nin vec4 vColor;\nout vec4 c;\n"
                               "void main() { c = vec4(vColor.rgb * texture(atlas, vUv).a, 1.0); }\n";
        uint32_t vs = m_Api.CreateShader(kShaderStageVertex, vertex);
        uint32_t fs = m_Api.CreateShader(kShaderStageFragment, fragment);
        ASSERT_TRUE(m_Api.CheckShader(vs));
        ASSERT_TRUE(m_Api.CheckShader(fs));
        m_Program = m_Api.CreateProgram(vs, 0, 0, 0, fs);
        m_Api.LinkProgram(m_Program);
        ASSERT_TRUE(m_Api.CheckProgram(m_Program));

        // Coverage 255 inside the glyphs' shared atlas box, 0 elsewhere: a quad sampling the wrong texels stays dark.
        std::vector<uint8_t> texels(100 * 200 * 4, 0);
        // Row 0 of the data is v 0, so the filled block touches the texture's origin. The last
        // byte set, for x 7, y 9, k 3, is (9 * 100 + 7) * 4 + 3 = 3631.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 8; ++x)
                for (int k = 0; k < 4; ++k)
                    texels[(y * 100 + x) * 4 + k] = 255;
        m_Api.gl.glGenTextures(1, &m_Atlas);
        m_Api.gl.glActiveTexture(GL_TEXTURE0);
        m_Api.gl.glBindTexture(GL_TEXTURE_2D, m_Atlas);
        // Linear filtering would mix edge texels with the empty ones beside them and break the
        // exact 0 or 255 comparison. The default minifying filter also needs mipmaps, and this
        // texture has just level 0.
        m_Api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        m_Api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The glyph box starts at the texture's edge. Clamping keeps a coordinate slightly below 0
        // on a filled texel, where repeating would wrap to an empty one on the far side.
        m_Api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_Api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_Api.gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 100, 200, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }

    // Draws the mesh the pass uploaded (positions, first UVs, colours, indices) and returns the red channel
    // of every pixel, bottom row first.
    std::vector<uint8_t> DrawUploadedMesh()
    {
        ZorvaEngine::Mesh* mesh = m_text->m_mesh;
        Tarvik::Array<Vector3>* positions = mesh->get_vertices();
        Tarvik::Array<Vector2>* uvs = mesh->get_uv();
        Tarvik::Array<Color32>* colors = mesh->get_colors32();
        Tarvik::Array<int32_t>* indices = mesh->GetIndices(0);
        EXPECT_TRUE(positions != nullptr && uvs != nullptr && colors != nullptr && indices != nullptr);
        // ASSERT cannot be used in a function that returns a value, so the failure is reported
        // above and the empty result then fails the size check in ExpectInkExactlyIn.
        if (positions == nullptr || uvs == nullptr || colors == nullptr || indices == nullptr)
            return {};
        const int32_t n = positions->Length();
        EXPECT_EQ(n, uvs->Length());
        EXPECT_EQ(n, colors->Length());
        EXPECT_LT(0, indices->Length());
        // Five floats and four bytes make a stride of 24, with position at offset 0, uv at 12 and
        // colour at 20. The attribute pointers below take their offsets from this struct.
        struct Vertex
        {
            float x, y, z, u, v;
            uint8_t rgba[4];
        };
        std::vector<Vertex> vertices(n);
        for (int32_t i = 0; i < n; ++i)
        {
            const Vector3 p = (*positions)[i];
            const Vector2 t = (*uvs)[i];
            const Color32 c = (*colors)[i];
            vertices[i] = Vertex{p.x, p.y, p.z, t.x, t.y, {c.r, c.g, c.b, c.a}};
        }
        std::vector<uint32_t> triangles(indices->Length());
        for (int32_t i = 0; i < indices->Length(); ++i)
            triangles[i] = uint32_t((*indices)[i]);

        GLuint renderbuffer = 0;
        m_Api.gl.glGenRenderbuffers(1, &renderbuffer);
        m_Api.gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        m_Api.gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        FramebufferHandle target = m_Api.GenFramebuffer();
        m_Api.BindFramebuffer(0, target);
        m_Api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        EXPECT_EQ(GL_FRAMEBUFFER_COMPLETE, m_Api.gl.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER));
        m_Api.gl.glViewport(0, 0, kWidth, kHeight);
        // No depth buffer is attached, and blending would mix the fragment colour with the clear
        // colour, so both are switched off whatever state came before.
        m_Api.gl.glDisable(GL_DEPTH_TEST);
        m_Api.gl.glDisable(GL_BLEND);
        m_Api.SetCullMode(0);
        m_Api.gl.glClearColor(0, 0, 0, 1);
        m_Api.gl.glClear(GL_COLOR_BUFFER_BIT);

        GLuint vao = 0, buffers[2] = {0, 0};
        m_Api.gl.glGenVertexArrays(1, &vao);
        // The vertex array records the element buffer binding and the attribute pointers, so it is
        // bound before either is set.
        m_Api.gl.glBindVertexArray(vao);
        m_Api.gl.glGenBuffers(2, buffers);
        m_Api.gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        m_Api.gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                              GL_STATIC_DRAW);
        m_Api.gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        m_Api.gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(triangles.size() * sizeof(uint32_t)),
                              triangles.data(), GL_STATIC_DRAW);
        m_Api.gl.glEnableVertexAttribArray(0);
        m_Api.gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        m_Api.gl.glEnableVertexAttribArray(1);
        m_Api.gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                       reinterpret_cast<const void*>(offsetof(Vertex, u)));
        m_Api.gl.glEnableVertexAttribArray(2);
        // GL_TRUE normalises the bytes: 255 reaches the shader as 1.0, not 255.0.
        m_Api.gl.glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                       reinterpret_cast<const void*>(offsetof(Vertex, rgba)));

        // Orthographic camera over x 0..64, y -16..0, column-major.
        const float l = 0, r = float(kWidth), b = kBottom, t = 0;
        // Scales are 2/64 and 2/16, translations -1 and +1. Corner (0, 0) maps to (-1, 1), the top
        // left, and (64, -16) maps to (1, -1), the bottom right.
        const float viewProjection[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0,
                                          -(r + l) / (r - l), -(t + b) / (t - b), 0, 1};
        // glUniform calls write to the program in use, so this has to come before the matrix and
        // the sampler are set.
        m_Api.UseProgram(m_Program);
        m_Api.gl.glUniformMatrix4fv(m_Api.gl.glGetUniformLocation(m_Program, "viewProjection"), 1, GL_FALSE,
                                    viewProjection);
        m_Api.gl.glUniform1i(m_Api.gl.glGetUniformLocation(m_Program, "atlas"), 0);
        m_Api.gl.glActiveTexture(GL_TEXTURE0);
        m_Api.gl.glBindTexture(GL_TEXTURE_2D, m_Atlas);
        m_Api.gl.glDrawElements(GL_TRIANGLES, GLsizei(triangles.size()), GL_UNSIGNED_INT, nullptr);

        // glReadPixels takes its pixels from the read binding, which the draw binding made earlier
        // does not set.
        m_Api.BindFramebuffer(1, target);
        std::vector<uint8_t> rgba(kWidth * kHeight * 4, 0);
        // A row is 64 * 4 = 256 bytes, a multiple of the default pack alignment of 4, so rows
        // arrive without padding.
        m_Api.gl.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        EXPECT_TRUE(m_Api.CheckError(nullptr, __FILE__, __LINE__));

        m_Api.gl.glBindVertexArray(0);
        m_Api.gl.glDeleteVertexArrays(1, &vao);
        m_Api.gl.glDeleteBuffers(2, buffers);
        m_Api.DeleteFramebuffer(target, {0, m_Context.Native()});
        m_Api.gl.glDeleteRenderbuffers(1, &renderbuffer);

        std::vector<uint8_t> red(kWidth * kHeight, 0);
        for (int i = 0; i < kWidth * kHeight; ++i)
            red[i] = rgba[i * 4];
        return red;
    }

    // Uses the final vertex positions, after alignment. Two opposite corners are enough because
    // the quad is parallel to the axes.
    Quad QuadOf(int32_t i)
    {
        const RGX_CharacterInfo& r = Rec(i);
        return Quad{r.vertexBottomLeft.position.x, r.vertexBottomLeft.position.y, r.vertexTopRight.position.x,
                    r.vertexTopRight.position.y};
    }

    // Every pixel whose centre lies inside one of the quads is ink, every other one background.
    void ExpectInkExactlyIn(const std::vector<uint8_t>& red, const std::vector<Quad>& quads)
    {
        // Stops before the loop, which would otherwise index past the end of an empty result.
        ASSERT_EQ(size_t(kWidth * kHeight), red.size());
        int inkPixels = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // Centres lie on halves and the quad edges on whole numbers, so the strict
                // comparisons never meet a tie. For x 1..9 the centres 1.5 to 8.5 match, eight
                // columns; y -10..0 takes rows 6 to 15.
                const float cx = float(x) + 0.5f;
                const float cy = kBottom + float(y) + 0.5f;
                bool inside = false;
                for (const Quad& q : quads)
                    inside = inside || (cx > q.left && cx < q.right && cy > q.bottom && cy < q.top);
                const uint8_t value = red[y * kWidth + x];
                // Counts expected ink, not measured ink: a quad lying partly outside the view, or
                // two overlapping ones, would make the total differ from 2 * 8 * 10 = 160.
                inkPixels += inside ? 1 : 0;
                if (inside)
                    EXPECT_EQ(255, value) << "ink missing at " << x << "," << y;
                else
                    EXPECT_EQ(0, value) << "ink outside the quads at " << x << "," << y;
            }
        // Two glyphs of 8 × 10 pixels.
        EXPECT_EQ(160, inkPixels);
    }

    // Declared before m_Api, so the context is constructed first and destroyed after it.
    GLTestContext m_Context;
    ApiGLES m_Api;
    uint32_t m_Program = 0;
    GLuint m_Atlas = 0;
};

TEST_F(TextMeshGLESTest, UploadedLineDrawsEachGlyphInItsQuadAndRightAlignmentMovesTheInk)
{
    // Top-left: the baseline sits an ascender (8) below the top, each glyph spans pen + 1 .. pen + 9 and
    // baseline - 2 .. baseline + 8, so in pixels "h" covers x 1..9 and "i" x 11..19, rows -10..0.
    m_text->m_textAlignment = kAlignTop + kAlignLeft;
    ASSERT_TRUE(Lay(u"hi"));
    ASSERT_EQ(2, Count());
    const std::vector<Quad> left = {{1, -10, 9, 0}, {11, -10, 19, 0}};
    for (int32_t i = 0; i < 2; ++i)
    {
        // Once the records match these edges, a pixel failure below points to the uploaded mesh,
        // its UVs or its colours rather than to the placement.
        EXPECT_FLOAT_EQ(left[i].left, QuadOf(i).left) << i;
        EXPECT_FLOAT_EQ(left[i].right, QuadOf(i).right) << i;
        EXPECT_FLOAT_EQ(left[i].bottom, QuadOf(i).bottom) << i;
        EXPECT_FLOAT_EQ(left[i].top, QuadOf(i).top) << i;
    }
    const std::vector<uint8_t> leftPixels = DrawUploadedMesh();
    {
        SCOPED_TRACE("left");
        ExpectInkExactlyIn(leftPixels, left);
    }
    // The gap between the glyphs and the columns left of the first stay background.
    for (int x : {0, 9, 10, 20, 40})
        EXPECT_EQ(0, leftPixels[10 * kWidth + x]) << x;

    // Right: the line's width (60) less its advance (2 × 10) moves the ink right by 40.
    m_text->m_textAlignment = kAlignTop + kAlignRight;
    ASSERT_TRUE(Lay(u"hi"));
    std::vector<Quad> right = left;
    for (Quad& q : right)
    {
        // "h" moves to 41..49 and "i" to 51..59, both still within the 64 columns.
        q.left += 40;
        q.right += 40;
    }
    const std::vector<uint8_t> rightPixels = DrawUploadedMesh();
    {
        SCOPED_TRACE("right");
        ExpectInkExactlyIn(rightPixels, right);
    }
    // Row 10 has its centre at y -5.5, halfway up the glyphs. Column 5 was inside the left-aligned
    // "h" and must now be empty, while column 45 is inside the moved one.
    EXPECT_EQ(0, rightPixels[10 * kWidth + 5]);
    EXPECT_EQ(255, rightPixels[10 * kWidth + 45]);
}
} // namespace
} // namespace layouttest
