#pragma once
// ZorvaEngine.GUIStyle and ZorvaEngine.GUIStyleState: how a GUI control looks, held on the engine side. A
// style owns its native record; the state and offset wrappers it hands out view records inside it (made once
// and cached, so `normal` read twice is one object) and keep the style alive while they are reachable. A
// standalone state owns its own record.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RectOffset.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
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
    // Index 0; the states 1 to 7 follow in the native order.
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
    float get_fixedWidth();
    void set_fixedWidth(float value);
    float get_fixedHeight();
    void set_fixedHeight(float value);
    bool get_wordWrap();
    void set_wordWrap(bool value);
    int32_t get_imagePosition();
    void set_imagePosition(int32_t value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    // The native line height rounded to whole pixels, halves to even (14.5 reads 14, 15.5 reads 16).
    float get_lineHeight();
    // Word-wrapped text with no fixed height that shows text: its height depends on its width.
    bool get_heightFollowsWidth();

    void Draw(Rect position, Tarvik::Object* content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    // Control ID -1 takes the flag form with every flag false.
    void Draw(Rect position, Tarvik::Object* content, int32_t controlID, bool on);

    void* m_Ptr = nullptr;
    GUIStyleState* m_States[8] = {};
    RectOffset* m_Offsets[4] = {};

private:
    GUIStyleState* StateAt(int index);
    RectOffset* OffsetAt(int index);
};
} // namespace ZorvaEngine
