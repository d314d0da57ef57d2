#pragma once
// How a GUI control looks: a background per interaction state, text colour, font, alignment, margins and
// the placement of image and text; and everything the script side asks of a style: drawing a control, a
// text field's cursor, selection and composition underline, cursor and index queries, and measuring.
// Rects are in the coordinates of the current clip.

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/RectOffset.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class GUIState;
class Material;
class Texture;
namespace TextRendering
{
class Font;
class TextMeshGenerator;
} // namespace TextRendering

// An instance ID stored as a named reference.
template <class TransferFunction> void TransferReference(TransferFunction& transfer, int32_t& instanceID, const char* name)
{
    PPtr<Object> reference = PPtr<Object>::FromInstanceID(instanceID);
    transfer.Transfer(reference, name);
    instanceID = reference.GetInstanceID();
}

struct GUIStyleState
{
    int32_t m_Background = 0;
    ColorRGBAf m_TextColor{0, 0, 0, 1};

    static const char* GetTypeString() { return "GUIStyleState"; }
    // The background is stored as a reference, so that files and remaps see it.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferReference(transfer, m_Background, "m_Background");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

enum GUIImagePosition : int32_t
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

struct GUIStyle
{
    core::string m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    int32_t m_Font = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_Clipping = 0;
    int32_t m_ImagePosition = kImageLeft;
    Vector2f m_ContentOffset{0, 0};
    Vector2f m_ClipOffset{0, 0};
    float m_FixedWidth = 0;
    float m_FixedHeight = 0;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    // The native record behind a script style, or null.
    static GUIStyle* FromScript(ScriptingObjectPtr style);

    // The stored form of a style held in a script field (a skin's styles): every field, the texture and
    // font as references.
    static const char* GetTypeString() { return "GUIStyle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        GUIStyleState* states[] = {&m_Normal, &m_Hover, &m_Active, &m_Focused,
                                   &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
        static const char* const kStateNames[] = {"m_Normal", "m_Hover", "m_Active", "m_Focused",
                                                  "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(*states[i], kStateNames[i]);
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        TransferReference(transfer, m_Font, "m_Font");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_Clipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
    GUIStyleState* GetStyleStatePtr(int index);
    RectOffset* GetRectOffsetPtr(int index);

    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool hover, bool active, bool on,
              bool keyboardFocus) const;
    void Draw2(GUIState& state, const Rectf& rect, const GUIContent& content, int32_t controlID, bool on) const;
    void DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool hover, bool active,
                               bool on, bool keyboardFocus, bool drawSelectionAsComposition, int32_t first,
                               int32_t last, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int32_t index,
                    const ColorRGBAf& cursorColor) const;
    Vector2f GetCursorPixelPosition(GUIState& state, const Rectf& rect, const GUIContent& content, int32_t index) const;
    int32_t GetCursorStringIndex(GUIState& state, const Rectf& rect, const GUIContent& content,
                                 const Vector2f& point) const;
    core::string GetSelectedRenderedText(GUIState& state, const Rectf& rect, const GUIContent& content, int32_t first,
                                         int32_t last) const;

    Vector2f CalcSize(GUIState& state, const GUIContent& content) const;
    Vector2f CalcSizeWithConstraints(GUIState& state, const GUIContent& content, const Vector2f& maximum) const;
    float CalcHeight(GUIState& state, const GUIContent& content, float width) const;
    // (minimum, maximum).
    Vector2f CalcMinMaxWidth(GUIState& state, const GUIContent& content) const;
    float GetLineHeight() const;

    // The font this style draws with: its own, the default set by SetDefaultFont, or the built-in one.
    TextRendering::Font* GetFont() const;
    static void SetDefaultFont(TextRendering::Font* font);

    // Where Draw puts image and text inside the padded rect, and how large the content is.
    struct ContentLayout
    {
        Rectf imageRect;
        Rectf textRect;
        Vector2f contentSize;
    };
    ContentLayout LayoutContent(const Rectf& padded, const Vector2f& imageSize, const Vector2f& textSize) const;

    // The state drawn for the interaction flags; a state counts only when its background is a texture.
    const GUIStyleState& ChooseState(const GUIState& state, bool hover, bool active, bool on, bool focus) const;

private:
    void DrawBackground(GUIState& state, const GUIStyleState& chosen, const Rectf& rect) const;
    void DrawContent(GUIState& state, const GUIStyleState& chosen, const Rectf& rect, const GUIContent& content) const;
    TextRendering::TextMeshGenerator* GetTextMesh(GUIState& state, const Rectf& padded, const GUIContent& content,
                                                  const ColorRGBAf& tint, float unit) const;
    TextRendering::TextMeshGenerator* GetNormalTextMesh(GUIState& state, const Rectf& padded,
                                                        const GUIContent& content) const;
    Rectf EffectiveRect(const Rectf& rect) const;
    Rectf PaddedRect(const Rectf& rect) const;
};

// The two materials of GUI drawing, made on first use from their shaders (null without them); either
// also makes the clip texture.
Material* GetGUIStyleTextureMaterial();
Material* GetGUIStyleTextMaterial();
// Shutdown: the materials, fonts and the clip texture are forgotten.
void CleanupGUIStyleStatics();
