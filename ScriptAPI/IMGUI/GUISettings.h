#pragma once
// ZorvaEngine.GUISettings: a skin's text-editing settings. A negative flash speed asks the player for its
// caret blink period.

#include "ScriptAPI/Core/Color.h"

#include "Tarvik/Object.h"

namespace ZorvaEngine
{
class GUISettings final : public Tarvik::Object
{
    TARVIK_CLASS(GUISettings, Tarvik::Object)

public:
    bool get_wordOnDoubleClick() const { return m_WordOnDoubleClick; }
    bool get_lineOnTripleClick() const { return m_LineOnTripleClick; }
    Color get_caretColor() const { return m_CaretColor; }
    float get_cursorFlashSpeed() const;
    Color get_highlightColor() const { return m_HighlightColor; }

    bool m_WordOnDoubleClick = true;
    bool m_LineOnTripleClick = true;
    Color m_CaretColor = Color(1, 1, 1, 1);
    float m_CursorFlashSpeed = -1.0f;
    Color m_HighlightColor = Color(0.5f, 0.5f, 1.0f, 1.0f);
};
} // namespace ZorvaEngine
