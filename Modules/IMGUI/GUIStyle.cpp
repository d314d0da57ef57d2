/*
 * Draws and measures the controls of a GUI style: background, image, text, cursor and selection.
 * Draw2 works out the hover, active and focus flags for Draw, which picks one of eight looks,
 * draws its background and then its content; measuring and cursor lookups run through the same
 * text mesh request as the drawing. DrawBackground has to come before DrawContent, because it puts
 * the visible clip rectangle in place even when there is no texture to draw. Two materials and two
 * font IDs are shared by all styles, filled on demand or from outside, and stay until
 * CleanupGUIStyleStatics resets them.
 */
#include "Modules/IMGUI/GUIStyle.h"

#include "Modules/IMGUI/GUIClip.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

using TextRendering::Font;
using TextRendering::TextMeshGenerator;

namespace
{
const char* const kStyleSource = "./Modules/IMGUI/GUIStyle";
constexpr uint32_t kGUIMaterialHideFlags = 61;

// Fonts are held as instance IDs, with 0 for none, so GetFont looks the object up again on each
// call and can fall through when an ID no longer gives a font.
int32_t s_DefaultFont = 0;
int32_t s_BuiltinFont = 0;
// Filled by MakeGUIMaterial on first use and shared by all styles, so whatever one draw sets on
// them stays set for the next.
PPtr<Material> s_TextureMaterial;
PPtr<Material> s_TextMaterial;

// Indexed by m_Alignment as row * 3 + column: each pair is the share of the free space put left of
// and above the content. Index 5 gives {1, 0.5}, which is flush right and vertically centred.
const Vector2f kAlignmentFactors[9] = {{0, 0},    {0.5f, 0}, {1, 0},    {0, 0.5f}, {0.5f, 0.5f},
                                       {1, 0.5f}, {0, 1},    {0.5f, 1}, {1, 1}};

// A style read from a file (a skin's) refers to textures of that file that may not be loaded yet.
Texture* ResolveTexture(int32_t instanceID)
{
    // The plain lookup goes first; only when it finds nothing does the persistent manager load the
    // object. ID 0 never reaches the manager and ends as null.
    PPtr<Texture> texture;
    texture.SetInstanceID(instanceID);
    if (Texture* loaded = texture)
        return loaded;
    PersistentManager* persistent = instanceID != 0 ? GetPersistentManagerPtr() : nullptr;
    return persistent != nullptr ? object_cast<Texture>(persistent->LoadByInstanceID(instanceID)) : nullptr;
}

// A look counts only if its background resolves to a texture; a state with just a text colour is
// passed over by ChooseState. Asking may load the texture as a side effect.
bool Qualifies(const GUIStyleState& state)
{
    return ResolveTexture(state.m_Background) != nullptr;
}

// Callers pass the fully multiplied tint, so the halving comes on top of the script colours: alpha
// 0.8 becomes 0.4 in a disabled GUI, while red, green and blue stay as they are.
ColorRGBAf HalveAlphaWhenDisabled(ColorRGBAf color, const GUIState& state)
{
    if (state.m_Enabled == 0)
        color.a *= 0.5f;
    return color;
}

// Rectangles that don't overlap give a width or height of exactly 0, never a negative one, which
// is what lets DrawContent test for == 0. For x spans 0 to 10 and 20 to 30, left is 20 and right
// is 10, so the width is clamped to 0.
Rectf Intersect(const Rectf& a, const Rectf& b)
{
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    return Rectf(left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f));
}

// Halves go up, for negative values too: 2.5 gives 3 and -2.5 gives -2.
float Round(float v)
{
    return std::floor(v + 0.5f);
}

// The slot is written only after everything succeeded, so a missing script mapper or shader
// returns null and the next call tries again. Callers must therefore handle null.
Material* MakeGUIMaterial(PPtr<Material>& slot, const char* shaderName)
{
    if (Material* existing = slot)
        return existing;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kGUIMaterialHideFlags);
    if (material == nullptr)
        return nullptr;
    // Bound once at creation, since the cached material is returned early on later calls.
    if (Texture* clip = GetGUIClipTexture())
        material->SetTexture(FastPropertyName("_GUIClipTexture").index, clip);
    slot = material;
    return material;
}

// Each pass of the material with the current device matrices.
void DrawTextMesh(TextMeshGenerator& mesh, const Rectf& textRect, Font& font)
{
    Material* material = GetGUIStyleTextMaterial();
    if (material == nullptr || !HasGfxDevice())
        return;
    // The text colour is already in the mesh through the tint given to GetTextMesh, so the
    // material stays white.
    material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(1, 1, 1, 1));
    // The material is shared between fonts, so the atlas has to be set again for each draw.
    Texture* atlas = ResolveTexture(font.GetAtlasTexture());
    material->SetTexture(FastPropertyName("_MainTex").index, atlas);
    GfxDevice& device = GetGfxDevice();
    // Both matrices are replaced for the text and put back after the last pass; without that,
    // later drawing would inherit the text's offset.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    // The mesh is positioned by the view matrix alone, with an identity world matrix. Snapping the
    // anchor keeps the glyphs on whole pixels.
    const Vector2f anchor = SnapPointToPixels(mesh.GetRawTextOffset(textRect));
    Matrix4x4f view;
    view.SetTranslate(Vector3f(anchor.x, anchor.y, 0));
    device.SetViewMatrix(view);
    device.SetWorldMatrix(Matrix4x4f::identity);
    Shader* shader = material->GetShader();
    const int32_t subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // A negative result means the pass can't be drawn; otherwise the value tells DrawSubMesh
        // which vertex channels the pass needs.
        const int32_t channels = material->SetPass(pass, GetGlobalPassContext(), subShader);
        if (channels < 0)
            continue;
        mesh.DrawSubMesh(device, uint32_t(channels), 0);
    }
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
}

// Used for cursors, selections and underlines. It goes through the same clip material as the
// textures, so the current GUI clip rectangle cuts it too, and it draws nothing when the material
// can't be made.
void DrawSolidRect(const Rectf& rect, const ColorRGBAf& color)
{
    if (Material* material = GetGUIStyleTextureMaterial())
        DrawGUITexture(rect, GetWhiteTexture(), color.ToRGBA32(), material, -1);
}
} // namespace

// The cast does no type check, so the object has to be one whose cached pointer is a GUIStyle. A
// null object gives null.
GUIStyle* GUIStyle::FromScript(ScriptingObjectPtr style)
{
    return style != nullptr ? static_cast<GUIStyle*>(ScriptingObjectGetCachedPtr(style)) : nullptr;
}

// Indices 0 to 3 are the off looks and 4 to 7 the on looks in the same order, so 5 is m_OnHover.
// The pointer leads into this style and is valid only as long as the style lives; any other index
// gives null.
GUIStyleState* GUIStyle::GetStyleStatePtr(int index)
{
    GUIStyleState* states[8] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    return index >= 0 && index < 8 ? states[index] : nullptr;
}

// The order is border, margin, padding, overflow for 0 to 3. As with the style states, the result
// points into this style, and an index outside the range gives null.
RectOffset* GUIStyle::GetRectOffsetPtr(int index)
{
    RectOffset* offsets[4] = {&m_Border, &m_Margin, &m_Padding, &m_Overflow};
    return index >= 0 && index < 4 ? offsets[index] : nullptr;
}

// Null clears the default, after which GetFont goes on to the builtin font for styles without
// their own.
void GUIStyle::SetDefaultFont(Font* font)
{
    s_DefaultFont = font != nullptr ? font->GetInstanceID() : 0;
}

// Tries the style's own font, then the default, then the remembered builtin one, and asks
// Font::GetDefaultFont only when all three fail. The result can still be null, so callers check
// it.
Font* GUIStyle::GetFont() const
{
    PPtr<Font> font;
    font.SetInstanceID(m_Font);
    if (Font* own = font)
        return own;
    font.SetInstanceID(s_DefaultFont);
    if (Font* fallback = font)
        return fallback;
    font.SetInstanceID(s_BuiltinFont);
    if (Font* builtin = font)
        return builtin;
    Font* builtin = Font::GetDefaultFont();
    s_BuiltinFont = builtin != nullptr ? builtin->GetInstanceID() : 0;
    if (builtin == nullptr)
        DebugStringToFile("Couldn't load default font or font material!", kStyleSource, 425, kLogModeLog);
    return builtin;
}

// A fixed size of 0 means not fixed, so the caller's size is kept. The position is never changed
// by a fixed size, only by the snapping: with m_FixedWidth 50, a rectangle 120 wide at x 10 still
// starts at 10 and becomes 50 wide.
Rectf GUIStyle::EffectiveRect(const Rectf& rect) const
{
    return SnapRectToPixels(Rectf(rect.x, rect.y, m_FixedWidth != 0 ? m_FixedWidth : rect.width,
                                  m_FixedHeight != 0 ? m_FixedHeight : rect.height));
}

// The result isn't clamped: padding larger than the rectangle gives a negative size, such as -6
// for a width of 10 with 8 on both sides.
Rectf GUIStyle::PaddedRect(const Rectf& rect) const
{
    return Rectf(rect.x + m_Padding.left, rect.y + m_Padding.top, rect.width - m_Padding.left - m_Padding.right,
                 rect.height - m_Padding.top - m_Padding.bottom);
}

// The order of the tests is the priority: active, then focused, then hover. A look without a
// background falls through to the next, so a focused control whose focused look has none can still
// show the hover look. The reference returned is to a member of this style.
const GUIStyleState& GUIStyle::ChooseState(const GUIState& state, bool hover, bool active, bool on, bool focus) const
{
    const GUIStyleState& activeState = on ? m_OnActive : m_Active;
    const GUIStyleState& focusedState = on ? m_OnFocused : m_Focused;
    const GUIStyleState& hoverState = on ? m_OnHover : m_Hover;
    const GUIStyleState* candidate = nullptr;
    if (hover && active && Qualifies(activeState))
        candidate = &activeState;
    else if (focus && Qualifies(focusedState))
        candidate = &focusedState;
    else if ((focus || hover) && Qualifies(hoverState))
        candidate = &hoverState;
    // A disabled GUI ignores the candidate and shows a normal look; on still selects between the
    // two.
    if (state.m_Enabled != 0 && candidate != nullptr)
        return *candidate;
    // An on control whose m_OnNormal has no background takes m_Normal whole, text colour included.
    if (on && Qualifies(m_OnNormal))
        return m_OnNormal;
    return m_Normal;
}

// Gives null for empty text, without the text module, or for a wrapped style that shows only
// images. All sizes and cursor positions here come from this mesh, and no caller in this code
// frees it.
TextMeshGenerator* GUIStyle::GetTextMesh(GUIState& state, const Rectf& padded, const GUIContent& content,
                                         const ColorRGBAf& tint, float unit) const
{
    TextRendering::ITextRendering* text = GetITextRendering();
    if (text == nullptr || content.text.IsEmpty())
        return nullptr;
    if (m_WordWrap && m_ImagePosition == kImageOnly)
        return nullptr;
    Font* font = GetFont();
    float wrapWidth = 0.0f;
    if (m_WordWrap)
    {
        // The wrap width is what remains beside an image on the left, after shrinking the image to
        // fit. In 200 by 20 with a 40 by 40 image, k is min(0.5, 5) = 0.5, the image takes 20 and
        // the text wraps at 180.
        wrapWidth = padded.width;
        if (m_ImagePosition == kImageLeft)
            if (Texture* image = ResolveTexture(content.image))
            {
                const float iw = float(image->GetDataWidth()), ih = float(image->GetDataHeight());
                if (iw > 0 && ih > 0)
                {
                    const float k = std::clamp(std::min(padded.height / ih, padded.width / iw), 0.0f, 1.0f);
                    wrapWidth -= Round(iw * k);
                }
            }
    }
    // A style size below 1 means the font's own size, and 16 stands in when there is no font at
    // all.
    const int32_t fontSize = m_FontSize >= 1 ? m_FontSize : (font != nullptr ? font->GetFontSize() : 16);
    (void)state;
    return text->GetTextMesh(content.text.GetText(), content.text.GetLength(), font, m_Alignment, 3, m_RichText, true,
                             tint.ToRGBA32(), fontSize, m_FontStyle, wrapWidth, 16.0f, 1.0f, unit, 5);
}

// The mesh for measuring and for cursor questions. It takes the normal look's text colour whatever
// look is drawn, but the same scale as DrawContent, so its positions match the text on screen.
TextMeshGenerator* GUIStyle::GetNormalTextMesh(GUIState& state, const Rectf& padded, const GUIContent& content) const
{
    const ColorRGBAf tint = HalveAlphaWhenDisabled(m_Normal.m_TextColor * state.m_Color * state.m_ContentColor, state);
    return GetTextMesh(state, padded, content, tint, state.m_PixelsPerPoint * state.m_GUIClipState.GetScale());
}

// Works in two steps: shrink the image to fit and find the size of the whole content, then align
// that block and place its parts. For kImageLeft in 100 by 20 at the origin, with a 40 by 40
// image, 50 by 16 text, centred and without an offset, k is 0.5, the content is 70 by 20, the
// image lands at (15, 0) and the text at (36, 2).
GUIStyle::ContentLayout GUIStyle::LayoutContent(const Rectf& padded, const Vector2f& imageSize,
                                                const Vector2f& textSize) const
{
    float iw = imageSize.x, ih = imageSize.y;
    const float tw = textSize.x, th = textSize.y;
    float cw = 0, ch = 0;
    // Changes iw and ih in place, so the sizes and positions below see the scaled image. The
    // factors passed in never exceed 1: images are shrunk here, not enlarged.
    auto scaleImage = [&](float k)
    {
        iw = Round(iw * k);
        ih = Round(ih * k);
    };
    switch (m_ImagePosition)
    {
    case kImageLeft:
        // Text has priority over the image: only the width left after tw is offered to it. Text
        // wider than the space makes the factor negative, and the clamp turns that into an image
        // of size 0.
        if (iw > 0)
            scaleImage(std::clamp(std::min(padded.height / ih, (padded.width - tw) / iw), 0.0f, 1.0f));
        cw = iw + tw;
        ch = std::max(ih, th);
        break;
    case kImageAbove:
        if (iw > 0)
            scaleImage(std::clamp(std::min(padded.width / iw, (padded.height - th) / ih), 0.0f, 1.0f));
        cw = std::max(iw, tw);
        ch = ih + th;
        break;
    case kImageOnly:
        if (iw > 0)
            scaleImage(std::min(std::min(padded.height / ih, padded.width / iw), 1.0f));
        cw = iw;
        ch = ih;
        break;
    default:
        cw = tw;
        ch = th;
        break;
    }
    // The clamp keeps an m_Alignment outside 0 to 8 from reading past the table.
    const Vector2f a = kAlignmentFactors[std::clamp(m_Alignment, 0, 8)];
    const Vector2f o(m_ContentOffset.x + padded.x + a.x * (padded.width - cw),
                     m_ContentOffset.y + padded.y + a.y * (padded.height - ch));
    // contentSize keeps the full size even when it exceeds the padded rectangle; DrawContent
    // compares the two to decide whether to clip.
    ContentLayout layout{Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0), Vector2f(cw, ch)};
    switch (m_ImagePosition)
    {
    case kImageLeft:
        if (iw > 0)
            layout.imageRect = Rectf(o.x, o.y + (ch - ih) * 0.5f, iw, ih);
        // One unit separates the text from an image on its left. That unit isn't part of cw.
        if (tw > 0)
            layout.textRect = Rectf(iw > 0 ? o.x + iw + 1 : o.x, o.y + (ch - th) * 0.5f, tw, th);
        break;
    case kImageAbove:
        if (iw > 0)
            layout.imageRect = Rectf(std::floor(o.x + (cw - iw) * 0.5f + 0.5f), o.y, iw, ih);
        if (tw > 0)
            layout.textRect = Rectf(o.x + (cw - tw) * 0.5f, o.y + ih, tw, th);
        break;
    case kImageOnly:
        layout.imageRect = Rectf(std::floor(o.x + (cw - iw) * 0.5f + 0.5f), o.y, iw, ih);
        break;
    default:
        if (tw > 0)
            layout.textRect = Rectf(o.x, o.y, tw, th);
        break;
    }
    return layout;
}

void GUIStyle::DrawBackground(GUIState& state, const GUIStyleState& chosen, const Rectf& rect) const
{
    // Set before the texture test, so that a style without a background still leaves the right
    // clip rectangle for the content drawn next.
    SetGUIClipRect(state.m_GUIClipState.GetVisibleRect());
    Texture* texture = ResolveTexture(chosen.m_Background);
    if (texture == nullptr)
        return;
    const ColorRGBAf tint = HalveAlphaWhenDisabled(state.m_Color * state.m_BackgroundColor, state);
    // Overflow enlarges only the drawn background; layout and mouse tests don't see it. With 2 on
    // the left and 3 on the right, a width of 100 is drawn 105 wide, starting 2 further left.
    const Rectf grown(rect.x - m_Overflow.left, rect.y - m_Overflow.top,
                      rect.width + m_Overflow.left + m_Overflow.right,
                      rect.height + m_Overflow.top + m_Overflow.bottom);
    if (Material* material = GetGUIStyleTextureMaterial())
        DrawGUITexture(grown, texture, m_Border.left, m_Border.right, m_Border.top, m_Border.bottom, tint.ToRGBA32(),
                       material, -1);
}

void GUIStyle::DrawContent(GUIState& state, const GUIStyleState& chosen, const Rectf& rect,
                           const GUIContent& content) const
{
    // The text takes the colour of the chosen look; the image takes only the script colours.
    const ColorRGBAf textTint =
        HalveAlphaWhenDisabled(state.m_Color * state.m_ContentColor * chosen.m_TextColor, state);
    const ColorRGBAf imageTint = HalveAlphaWhenDisabled(state.m_Color * state.m_ContentColor, state);
    const Rectf padded = SnapRectToPixels(PaddedRect(rect));

    TextMeshGenerator* mesh = nullptr;
    Vector2f textSize(0, 0), imageSize(0, 0);
    if (m_ImagePosition != kImageOnly && !content.text.IsEmpty())
    {
        // The mesh has to exist before the layout, which needs its measured size. The unit
        // combines the display's pixels per point with the clip scale.
        mesh = GetTextMesh(state, padded, content, textTint, state.m_PixelsPerPoint * state.m_GUIClipState.GetScale());
        if (mesh != nullptr)
            textSize = Vector2f(mesh->GetTextRect().width, mesh->GetTextRect().height);
    }
    Texture* image = m_ImagePosition != kTextOnly ? ResolveTexture(content.image) : nullptr;
    if (image != nullptr)
        imageSize = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));

    ContentLayout layout = LayoutContent(padded, imageSize, textSize);
    // Snapped after the layout, because centring can place the text on a fraction.
    layout.textRect = SnapRectToPixels(layout.textRect);

    bool cut = false;
    // The clip rectangle is narrowed only when the content really is too large; otherwise the
    // visible rectangle set by DrawBackground stays in force.
    if (m_Clipping == 1 && (layout.contentSize.x > padded.width || layout.contentSize.y > padded.height))
    {
        // Widens the cut by half a pixel unit on each side and rounds outward, so glyph edges on
        // the border survive. With a scale of 1, a left edge at 10 and a width of 100, x is 9 and
        // the right end 111.
        const float o = state.m_PixelsPerPoint * state.m_GUIClipState.GetScale() * 0.5f;
        const Vector2f t(padded.x + m_ContentOffset.x + m_ClipOffset.x, padded.y + m_ContentOffset.y + m_ClipOffset.y);
        const float x = std::floor(t.x - o), y = std::floor(t.y - o);
        const Rectf cutRect(x, y, std::floor(o + t.x + padded.width + 0.5f) - x,
                            std::floor(o + t.y + padded.height + 0.5f) - y);
        const Rectf clipped = Intersect(cutRect, state.m_GUIClipState.GetVisibleRect());
        // Nothing would be visible. Returning here is fine for the clip state, as it hasn't been
        // changed yet.
        if (clipped.width == 0 || clipped.height == 0)
            return;
        SetGUIClipRect(clipped);
        cut = true;
    }
    if (mesh != nullptr && layout.textRect.width != 0)
        if (Font* font = GetFont())
            DrawTextMesh(*mesh, layout.textRect, *font);
    if (image != nullptr && layout.imageRect.width != 0)
        if (Material* material = GetGUIStyleTextureMaterial())
            DrawGUITexture(layout.imageRect, image, imageTint.ToRGBA32(), material, -1);
    // Later draws rely on the visible rectangle, so the narrower one must not outlive this call.
    if (cut)
        SetGUIClipRect(state.m_GUIClipState.GetVisibleRect());
}

// Clearing hover when it isn't allowed also suppresses the active look, since ChooseState asks for
// both flags together.
void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool hover, bool active, bool on,
                    bool keyboardFocus) const
{
    const Rectf effective = EffectiveRect(rect);
    if (state.GetGlobalState().hoverAllowed == 0)
        hover = false;
    const GUIStyleState& chosen = ChooseState(state, hover, active, on, keyboardFocus);
    DrawBackground(state, chosen, effective);
    DrawContent(state, chosen, effective, content);
}

void GUIStyle::Draw2(GUIState& state, const Rectf& rect, const GUIContent& content, int32_t controlID, bool on) const
{
    const Vector2f mouse = state.GetEvent().mousePosition;
    // Tested against the caller's rectangle, not the fixed size. The right and bottom edges are
    // excluded, so of two adjoining controls only one contains the mouse.
    const bool inside =
        rect.x <= mouse.x && mouse.x < rect.x + rect.width && rect.y <= mouse.y && mouse.y < rect.y + rect.height;
    const int32_t hot = state.GetHotControl();
    bool hover = false;
    if (inside && state.m_GUIClipState.IsMouseInsideVisibleRect())
    {
        state.m_IsMouseUsed = 1;
        // While another control is hot, for example during a drag, this one shows no hover. The
        // mouse still counts as used.
        hover = controlID == hot || hot == 0;
    }
    // The hot control loses its active look while the mouse is outside it, and gets it back on
    // return.
    const bool active = controlID == hot && inside && state.m_Enabled != 0;
    const bool focus = controlID == state.m_KeyboardControl && state.m_Enabled != 0 && state.m_AllowKeyboardFocus != 0;
    Draw(state, rect, content, hover, active, on, focus);
    if (!content.tooltip.IsEmpty())
    {
        // The hot control keeps its tooltip even when the mouse has left it; others need the mouse
        // inside and within the visible clip area.
        if (controlID == hot || (inside && state.m_GUIClipState.IsMouseInsideVisibleRect()))
            state.SetMouseTooltip(content.tooltip.GetText(), content.tooltip.GetLength());
        if (focus)
            state.SetKeyboardTooltip(content.tooltip.GetText(), content.tooltip.GetLength());
    }
}

// The selection or composition marks go between background and content, so the text is drawn on
// top of them. They appear only with keyboard focus in an enabled GUI; otherwise this is a plain
// background and content.
void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool hover,
                                     bool active, bool on, bool keyboardFocus, bool drawSelectionAsComposition,
                                     int32_t first, int32_t last, const ColorRGBAf& cursorColor,
                                     const ColorRGBAf& selectionColor) const
{
    const Rectf effective = EffectiveRect(rect);
    const GUIStyleState& chosen = ChooseState(state, hover, active, on, keyboardFocus);
    DrawBackground(state, chosen, effective);
    if (keyboardFocus && state.m_Enabled != 0)
    {
        const float lineHeight = GetLineHeight();
        const Rectf visible = state.m_GUIClipState.GetVisibleRect();
        Rectf padded = PaddedRect(effective);
        const Vector2f shift = m_ContentOffset + m_ClipOffset;
        const bool clip = m_Clipping == 1;
        if (clip)
        {
            // The order differs: composition clips first and then shifts by the offsets, while a
            // selection shifts first and then clips.
            if (drawSelectionAsComposition)
            {
                padded = Intersect(padded, visible);
                padded.x += shift.x;
                padded.y += shift.y;
            }
            else
                padded = Intersect(Rectf(padded.x + shift.x, padded.y + shift.y, padded.width, padded.height), visible);
            SetGUIClipRect(padded);
        }
        // GetCursorPixelPosition adds the clip offset, which is taken off again here. It gets the
        // original rect because it applies the fixed size and padding itself.
        auto position = [&](int32_t index)
        { return GetCursorPixelPosition(state, rect, content, index) - m_ClipOffset; };
        // A selection made backwards has first after last. Drawing needs the ends in text order,
        // while the composition cursor stays at last.
        const int32_t low = std::min(first, last), high = std::max(first, last);
        if (drawSelectionAsComposition)
        {
            const ColorRGBAf tint =
                HalveAlphaWhenDisabled(state.m_Color * state.m_ContentColor * chosen.m_TextColor, state);
            // The underline is 3 percent of the line height but at least 1 thick, and ends at 95
            // percent of the line. For a height of 20, v is 1 and w is 18; for 100, they are 3 and
            // 92.
            const float v = std::max(lineHeight * 0.03f, 1.0f);
            const float w = lineHeight * 0.95f - v;
            Vector2f p = position(low);
            const Vector2f q = position(high);
            // Underlines each full line to the right edge and goes on at the left edge of the
            // next, until the line of the end point is reached. The small tolerance absorbs
            // rounding in the y positions.
            while (p.y < q.y - 0.01f)
            {
                DrawSolidRect(Rectf(p.x, w + p.y, padded.x + padded.width - p.x + 1, v), tint);
                p = Vector2f(padded.x, p.y + std::ceil(lineHeight));
            }
            DrawSolidRect(Rectf(p.x, w + p.y, q.x - p.x + 1, v), tint);
            const Vector2f c = position(last);
            DrawSolidRect(Rectf(c.x, c.y, 1, lineHeight), cursorColor * state.m_Color);
        }
        else if (first != last)
        {
            const ColorRGBAf color = selectionColor * state.m_Color;
            const Vector2f p = position(low), q = position(high);
            if (p.y == q.y)
                DrawSolidRect(Rectf(p.x, p.y, q.x - p.x + 1, lineHeight), color);
            else
            {
                DrawSolidRect(Rectf(p.x, p.y, padded.x + padded.width - p.x, lineHeight), color);
                DrawSolidRect(Rectf(padded.x, p.y + lineHeight, padded.width, q.y - p.y - lineHeight), color);
                // An end exactly at the start of a line has nothing selected on that line.
                if (q.x != padded.x)
                    DrawSolidRect(Rectf(padded.x, q.y, q.x - padded.x + 1, lineHeight), color);
            }
        }
        // DrawContent expects the visible rectangle to be in force and narrows it itself if
        // needed.
        if (clip)
            SetGUIClipRect(visible);
    }
    DrawContent(state, chosen, effective, content);
}

void GUIStyle::DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int32_t index,
                          const ColorRGBAf& cursorColor) const
{
    if (state.m_Enabled == 0)
        return;
    // As in the selection drawing, the clip offset added by GetCursorPixelPosition is removed.
    Vector2f p = GetCursorPixelPosition(state, rect, content, index) - m_ClipOffset;
    const Rectf effective = EffectiveRect(rect);
    // A cursor after the last character at the right edge stays visible inside the control.
    if (index == content.text.GetLength() && p.x >= effective.x + effective.width)
        p.x -= 1;
    DrawSolidRect(Rectf(p.x, p.y, 1, GetLineHeight()), cursorColor * state.m_Color);
}

// Takes the control's unpadded rectangle and applies fixed size and padding itself, so callers
// must not do so first. The result includes both the content offset and the clip offset; without a
// mesh or text module it is (0, 0).
Vector2f GUIStyle::GetCursorPixelPosition(GUIState& state, const Rectf& rect, const GUIContent& content,
                                          int32_t index) const
{
    const Rectf padded = PaddedRect(EffectiveRect(rect));
    TextMeshGenerator* mesh = GetNormalTextMesh(state, padded, content);
    TextRendering::ITextRendering* text = GetITextRendering();
    if (mesh == nullptr || text == nullptr)
        return Vector2f(0, 0);
    return text->GetCursorPosition(*mesh, padded, index) + m_ContentOffset + m_ClipOffset;
}

// The inverse of GetCursorPixelPosition: the same offsets are subtracted from the point before the
// mesh is asked. The two have to change together, or clicks would land beside the drawn cursor.
int32_t GUIStyle::GetCursorStringIndex(GUIState& state, const Rectf& rect, const GUIContent& content,
                                       const Vector2f& point) const
{
    const Rectf padded = PaddedRect(EffectiveRect(rect));
    TextMeshGenerator* mesh = GetNormalTextMesh(state, padded, content);
    TextRendering::ITextRendering* text = GetITextRendering();
    if (mesh == nullptr || text == nullptr)
        return 0;
    return text->GetCursorIndexAtPosition(*mesh, padded, point - (m_ContentOffset + m_ClipOffset));
}

// The text is taken from the mesh rather than from content.text, so first and last refer to the
// rendered text.
core::string GUIStyle::GetSelectedRenderedText(GUIState& state, const Rectf& rect, const GUIContent& content,
                                               int32_t first, int32_t last) const
{
    const Rectf padded = PaddedRect(EffectiveRect(rect));
    TextMeshGenerator* mesh = GetNormalTextMesh(state, padded, content);
    TextRendering::ITextRendering* text = GetITextRendering();
    if (mesh == nullptr || text == nullptr)
        return core::string();
    return text->GetTextBetween(*mesh, first, last);
}

// Scales the font's line spacing to the style's size: a spacing of 18 at font size 16 gives 36 for
// m_FontSize 32. Sizes above 500 count as 500, and a font size of 0 returns the spacing unscaled,
// which avoids dividing by zero.
float GUIStyle::GetLineHeight() const
{
    Font* font = GetFont();
    if (font == nullptr)
        return 0.0f;
    const int32_t fontSize = font->GetFontSize();
    const int32_t size = m_FontSize > 0 ? m_FontSize : fontSize;
    if (fontSize == 0)
        return font->GetLineSpacing();
    return font->GetLineSpacing() * float(std::min(size, 500)) / float(fontSize);
}

// A fixed height is returned as it is, without padding. Otherwise the image counts at its full
// texture height, not the shrunk one that drawing may use.
float GUIStyle::CalcHeight(GUIState& state, const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0)
        return m_FixedHeight;
    Texture* image = ResolveTexture(content.image);
    const float imageHeight = image != nullptr ? float(image->GetDataHeight()) : 0.0f;
    // The height of 1000 affects only the image scale that GetTextMesh uses for the wrap width; it
    // puts no limit on the text height.
    TextMeshGenerator* mesh = GetNormalTextMesh(state, Rectf(0, 0, width, 1000), content);
    const float textHeight = mesh != nullptr ? mesh->GetTextRect().height : 0.0f;
    float height = 0;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        height = std::max(imageHeight, textHeight);
        break;
    case kImageAbove:
        height = imageHeight + textHeight;
        break;
    case kImageOnly:
        height = imageHeight;
        break;
    default:
        height = textHeight;
        break;
    }
    return height + float(m_Padding.top + m_Padding.bottom);
}

// A maximum of 0 in either direction means no limit there, as each shrinking test asks for a value
// above 0 first. The limits shrink only the image, never the text, and padding is added
// afterwards. Image on the left, 80 by 40, beside text of 60 by 16 with maximum (0, 20): the image
// becomes 40 by 20 and the content 100 by 20.
Vector2f GUIStyle::CalcSizeWithConstraints(GUIState& state, const GUIContent& content, const Vector2f& maximum) const
{
    if (m_FixedWidth != 0 && m_FixedHeight != 0)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    float tw = 0, th = 0, iw = 0, ih = 0;
    // The empty rectangle makes the wrap width 0, so the text isn't measured against any given
    // width.
    if (m_ImagePosition != kImageOnly && !content.text.IsEmpty())
        if (TextMeshGenerator* mesh = GetNormalTextMesh(state, Rectf(0, 0, 0, 0), content))
        {
            tw = mesh->GetTextRect().width;
            th = mesh->GetTextRect().height;
        }
    if (m_ImagePosition != kTextOnly)
        if (Texture* image = ResolveTexture(content.image))
        {
            iw = float(image->GetDataWidth());
            ih = float(image->GetDataHeight());
        }
    const float mw = maximum.x, mh = maximum.y;
    Vector2f size(0, 0);
    switch (m_ImagePosition)
    {
    case kImageLeft:
        if (iw > 0)
        {
            if (0 < mh && mh < ih)
            {
                if (0 < mw && mw < tw + iw && mh / ih >= mw / iw)
                    iw = mw - tw;
                else
                {
                    iw = iw * mh / ih;
                    ih = mh;
                }
            }
            else if (0 < mw && mw < tw + iw)
                iw = mw - tw;
        }
        size = Vector2f(tw + iw, std::max(th, ih));
        break;
    case kImageAbove:
        if (ih > 0)
        {
            if (0 < mh && mh < th + ih)
            {
                if (0 < mw && mw < iw && mh / ih >= mw / iw)
                    iw = mw;
                else
                {
                    // The width uses the old ih, so it has to be computed before ih is
                    // overwritten. With an 80 by 40 image, text 16 high and a maximum height of
                    // 36, the image gets 20 of height and a width of 40.
                    iw = iw * (mh - th) / ih;
                    ih = mh - th;
                }
            }
            else if (0 < mw && mw < iw)
                iw = mw;
        }
        size = Vector2f(std::max(tw, iw), th + ih);
        break;
    case kImageOnly:
        size = Vector2f(iw, ih);
        break;
    default:
        size = Vector2f(tw, th);
        break;
    }
    // Empty content still gets the height of one line, so an empty text field doesn't collapse to
    // its padding.
    if (m_ImagePosition != kImageOnly && tw == 0 && th == 0 && iw == 0 && ih == 0)
        size = Vector2f(0, GetLineHeight());
    // Each axis is decided separately: a fixed size replaces content and padding together.
    return Vector2f(m_FixedWidth != 0 ? m_FixedWidth : size.x + float(m_Padding.left + m_Padding.right),
                    m_FixedHeight != 0 ? m_FixedHeight : size.y + float(m_Padding.top + m_Padding.bottom));
}

Vector2f GUIStyle::CalcSize(GUIState& state, const GUIContent& content) const
{
    return CalcSizeWithConstraints(state, content, Vector2f(0, 0));
}

// Returns the minimum in x and the maximum in y, both including padding. A fixed width makes the
// two equal.
Vector2f GUIStyle::CalcMinMaxWidth(GUIState& state, const GUIContent& content) const
{
    if (m_FixedWidth != 0)
        return Vector2f(m_FixedWidth, m_FixedWidth);
    float textWidth = 0;
    TextRendering::ITextRendering* text = GetITextRendering();
    if (text != nullptr && !content.text.IsEmpty())
    {
        Font* font = GetFont();
        const int32_t fontSize = m_FontSize >= 1 ? m_FontSize : (font != nullptr ? font->GetFontSize() : 16);
        // Asks the text module directly instead of through GetTextMesh, because the wrap width
        // must be 0 here even for a wrapping style: the maximum is the text's unwrapped width.
        TextMeshGenerator* mesh = text->GetTextMesh(content.text.GetText(), content.text.GetLength(), font, m_Alignment, 3,
                                                    m_RichText, true, ColorRGBAf(1, 1, 1, 1).ToRGBA32(), fontSize,
                                                    m_FontStyle, 0.0f, 16.0f, 1.0f, state.m_PixelsPerPoint, 5);
        if (mesh != nullptr)
            textWidth = mesh->GetTextRect().width;
    }
    float maximum = textWidth;
    // Wrapping text may shrink to 32, but text already narrower keeps its own width: 100 gives a
    // minimum of 32, while 20 gives 20. Text that doesn't wrap can't shrink at all.
    float minimum = m_WordWrap && textWidth >= 32 ? 32 : textWidth;
    if (Texture* image = ResolveTexture(content.image))
    {
        const float iw = float(image->GetDataWidth());
        switch (m_ImagePosition)
        {
        case kImageLeft:
            minimum += iw;
            maximum += iw;
            break;
        case kImageAbove:
            minimum = std::max(minimum, iw);
            maximum = std::max(maximum, iw);
            break;
        case kImageOnly:
            minimum = maximum = iw;
            break;
        default:
            break;
        }
    }
    const float padding = float(m_Padding.left + m_Padding.right);
    return Vector2f(minimum + padding, maximum + padding);
}

Material* GetGUIStyleTextureMaterial()
{
    // Has to be read before MakeGUIMaterial fills the slot; afterwards a new material couldn't be
    // told from a cached one, and the float below is set only on a new one.
    const bool created = s_TextureMaterial.Dereference() == nullptr;
    Material* material = MakeGUIMaterial(s_TextureMaterial, "Hidden/Internal-GUITextureClip");
    if (created && material != nullptr)
        material->SetFloat(FastPropertyName("_ManualTex2SRGB").index, GetActiveColorSpace() == 1 ? 1.0f : 0.0f);
    return material;
}

Material* GetGUIStyleTextMaterial()
{
    return MakeGUIMaterial(s_TextMaterial, "Hidden/Internal-GUITextureClipText");
}

// Drops the references only; the materials aren't destroyed here. With the slots and IDs empty,
// the next use builds the materials and looks up the builtin font again, while the default font
// stays unset until SetDefaultFont is called.
void CleanupGUIStyleStatics()
{
    s_TextureMaterial = PPtr<Material>();
    s_TextMaterial = PPtr<Material>();
    s_BuiltinFont = 0;
    s_DefaultFont = 0;
    CleanupGUIClipTexture();
}
