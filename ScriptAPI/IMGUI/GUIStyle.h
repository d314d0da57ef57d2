#pragma once
// ZorvaEngine.GUIStyle and ZorvaEngine.GUIStyleState: how a GUI control looks, held on the engine side. A
// style owns its native record; the state and offset wrappers it hands out view records inside it (made once
// and cached, so `normal` read twice is one object) and keep the style alive while they are reachable. A
// standalone state owns its own record.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RectOffset.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Font;
class GUISettings;
class GUIStyle;

class GUIStyleState final : public Tarvik::Object
{
    TARVIK_CLASS(GUIStyleState, Tarvik::Object)

public:
    // Standalone: no background, black text.
    GUIStyleState();
    // A view of a style's state record.
    GUIStyleState(GUIStyle* sourceStyle, void* source);
    void Finalize() override;

    Texture2D* get_background() { return m_Background; }
    void set_background(Texture2D* texture);
    void set_textColor(Color color);

    void* m_Ptr = nullptr;
    GUIStyle* m_SourceStyle = nullptr;
    Texture2D* m_Background = nullptr;
};

class GUIStyle final : public Tarvik::Object
{
    TARVIK_CLASS(GUIStyle, Tarvik::Object)

public:
    GUIStyle();
    void Finalize() override;

    Tarvik::String* get_name();
    void set_name(Tarvik::String* name);
    // The shared style with no decoration, made on first request.
    static GUIStyle* get_Empty();
    // Index 0; the states 1 to 7 follow in the native order.
    GUIStyleState* get_baseState() { return StateAt(0); }
    GUIStyleState* get_state2() { return StateAt(2); }
    GUIStyleState* get_normal() { return StateAt(0); }
    GUIStyleState* get_hover() { return StateAt(1); }
    GUIStyleState* get_active() { return StateAt(2); }
    GUIStyleState* get_focused() { return StateAt(3); }
    GUIStyleState* get_onNormal() { return StateAt(4); }
    GUIStyleState* get_onHover() { return StateAt(5); }
    GUIStyleState* get_onActive() { return StateAt(6); }
    GUIStyleState* get_onFocused() { return StateAt(7); }
    RectOffset* get_border() { return OffsetAt(0); }
    RectOffset* get_margin() { return OffsetAt(1); }
    RectOffset* get_padding() { return OffsetAt(2); }
    RectOffset* get_overflow() { return OffsetAt(3); }
    // Copies the offset's four integers into the style; a null offset raises NullReferenceException.
    void set_border(RectOffset* offset) { AssignOffset(0, offset); }
    void set_margin(RectOffset* offset) { AssignOffset(1, offset); }
    void set_padding(RectOffset* offset) { AssignOffset(2, offset); }
    Font* get_font();
    void set_alignment(int32_t value);
    void set_clipping(int32_t value);
    Vector2 get_contentOffset();
    void set_contentOffset(Vector2 value);
    void set_fontSize(int32_t value);
    void set_fontStyle(int32_t value);
    void set_Internal_clipOffset(Vector2 value);
    float get_fixedWidth();
    void set_fixedWidth(float value);
    float get_fixedHeight();
    void set_fixedHeight(float value);
    bool get_wordWrap();
    void set_wordWrap(bool value);
    int32_t get_imagePosition();
    void set_imagePosition(int32_t value);
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    // The native line height rounded to whole pixels, halves to even (14.5 reads 14, 15.5 reads 16).
    float get_lineHeight();
    // Word-wrapped text with no fixed height that shows text: its height depends on its width.
    bool get_heightFollowsWidth();

    void Draw(Rect position, Tarvik::Object* content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    // Control ID -1 takes the flag form with every flag false.
    void Draw(Rect position, Tarvik::Object* content, int32_t controlID, bool on);
    void Draw(Rect position, Tarvik::Object* content, int32_t controlID);
    // Shows keyboard focus when the control holds it.
    void Draw(Rect position, Tarvik::Object* content, int32_t controlID, bool on, bool hover);
    // Control ID -1: the flag form with the four flags; any other: the control-ID form with (ID, on).
    void Draw(Rect position, Tarvik::Object* content, int32_t controlID, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    // Only in a repaint, in the blink colour of the current skin's caret.
    void DrawCursor(Rect position, Tarvik::Object* content, int32_t controlID, int32_t character);
    void DrawWithTextSelection(Rect position, Tarvik::Object* content, bool isActive, bool hasKeyboardFocus,
                               int32_t first, int32_t last, bool drawSelectionAsComposition, Color highlightColor);
    // Active while the control is hot, focused while it has the keyboard, in the active skin's highlight.
    void DrawWithTextSelection(Rect position, Tarvik::Object* content, int32_t controlID, int32_t first, int32_t last,
                               bool drawSelectionAsComposition);
    void DrawWithTextSelection(Rect position, Tarvik::Object* content, int32_t controlID, int32_t first, int32_t last)
    {
        DrawWithTextSelection(position, content, controlID, first, last, false);
    }
    Vector2 GetCursorPixelPosition(Rect position, Tarvik::Object* content, int32_t cursorStringIndex);
    int32_t GetCursorStringIndex(Rect position, Tarvik::Object* content, Vector2 cursorPixelPosition);
    Tarvik::String* GetSelectedRenderedText(Rect position, Tarvik::Object* content, int32_t first, int32_t last);
    Vector2 CalcSize(Tarvik::Object* content);
    Vector2 CalcSizeWithConstraints(Tarvik::Object* content, Vector2 constraints);
    float CalcHeight(Tarvik::Object* content, float width);
    void CalcMinMaxWidth(Tarvik::Object* content, float& minWidth, float& maxWidth);
    Tarvik::String* ToString() override;

    static void SetMouseTooltip(Tarvik::String* tooltip, Rect screenRect);
    static float get_cursorFlashOffset();
    static void SetDefaultFont(Font* font);
    // The caret's colour now: the settings' caret colour in the first half of each blink period counted from
    // the flash offset (always, with speed 0), transparent in the second.
    static Color CursorColor(GUISettings* settings);
    // The clock the blink is counted in (the real time since start-up); tests put their own.
    static float (*s_Realtime)();

    static bool drawKeyboardFocus;
    static GUIStyle* s_Empty;

    void* m_Ptr = nullptr;
    GUIStyleState* m_States[8] = {};
    RectOffset* m_Offsets[4] = {};

private:
    void AssignOffset(int index, RectOffset* offset);
    GUIStyleState* StateAt(int index);
    RectOffset* OffsetAt(int index);
};
} // namespace ZorvaEngine
