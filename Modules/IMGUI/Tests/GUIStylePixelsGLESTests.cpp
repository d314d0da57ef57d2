// Styles drawn in a repaint on Mesa and read back: a background fills exactly its rect, a fixed width
// narrows it, a clip cuts it at the clip's edge, and a label's glyphs cover pixels inside its text rect only;
// a script style drawn the same way; a text editor's composition drawn at its caret; a selection over several
// lines; a control holding the keyboard draws focused only inside the focused window.

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/IMGUI/AutoLayout.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "ScriptAPI/IMGUI/TextEditor.h"
#include "Tests/Support/BuiltinTextureCleanup.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace
{
// Blue is what the back buffer is cleared to, so a blue pixel counts as not drawn on.
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};

// The colour channels only: where the clip texture cuts, blending writes the destination colour with alpha 0.
bool SameColor(const shaderdraw::Pixel& a, const shaderdraw::Pixel& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Pixel rects in GUI coordinates: x right, y down from the top row.
struct Box
{
    // The box {10, 10, 54, 50} covers columns 10 to 53 and rows 10 to 49, which is 44 by 40
    // pixels. An empty box {} contains nothing, as x cannot be both at least 0 and below 0.
    int x0, y0, x1, y1; // half-open
    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Runs the GUI drawing on a 64 by 64 back buffer. A typical test calls BeginRepaint(), draws, ends
// the clip frame and compares CaptureAll() with the pixels it expects.
class GUIStylePixelsGLESTest : public FontFixture<RenderLoopGLESTest>
{
protected:
    void SetUp() override
    {
        FontFixture<RenderLoopGLESTest>::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
        ResolveStaticMeshVertexFormats();
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        // The fixture makes its own mapper and adds the two clip shaders to it. TearDown() empties
        // the slot before deleting the mapper, so the slot does not point to a deleted object.
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
        m_Mapper->AddShader(*LoadPlayerDataShader("Internal-GUITextureClip.shader"));
        m_Mapper->AddShader(*LoadPlayerDataShader("Internal-GUITextureClipText.shader"));
        TextRendering::TextRenderingModule::Initialize();
        InitializeIMGUIModule();
    }
    void TearDown() override
    {
        GUIState& state = GetGUIState();
        // Tests end their frames themselves, but a failed ASSERT can leave one between
        // BeginRepaint() and its end. Ending it here closes that frame too.
        state.m_GUIClipState.EndFrame(state.GetEvent());
        TextRendering::TextMeshGenerator::Flush();
        TextRendering::TextRenderingModule::Cleanup();
        // The matrices are shared state, so they go back to identity rather than carrying this
        // test's last frame over.
        SetGUIMatrices(Matrix4x4f::identity, Matrix4x4f::identity);
        // The GUI materials and the clip texture made on first use go with the test.
        for (Object* made :
             {static_cast<Object*>(GetGUIStyleTextureMaterial()), static_cast<Object*>(GetGUIStyleTextMaterial()),
              static_cast<Object*>(GetGUIClipTexture())})
            if (made != nullptr)
                DestroyObjectHighLevel(made);
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        DeleteObjectAndUnregister(m_Mapper);
        CleanupIMGUIModule();
        // Set by UseBuiltinTextures(); tests that did not call it have nothing to destroy here.
        if (m_BuiltinTextures)
            DestroyBuiltinTextures();
        // Goes after the modules are cleaned up and before the base fixture is torn down, the
        // reverse of the order in SetUp().
        m_Jobs.reset();
        FontFixture<RenderLoopGLESTest>::TearDown();
    }

    // Makes a 2 by 2 texture with the same colour in all four texels, so stretching it over a rect
    // of any size still gives that one colour.
    Texture2D& SolidTexture(const ColorRGBA32& color)
    {
        Texture2D& texture = NewTexture();
        EXPECT_TRUE(texture.InitTexture(2, 2, 4, 0));
        const std::vector<ColorRGBA32> texels(4, color);
        texture.SetPixels32(0, texels.data(), int64_t(texels.size()));
        texture.SetFilterMode(0);
        // The texels have to be set before the upload, which takes them to the device.
        texture.UploadTexture();
        return texture;
    }
    // The back buffer cleared blue and a repaint begun on display 0: the clip stack sets up the device.
    GUIState& BeginRepaint()
    {
        // Target, viewport and clear are repeated for each frame, so a loop over cases starts from
        // plain blue and sees nothing of the case before.
        m_Device->SetRenderTargets(BackBufferSetup());
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        GUIState& state = GetGUIState();
        GUIEvent& event = state.GetEvent();
        // The shared event is replaced by a fresh one, then made a repaint. Both must happen
        // before BeginFrame(), which is handed the event. The caller has to end the frame before
        // capturing.
        event = GUIEvent(0);
        event.type = GUIEvent::kRepaint;
        state.m_GUIClipState.BeginFrame(event);
        return state;
    }
    // Every pixel inside `inside` is `fill`, every other one the background.
    void ExpectFilled(const std::vector<Pixel>& pixels, const Box& inside, const Pixel& fill)
    {
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // The captured rows run from the bottom up while GUI rows run from the top down:
                // GUI row 0 is captured row 63, and GUI row 10 is row 53.
                const Pixel& p = At(pixels, x, 63 - y);
                const Pixel& expected = inside.Contains(x, y) ? fill : kBlue;
                // The order of the two conditions matters: the counter goes up for mismatched
                // pixels alone, and the first four of them get a message. With 100 wrong pixels
                // there are four messages, and the check below reports the 100.
                if (!SameColor(p, expected) && wrong++ < 4)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << ","
                                  << int(p[2]) << "," << int(p[3]);
            }
        EXPECT_EQ(0, wrong);
    }

    // The built-in textures (the white one draws cursors and selections), gone again with the test.
    void UseBuiltinTextures()
    {
        InitializeBuiltinTextures();
        m_BuiltinTextures = true;
    }
    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
    // Owned by the fixture through a raw pointer; TearDown() deletes it.
    ScriptMapper* m_Mapper = nullptr;
    bool m_BuiltinTextures = false;
};

TEST_F(GUIStylePixelsGLESTest, ABackgroundFillsItsRectAFixedWidthNarrowsItAndAClipCutsIt)
{
    GUIStyle style;
    style.m_Normal.m_Background = SolidTexture(ColorRGBA32(255, 0, 0, 255)).GetInstanceID();
    struct Case
    {
        float fixedWidth;
        bool clip;
        Box expected;
    };
    // The rect drawn is 44 by 40 at (10, 10), so unclipped it ends at 10 + 44 = 54 and 10 + 40 =
    // 50. A fixed width of 20 moves the right edge to 30, and a width of 0 leaves the rect's own.
    // The last case reaches 30 too, but by a clip that ends there.
    const Case cases[] = {
        {0, false, {10, 10, 54, 50}},
        {20, false, {10, 10, 30, 50}},
        {0, true, {10, 10, 30, 50}},
    };
    for (const Case& c : cases)
    {
        style.m_FixedWidth = c.fixedWidth;
        GUIState& state = BeginRepaint();
        if (c.clip)
            state.m_GUIClipState.Push(state.GetEvent(), Rectf(0, 0, 30, 64), Vector2f(0, 0), Vector2f(0, 0), false);
        style.Draw(state, Rectf(10, 10, 44, 40), GUIContent(), false, false, false, false);
        // Pops under the same condition as the push, and before the frame ends, so the clip stack
        // is balanced.
        if (c.clip)
            state.m_GUIClipState.Pop(state.GetEvent());
        state.m_GUIClipState.EndFrame(state.GetEvent());
        SCOPED_TRACE(testing::Message() << "fixed width " << c.fixedWidth << " clip " << c.clip << " box "
                                        << c.expected.x1);
        // The comparison is exact in both directions: a pixel missing inside the box fails like a
        // stray one outside.
        ExpectFilled(CaptureAll(), c.expected, kRed);
    }
}

TEST_F(GUIStylePixelsGLESTest, ALabelCoversPixelsInsideItsTextRectOnly)
{
    TextRendering::Font& font = NewDynamicFont(16);
    GUIStyle style;
    style.m_Font = font.GetInstanceID();
    style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
    // Just left and top are padded, which moves the text's corner by (4, 6) from that of the rect.
    style.m_Padding.left = 4;
    style.m_Padding.top = 6;
    GUIContent label;
    const uint16_t hi[] = {'H', 'i'};
    // The text is given as 16-bit units with an explicit count; the array has no terminator.
    label.text.AssignUnits(hi, 2);

    GUIState& state = BeginRepaint();
    const Vector2f size = style.CalcSize(state, label);
    // The measured size includes the left padding of 4, so this asks for more than 8 pixels of
    // text. It keeps the box below from being nearly empty.
    ASSERT_GT(size.x, 4 + 8.0f);
    // Upper-left alignment: the text rect starts at the padded corner.
    const Box textRect{8 + 4, 8 + 6, int(8 + size.x + 1), int(8 + size.y + 1)};
    // With the rect at (8, 8) the glyphs may start at (12, 14). The far edges of the box have one
    // pixel added before being cut to whole numbers: a measured width of 20.5 gives int(29.5) =
    // 29, so column 28, which the text half covers, still counts as inside.
    style.Draw(state, Rectf(8, 8, 50, 40), label, false, false, false, false);
    state.m_GUIClipState.EndFrame(state.GetEvent());

    const std::vector<Pixel> pixels = CaptureAll();
    // Any pixel that is not exactly the background counts as lit, so the faint edges of smoothed
    // glyphs are held to the text rect as well.
    int lit = 0, outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (!SameColor(At(pixels, x, 63 - y), kBlue))
            {
                ++lit;
                if (!textRect.Contains(x, y) && outside++ < 4)
                    ADD_FAILURE() << "coverage outside the text rect at (" << x << ", " << y << ")";
            }
    // Without this the check below would pass on an empty picture.
    EXPECT_GT(lit, 20);
    EXPECT_EQ(0, outside);
}

TEST_F(GUIStylePixelsGLESTest, ClippingCutsContentLargerThanThePaddedRect)
{
    TextRendering::Font& font = NewDynamicFont(16);
    GUIStyle style;
    style.m_Font = font.GetInstanceID();
    style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
    GUIContent label;
    const uint16_t wide[] = {'H', 'H', 'H', 'H', 'H', 'H', 'H', 'H'};
    label.text.AssignUnits(wide, 8);
    // Clipping 0 runs first and shows that eight letters really are wider than the rect. Otherwise
    // the empty margin found with clipping 1 would prove nothing.
    for (int32_t clipping : {0, 1})
    {
        style.m_Clipping = clipping;
        GUIState& state = BeginRepaint();
        // The rect covers columns 4 to 23 and its right edge lies at 24. The count below starts at
        // column 25, leaving column 24 for the half pixel at the edge.
        style.Draw(state, Rectf(4, 4, 20, 30), label, false, false, false, false);
        state.m_GUIClipState.EndFrame(state.GetEvent());
        const std::vector<Pixel> pixels = CaptureAll();
        // Counts the pixels to the right of the rect over the full height of the picture.
        int right = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 25; x < 64; ++x)
                right += SameColor(At(pixels, x, 63 - y), kBlue) ? 0 : 1;
        if (clipping == 1)
            EXPECT_EQ(0, right) << "nothing beyond the padded rect and its half pixel";
        else
            EXPECT_GT(right, 20) << "the text overflows the rect";
    }
}
} // namespace

namespace
{
TEST_F(GUIStylePixelsGLESTest, ACursorAfterTheLastCharacterAtTheRightEdgeStaysInside)
{
    UseBuiltinTextures();
    TextRendering::Font& font = NewDynamicFont(16);
    GUIStyle style;
    style.m_Font = font.GetInstanceID();
    GUIContent text;
    const uint16_t wide[] = {'H', 'H', 'H', 'H'};
    text.text.AssignUnits(wide, 4);
    // The right edge lies at 4 + 20 = 24, too narrow for the four letters, which the check for
    // index 4 confirms.
    const Rectf rect(4, 4, 20, 30);
    struct Case
    {
        int32_t index;
        // Expected distance from the reported cursor position to the column that is drawn.
        float shift;
    };
    // Index 1 lies between the first two letters and is drawn where it is reported. Index 4
    // follows the last letter, at or beyond the right edge, and is expected one pixel further
    // left.
    const Case cases[] = {{1, 0.0f}, {4, -1.0f}};
    for (const Case& c : cases)
    {
        GUIState& state = BeginRepaint();
        const Vector2f p = style.GetCursorPixelPosition(state, rect, text, c.index);
        if (c.index == 4)
        {
            // Makes sure the second case is the one meant: if the letters fitted the rect, there
            // would be no overflow to adjust for.
            ASSERT_GE(p.x, rect.x + rect.width) << "the text overflows the control";
        }
        style.DrawCursor(state, rect, text, c.index, ColorRGBAf(1, 0, 0, 1));
        state.m_GUIClipState.EndFrame(state.GetEvent());
        const std::vector<Pixel> pixels = CaptureAll();
        // Gathers the distinct columns that hold a red pixel. A cursor over many rows still adds
        // its column once, so a size of 1 means it is one pixel wide.
        std::vector<int> columns;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (SameColor(At(pixels, x, 63 - y), kRed) &&
                    std::find(columns.begin(), columns.end(), x) == columns.end())
                    columns.push_back(x);
        ASSERT_EQ(1u, columns.size()) << "index " << c.index;
        // The reported position can be fractional while a column is whole, so they may differ by
        // up to half a pixel.
        EXPECT_NEAR(p.x + c.shift, float(columns[0]), 0.5f) << "index " << c.index << " at " << p.x;
    }
}
} // namespace

namespace
{
TEST_F(GUIStylePixelsGLESTest, ASelectionOnOneLineSpansItsCursorPositions)
{
    UseBuiltinTextures();
    // Selections are drawn in green here, the cursor colour passed is red, and the text merges
    // with the blue background, so the green pixels are the selection alone.
    const shaderdraw::Pixel kGreen = {0, 255, 0, 255};
    TextRendering::Font& font = NewDynamicFont(16);
    GUIStyle style;
    style.m_Font = font.GetInstanceID();
    // Text in the background colour: only the selection shows.
    style.m_Normal.m_TextColor = ColorRGBAf(0, 0, 1, 1);
    GUIContent text;
    const uint16_t word[] = {'H', 'H', 'H', 'H'};
    text.text.AssignUnits(word, 4);
    const Rectf rect(4, 4, 56, 30);
    struct Case
    {
        int32_t first, last;
        bool enabled;
        bool drawn;
    };
    // The first case gives the ends in reverse order and must still select from 1 to 3. The second
    // is empty, and the third has a proper range but a disabled GUI; both must draw nothing.
    const Case cases[] = {{3, 1, true, true}, {2, 2, true, false}, {3, 1, false, false}};
    for (const Case& c : cases)
    {
        GUIState& state = BeginRepaint();
        state.m_Enabled = c.enabled ? 1 : 0;
        // Measured at the ordered ends 1 and 3, whichever way round the case passes them.
        const Vector2f p = style.GetCursorPixelPosition(state, rect, text, 1);
        const Vector2f q = style.GetCursorPixelPosition(state, rect, text, 3);
        const float lineHeight = style.GetLineHeight();
        ASSERT_GT(q.x, p.x);
        style.DrawWithTextSelection(state, rect, text, false, false, false, true, false, c.first, c.last,
                                    ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1));
        state.m_GUIClipState.EndFrame(state.GetEvent());
        // The flag belongs to the shared GUI state, so it is put back before the pixel checks and
        // the `continue` below.
        state.m_Enabled = 1;
        const std::vector<Pixel> pixels = CaptureAll();
        // The box starts inside out. If no green pixel is found, maxX is still -1, which is what
        // the cases without a selection check for.
        int minX = 64, maxX = -1, minY = 64, maxY = -1;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (SameColor(At(pixels, x, 63 - y), kGreen))
                {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        SCOPED_TRACE(testing::Message() << "first " << c.first << " last " << c.last << " enabled " << c.enabled);
        if (!c.drawn)
        {
            EXPECT_EQ(-1, maxX);
            continue;
        }
        // (p.x, p.y, q.x - p.x + 1, line height).
        EXPECT_NEAR(p.x, float(minX), 1.0f);
        // The last selected column is inclusive, so one is added to compare edges. If the cursor
        // positions were 15 and 37, columns 15 to 37 would be green and both sides would give 38.
        EXPECT_NEAR(q.x + 1, float(maxX + 1), 1.0f);
        EXPECT_NEAR(p.y, float(minY), 1.0f);
        EXPECT_NEAR(p.y + lineHeight, float(maxY + 1), 1.0f);
    }
}
} // namespace

namespace
{
TEST_F(GUIStylePixelsGLESTest, ARepaintOfTheDisplayDrawsAWindowWithItsStyle)
{
    // Must come before any script object is made, and lives to the end of the test, after the
    // hooks are uninstalled.
    scriptingtest::CoreModuleScriptScope scripts("IMGUI Pixels Domain", {"ZorvaEngine.IMGUIModule.dll"});
    // The window body runs with a skin: the test's default one.
    imguitest::InstallScriptHooks();
    ZorvaEngine::GUIStyle* windowStyle = Tarvik::New<ZorvaEngine::GUIStyle>();
    static_cast<GUIStyle*>(windowStyle->m_Ptr)->m_Normal.m_Background =
        SolidTexture(ColorRGBA32(255, 0, 0, 255)).GetInstanceID();
    ScriptingObjectPtr style = ZorvaEngine::ToScriptingObject(windowStyle);
    ScriptingObjectPtr function = imguitest::NewWindowFunction();
    imguitest::Receiver declarer("Declarer");
    // The window is declared on the layout event and the function does nothing on other events. It
    // captures by reference, so the style and the window function are declared ahead of it.
    declarer.body = [&](GUIState& state, int32_t)
    {
        if (state.GetEvent().type == GUIEvent::kLayout)
            GUIWindowList::DeclareWindow(state, 1, 0, Rectf(8, 12, 30, 20), function, GUIContent(), style, nullptr,
                                         false, false);
    };
    // From here on the receiver takes part in the display's events, until its node is unlinked at
    // the end of the test.
    declarer.Join();
    m_Device->SetRenderTargets(BackBufferSetup());
    m_Device->SetViewport(RectInt(0, 0, 64, 64));
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    GUIManager::RepaintDisplay(0);
    // The window is 30 by 20 at (8, 12), so its background must end at 8 + 30 = 38 and 12 + 20 =
    // 32.
    ExpectFilled(CaptureAll(), {8, 12, 38, 32}, kRed);
    // The picture shows just the background, so the record of calls is searched to check that the
    // window's body ran as well.
    EXPECT_NE(imguitest::Steer().calls.end(),
              std::find(imguitest::Steer().calls.begin(), imguitest::Steer().calls.end(), "Window 1 7"));
    // Unlinked before the hooks are uninstalled, so the display no longer has this local receiver
    // in its list when the test ends.
    declarer.node.Unlink();
    imguitest::UninstallScriptHooks();
}
} // namespace

namespace
{
TEST_F(GUIStylePixelsGLESTest, ACompositionIsUnderlinedAndTheCursorDrawnAtItsEnd)
{
    UseBuiltinTextures();
    // Green is both the text and its underline, and red is the cursor. The selection colour passed
    // below is the background's blue, so a filled selection would not add green pixels.
    const shaderdraw::Pixel kGreen = {0, 255, 0, 255};
    TextRendering::Font& font = NewDynamicFont(16);
    GUIStyle style;
    style.m_Font = font.GetInstanceID();
    // The underline takes the text colour; the capitals never reach the line's bottom where it lies.
    style.m_Normal.m_TextColor = ColorRGBAf(0, 1, 0, 1);
    GUIContent text;
    const uint16_t word[] = {'H', 'H', 'H', 'H'};
    text.text.AssignUnits(word, 4);
    const Rectf rect(4, 4, 56, 30);
    GUIState& state = BeginRepaint();
    const Vector2f p = style.GetCursorPixelPosition(state, rect, text, 1);
    const Vector2f q = style.GetCursorPixelPosition(state, rect, text, 3);
    const float lineHeight = style.GetLineHeight();
    // The line is 3 percent of the line height but at least one pixel. With a line height of 18,
    // 0.54 becomes 1, and the underline's top lies 17.1 - 1 = 16.1 below the top of the line.
    const float thickness = std::max(lineHeight * 0.03f, 1.0f);
    const float top = p.y + lineHeight * 0.95f - thickness;
    // The flag before the two indices is false in the one-line selection test and true here: the
    // range 1 to 3 is then drawn as a composition.
    style.DrawWithTextSelection(state, rect, text, false, false, false, true, true, 1, 3, ColorRGBAf(1, 0, 0, 1),
                                ColorRGBAf(0, 0, 1, 1));
    state.m_GUIClipState.EndFrame(state.GetEvent());
    const std::vector<Pixel> pixels = CaptureAll();
    int minX = 64, maxX = -1, rows = 0;
    std::vector<int> cursorColumns;
    for (int y = 0; y < 64; ++y)
    {
        bool rowHasLine = false;
        for (int x = 0; x < 64; ++x)
        {
            const Pixel& pixel = At(pixels, x, 63 - y);
            if (SameColor(pixel, kRed) &&
                std::find(cursorColumns.begin(), cursorColumns.end(), x) == cursorColumns.end())
                cursorColumns.push_back(x);
            // The letters are green too, so rows above the underline are left out. One row of
            // slack allows for a top edge that falls between two pixels.
            if (SameColor(pixel, kGreen) && float(y) >= top - 1.0f)
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                rowHasLine = true;
            }
        }
        // A row counts once however many pixels it has, so the sum is the height of the line.
        rows += rowHasLine ? 1 : 0;
    }
    EXPECT_NEAR(p.x, float(minX), 1.0f);
    EXPECT_NEAR(q.x + 1, float(maxX + 1), 1.0f);
    // A line one pixel thick may touch two rows when it does not start on a whole pixel, so
    // ceil(1) + 1 = 2 rows are allowed.
    EXPECT_LE(rows, int(std::ceil(thickness)) + 1) << "one thin line";
    ASSERT_EQ(1u, cursorColumns.size());
    // Compared with the position at index 3, the end of the composition, not its start.
    EXPECT_NEAR(q.x, float(cursorColumns[0]), 0.5f);
}
} // namespace

namespace
{
TEST_F(GUIStylePixelsGLESTest, AScriptStyleWithARedNormalBackgroundFillsExactlyItsRect)
{
    scriptingtest::CoreModuleScriptScope scripts("IMGUI Pixels Domain", {"ZorvaEngine.IMGUIModule.dll"});
    Texture2D& red = SolidTexture(ColorRGBA32(255, 0, 0, 255));
    ZorvaEngine::GUIStyle* style = Tarvik::New<ZorvaEngine::GUIStyle>();
    // The background is set through the script view of the normal state, not on the native record.
    // The red pixels below show that the value reaches what is drawn.
    style->get_normal()->set_background(
        ZorvaEngine::FromScriptingObject<ZorvaEngine::Texture2D>(ScriptingWrapperFor(&red)));
    Tarvik::Object* content = reinterpret_cast<Tarvik::Object*>(imguitest::NewContent(""));
    // The flag form, and control ID -1, which takes it too (a real ID would test the mouse against the rect).
    for (bool byControlID : {false, true})
    {
        BeginRepaint();
        const ZorvaEngine::Rect rect(10, 10, 44, 40);
        if (byControlID)
            style->Draw(rect, content, -1, false);
        else
            style->Draw(rect, content, false, false, false, false);
        GUIState& state = GetGUIState();
        state.m_GUIClipState.EndFrame(state.GetEvent());
        SCOPED_TRACE(byControlID ? "control ID -1" : "flags");
        // Both forms must give the same picture: 44 by 40 pixels from (10, 10), ending at 54 and
        // 50.
        ExpectFilled(CaptureAll(), {10, 10, 54, 50}, kRed);
    }
}
} // namespace

namespace
{
TEST_F(GUIStylePixelsGLESTest, ASelectionOverSeveralLinesFillsToTheRightEdgeThenWholeLinesThenToItsEnd)
{
    UseBuiltinTextures();
    const shaderdraw::Pixel kGreen = {0, 255, 0, 255};
    // Smaller than in the other tests, so that three lines fit into the 64 rows; the asserts below
    // check that they do.
    TextRendering::Font& font = NewDynamicFont(12);
    GUIStyle style;
    style.m_Font = font.GetInstanceID();
    // Invisible text: every selected pixel shows.
    style.m_Normal.m_TextColor = ColorRGBAf(0, 0, 0, 0);
    GUIContent text;
    // Line breaks take an index of their own. Index 1 follows the first letter of line one, 6 is
    // the start of line three, and 7 follows that line's first letter.
    const uint16_t lines[] = {'H', 'H', '\n', 'H', 'H', '\n', 'H', 'H'};
    text.text.AssignUnits(lines, 8);
    const Rectf rect(4, 4, 52, 56);
    // 4 + 52 = 56, exclusive, so the last column inside the rect is 55.
    const int right = int(rect.x + rect.width);
    struct Case
    {
        int32_t first, last;
        bool lastLineDrawn; // false when the selection ends at the start of its line
    };
    // The first two cases select the same range in both directions and must give the same bands.
    // The third ends at index 6, before any letter of the third line, so that line gets no band.
    const Case cases[] = {{1, 7, true}, {7, 1, true}, {1, 6, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " last " << c.last);
        GUIState& state = BeginRepaint();
        // The smaller index gives the top of the selection and the larger one its end, whichever
        // way the case is written.
        const Vector2f p = style.GetCursorPixelPosition(state, rect, text, std::min(c.first, c.last));
        const Vector2f q = style.GetCursorPixelPosition(state, rect, text, std::max(c.first, c.last));
        const float lineHeight = style.GetLineHeight();
        ASSERT_GT(lineHeight, 4.0f);
        ASSERT_NEAR(p.y + 2 * lineHeight, q.y, 1.0f) << "the text has three lines";
        ASSERT_LT(q.y + lineHeight, 64.0f);
        if (!c.lastLineDrawn)
        {
            // Confirms that index 6 really lies at the left edge of its line, which is why no band
            // is expected there.
            ASSERT_EQ(rect.x, q.x);
        }
        // The cursor colour is fully transparent, so the cursor cannot cover any of the green that
        // is measured.
        style.DrawWithTextSelection(state, rect, text, false, false, false, true, false, c.first, c.last,
                                    ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 1, 0, 1));
        state.m_GUIClipState.EndFrame(state.GetEvent());
        const std::vector<Pixel> pixels = CaptureAll();
        // Green columns [first, last] of a row; (-1, -1) when it has none.
        auto greenSpan = [&](int y)
        {
            int minX = -1, maxX = -1;
            for (int x = 0; x < 64; ++x)
                if (SameColor(At(pixels, x, 63 - y), kGreen))
                {
                    // Columns are visited from left to right, so the first green one fixes the
                    // start and the last one seen remains as the end.
                    minX = minX < 0 ? x : minX;
                    maxX = x;
                }
            return std::pair<int, int>(minX, maxX);
        };
        struct Band
        {
            float top;
            int from, to; // inclusive columns; from -1 when the band is empty
        };
        // The first line runs from the cursor position to column 55, the second from column 4 to
        // 55, and the third from column 4 up to and including the column of the end position.
        const Band bands[] = {
            {p.y, int(std::lround(p.x)), right - 1},
            {p.y + lineHeight, int(rect.x), right - 1},
            {q.y, c.lastLineDrawn ? int(rect.x) : -1, c.lastLineDrawn ? int(std::lround(q.x)) : -1},
        };
        // With a top of 4 and a line height of 14, rows 5 to 16 are compared. The band's outermost
        // rows are skipped, so neighbouring bands are not mixed up by rounding.
        for (const Band& band : bands)
        {
            // The rows well inside the band; its edge rows may round either way.
            for (int y = int(std::ceil(band.top)) + 1; y < int(band.top + lineHeight) - 1; ++y)
            {
                const std::pair<int, int> span = greenSpan(y);
                if (band.from < 0)
                {
                    EXPECT_EQ(-1, span.first) << "row " << y;
                    continue;
                }
                EXPECT_NEAR(band.from, span.first, 1) << "row " << y;
                EXPECT_NEAR(band.to, span.second, 1) << "row " << y;
            }
        }
        // Nothing above the first line or below the last.
        for (int y = 0; y < 64; ++y)
        {
            // One row of slack at either end, for the same rounding.
            if (float(y) < p.y - 1 || float(y) > q.y + lineHeight + 1)
            {
                EXPECT_EQ(-1, greenSpan(y).first) << "row " << y;
            }
        }
    }
}
} // namespace

namespace
{
TEST_F(GUIStylePixelsGLESTest, AControlHoldingTheKeyboardDrawsFocusedOnlyInsideTheFocusedWindow)
{
    scriptingtest::CoreModuleScriptScope scripts("IMGUI Pixels Domain", {"ZorvaEngine.IMGUIModule.dll"});
    imguitest::InstallScriptHooks();
    const shaderdraw::Pixel kGreen = {0, 255, 0, 255};
    // Green in the normal state and red when focused, so the colour of a window tells which state
    // its control was drawn in.
    GUIStyle control;
    control.m_Normal.m_Background = SolidTexture(ColorRGBA32(0, 255, 0, 255)).GetInstanceID();
    control.m_Focused.m_Background = SolidTexture(ColorRGBA32(255, 0, 0, 255)).GetInstanceID();
    // One keyboard-focusable control filling each window, drawn as a text field draws itself.
    int32_t controlIDs[3] = {};
    imguitest::Steer().windowBody = [&](int32_t window)
    {
        GUIState& state = GetGUIState();
        // The ID is asked for on each event, not just on repaint, because an immediate-mode
        // control has to request its ID in the same order in each pass to get the same one. The
        // IDs are kept by window number, which leaves entry 0 unused.
        controlIDs[window] = state.GetControlID(1, kGUIFocusKeyboard);
        if (state.GetEvent().type == GUIEvent::kRepaint)
            control.Draw2(state, Rectf(0, 0, 24, 24), GUIContent(), controlIDs[window], false);
    };
    ScriptingObjectPtr function = imguitest::NewWindowFunction();
    // Indexed by window number as well. The windows are 24 pixels square with a blue gap from
    // column 28 to 35 between them.
    const Box windows[3] = {{}, {4, 4, 28, 28}, {36, 4, 60, 28}};
    imguitest::Receiver declarer("Declarer");
    declarer.body = [&](GUIState& state, int32_t)
    {
        if (state.GetEvent().type != GUIEvent::kLayout)
            return;
        for (int32_t id : {1, 2})
            GUIWindowList::DeclareWindow(state, id, 0, Rectf(float(windows[id].x0), float(windows[id].y0), 24, 24),
                                         function, GUIContent(), nullptr, nullptr, false, false);
    };
    declarer.Join();
    // A first repaint just to learn the two control IDs, which the cases need before they can hand
    // one the keyboard. Its picture is not looked at.
    GUIManager::RepaintDisplay(0);
    ASSERT_NE(0, controlIDs[1]);
    ASSERT_NE(controlIDs[1], controlIDs[2]);

    struct Case
    {
        int32_t focusedWindow;  // clicked to take the focus
        int32_t keyboardWindow; // whose control holds the keyboard
        bool allowFocus;        // the display's allow-keyboard-focus flag
        bool red[3];            // per window: drawn focused
    };
    // In the second case window 2 has the focus while the keyboard belongs to the control in
    // window 1, so neither is red. The last one has window and control matching, but the display
    // does not allow keyboard focus.
    const Case cases[] = {
        {1, 1, true, {false, true, false}},
        {2, 1, true, {false, false, false}},
        {2, 2, true, {false, false, true}},
        {2, 2, false, {false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "focused " << c.focusedWindow << " keyboard " << c.keyboardWindow
                                        << " allow " << c.allowFocus);
        const Box& clicked = windows[c.focusedWindow];
        // Two pixels inside the window's corner: (6, 6) for window 1 and (38, 6) for window 2.
        GUIEvent click = imguitest::MakeEvent(GUIEvent::kMouseDown, float(clicked.x0 + 2), float(clicked.y0 + 2));
        // The window gets its focus from a dispatched mouse press instead of a value written into
        // the state; the ASSERT below confirms that the press had this effect.
        GetGUIManager().DispatchEvent(click, true);
        GUIDisplayFocusState& focus = GetGUIManager().GetFocusState(0);
        ASSERT_NE(nullptr, focus.windowList);
        ASSERT_EQ(c.focusedWindow, focus.windowList->GetFocusedWindowID());
        // Set after the click, so whatever handling the click does to the keyboard focus cannot
        // undo the case's values.
        focus.keyboardControl = controlIDs[c.keyboardWindow];
        focus.allowKeyboardFocus = c.allowFocus ? 1 : 0;
        m_Device->SetRenderTargets(BackBufferSetup());
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        GUIManager::RepaintDisplay(0);
        // Read after the repaint: it must still be the value the case set, in the allowed and in
        // the refused case alike.
        EXPECT_EQ(c.allowFocus ? 1 : 0, GetGUIManager().GetFocusState(0).allowKeyboardFocus)
            << "a window's refusal ends with the window";
        const std::vector<Pixel> pixels = CaptureAll();
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // The windows do not overlap, so at most one of them replaces the blue.
                Pixel expected = kBlue;
                for (int w : {1, 2})
                    if (windows[w].Contains(x, y))
                        expected = c.red[w] ? kRed : kGreen;
                const Pixel& p = At(pixels, x, 63 - y);
                if (!SameColor(p, expected) && wrong++ < 4)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << ","
                                  << int(p[2]);
            }
        EXPECT_EQ(0, wrong);
    }
    // The last case leaves the flag at 0. It belongs to the GUI manager and not to the test, so it
    // is set back to 1.
    GetGUIManager().GetFocusState(0).allowKeyboardFocus = 1;
    declarer.node.Unlink();
    imguitest::UninstallScriptHooks();
}
} // namespace

namespace
{
// The editor draws an input method's composition at its caret as an underlined selection, in place of nothing:
// the same pixels as the style drawing the composed text with that selection itself, and its own text stays.
TEST_F(GUIStylePixelsGLESTest, AnEditorDrawsTheCompositionAtItsCaretAsASelectionAndKeepsItsText)
{
    UseBuiltinTextures();
    scriptingtest::CoreModuleScriptScope scripts("IMGUI Pixels Domain", {"ZorvaEngine.IMGUIModule.dll"});
    imguitest::InstallScriptHooks();
    InputManager* input = CreateObjectFromCode<InputManager>();
    // The editor's composition text comes from this manager. At the end the slot is emptied before
    // the manager is deleted.
    SetManagerInSlot(ManagerContext::kInputManager, input);
    // The clock is a static function pointer shared by all styles, so the old one is kept and put
    // back at the end. The fixed time also keeps the captures comparable, as the caret cannot
    // blink between them.
    float (*savedClock)() = ZorvaEngine::GUIStyle::s_Realtime;
    ZorvaEngine::GUIStyle::s_Realtime = [] { return 0.0f; }; // the caret in its visible half
    // The drawing below is called straight from the test, not from within a script's GUI pass, so
    // the depth is raised by hand and set back to 0 at the end.
    GetGUIState().m_OnGUIDepth = 1;
    ZorvaEngine::GUI::SetActiveSkin(nullptr);

    TextRendering::Font& font = NewDynamicFont(16);
    ZorvaEngine::GUIStyle* style = Tarvik::New<ZorvaEngine::GUIStyle>();
    GUIStyle& native = *static_cast<GUIStyle*>(style->m_Ptr);
    native.m_Font = font.GetInstanceID();
    // Both states get the same colour, so the text looks the same whether it is drawn focused or
    // not.
    native.m_Normal.m_TextColor = native.m_Focused.m_TextColor = ColorRGBAf(0, 1, 0, 1);
    const ZorvaEngine::Rect rect(2, 4, 60, 30);
    // The reference and the editor use the same ID, and it holds the keyboard, so both are drawn
    // as the same control.
    const int32_t id = 5;
    ZorvaEngine::GUIUtility::set_keyboardControl(id);

    // Draws one whole frame around `body` and returns its pixels, so the captures compared below
    // differ in nothing but what the body draws.
    const auto draw = [&](const std::function<void()>& body)
    {
        BeginRepaint();
        body();
        GUIState& state = GetGUIState();
        state.m_GUIClipState.EndFrame(state.GetEvent());
        return CaptureAll();
    };
    // Reference: the style itself with the composed text and the composition selected as one.
    auto* composed = Tarvik::New<ZorvaEngine::GUIContent>(Tarvik::String::New("abcXYdef"));
    // "XY" put at index 3 of "abcdef" gives "abcXYdef", in which the composition covers indices 3
    // to 5.
    const std::vector<Pixel> expected = draw([&] { style->DrawWithTextSelection(rect, composed, id, 3, 5, true); });

    ZorvaEngine::TextEditor* editor = Tarvik::New<ZorvaEngine::TextEditor>();
    editor->set_text(Tarvik::String::New("abcdef"));
    editor->style = style;
    editor->controlId = id;
    editor->fieldRect = rect;
    // Caret and anchor are equal, so the editor starts without a selection of its own.
    editor->set_caret(3);
    editor->set_anchor(3);
    input->SetCompositionString("XY");
    const std::vector<Pixel> drawn = draw([&] { editor->DrawEditor(editor->get_text()); });
    // The composition must appear in the picture alone: the text stays at six letters and the
    // caret at 3, not at 5.
    EXPECT_EQ("abcdef", editor->get_text()->ToUtf8());
    EXPECT_EQ(3, editor->caret);

    int differing = 0, green = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        // Both captures have the same row order, so they can be compared by index without turning
        // them over.
        differing += SameColor(drawn[i], expected[i]) ? 0 : 1;
        // Counts clearly green pixels and leaves out faint glyph edges. It guards against two
        // empty pictures passing as equal.
        green += drawn[i][1] > 128 && drawn[i][0] < 100 ? 1 : 0;
    }
    EXPECT_EQ(0, differing) << "the composition drawn where the composed text has it";
    EXPECT_GT(green, 20) << "text was drawn";
    // A selection running back from the caret is not shown twice around the composition: the text after it
    // starts at the selection's far end.
    editor->set_anchor(1);
    // The anchor at 1 and the caret at 3 now select "bc". The picture must still match the same
    // reference, with no letter missing or repeated.
    const std::vector<Pixel> backwards = draw([&] { editor->DrawEditor(editor->get_text()); });
    int differingBackwards = 0;
    for (size_t i = 0; i < backwards.size(); ++i)
        differingBackwards += SameColor(backwards[i], expected[i]) ? 0 : 1;
    EXPECT_EQ(0, differingBackwards);
    // Back to no selection, so the remaining steps start from the same editor state as the first
    // draw.
    editor->set_anchor(3);

    // The candidate window goes under the caret after the composition.
    const ZorvaEngine::Vector2 end = style->GetCursorPixelPosition(ZorvaEngine::Rect(0, 0, 60, 30), composed, 5);
    // The reference position was taken in a rect at (0, 0) while the field lies at (2, 4), hence
    // the + 2 and + 4. The line height moves the point from the top of the caret to its bottom.
    EXPECT_FLOAT_EQ(end.x + 2, input->GetCompositionCursorPos().x);
    EXPECT_FLOAT_EQ(end.y + 4 + style->get_lineHeight(), input->GetCompositionCursorPos().y);

    // A text shorter than the caret (the caller's text changed under the editor) still draws.
    draw([&] { editor->DrawEditor(Tarvik::String::New("ab")); });
    EXPECT_EQ("abcdef", editor->get_text()->ToUtf8());

    // Without a composition the plain text shows: the two composed letters and their underline are gone.
    input->SetCompositionString("");
    const std::vector<Pixel> plain = draw([&] { editor->DrawEditor(editor->get_text()); });
    int changed = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        changed += SameColor(plain[i], drawn[i]) ? 0 : 1;
    // Compared with the picture that has the composition: "def" moves left by two letters and the
    // underline goes, so a fair number of pixels must differ.
    EXPECT_GT(changed, 20);

    GetGUIState().m_OnGUIDepth = 0;
    ZorvaEngine::GUIStyle::s_Realtime = savedClock;
    SetManagerInSlot(ManagerContext::kInputManager, nullptr);
    DeleteObjectAndUnregister(input);
    imguitest::UninstallScriptHooks();
}
} // namespace

namespace
{
TEST_F(GUIStylePixelsGLESTest, TwoLaidOutButtonsInARowStandWhereTheLayoutPutsThem)
{
    scriptingtest::CoreModuleScriptScope scripts("IMGUI Pixels Domain", {"ZorvaEngine.IMGUIModule.dll"});
    imguitest::InstallScriptHooks();
    using ZorvaEngine::AutoLayout;
    Texture2D& red = SolidTexture(ColorRGBA32(255, 0, 0, 255));
    ZorvaEngine::GUIStyle* style = Tarvik::New<ZorvaEngine::GUIStyle>();
    style->get_normal()->set_background(
        ZorvaEngine::FromScriptingObject<ZorvaEngine::Texture2D>(ScriptingWrapperFor(&red)));
    auto* previousScreen = ZorvaEngine::GUILayoutUtility::s_ScreenSize;
    // Gives the layout the size of the 64 by 64 back buffer. The pointer is static, so the
    // previous function is put back at the end.
    ZorvaEngine::GUILayoutUtility::s_ScreenSize = [] { return ZorvaEngine::Vector2(64, 64); };
    // A fixed area from (4, 8), 56 wide: the spacer pushes the second 12-wide button to the area's right edge.
    imguitest::Receiver row("Row");
    // Runs the same calls for whichever event it gets, since a layout pass records the controls
    // and the repaint finds them again in the same order. Calls made on one event alone would
    // break that match.
    row.body = [&](GUIState&, int32_t layoutType)
    {
        ZorvaEngine::GUIUtility::BeginGUI(0, 9, 1);
        AutoLayout::BeginFixedArea(ZorvaEngine::Rect(4, 8, 56, 20));
        AutoLayout::BeginRow(nullptr);
        AutoLayout::PushButton(ZorvaEngine::GUIContent::get_Empty(), style,
                               AutoLayout::Options({AutoLayout::WidthOption(12), AutoLayout::HeightOption(10)}));
        // Takes what the two buttons leave of the row: 56 - 12 - 12 = 32 pixels.
        AutoLayout::FlexibleSpacer();
        AutoLayout::PushButton(ZorvaEngine::GUIContent::get_Empty(), style,
                               AutoLayout::Options({AutoLayout::WidthOption(12), AutoLayout::HeightOption(10)}));
        AutoLayout::EndRow();
        AutoLayout::EndFixedArea();
        ZorvaEngine::GUIUtility::EndGUI(layoutType);
    };
    row.Join();
    m_Device->SetRenderTargets(BackBufferSetup());
    m_Device->SetViewport(RectInt(0, 0, 64, 64));
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    GUIManager::RepaintDisplay(0);
    const std::vector<Pixel> pixels = CaptureAll();
    // The first button spans 4 to 4 + 12 = 16. The area ends at 4 + 56 = 60, so the second starts
    // at 60 - 12 = 48. Both are 10 high from row 8, ending at 18.
    const Box buttons[2] = {{4, 8, 16, 18}, {48, 8, 60, 18}};
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // ExpectFilled() takes a single box, so the two buttons are checked here by hand in
            // the same way.
            const bool inside = buttons[0].Contains(x, y) || buttons[1].Contains(x, y);
            const Pixel& p = At(pixels, x, 63 - y);
            if (!SameColor(p, inside ? kRed : kBlue) && wrong++ < 4)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << ","
                              << int(p[2]);
        }
    EXPECT_EQ(0, wrong);
    // The receiver leaves the list before the screen size function and the hooks its body relies
    // on are taken away.
    row.node.Unlink();
    ZorvaEngine::GUILayoutUtility::s_ScreenSize = previousScreen;
    imguitest::UninstallScriptHooks();
}
} // namespace
