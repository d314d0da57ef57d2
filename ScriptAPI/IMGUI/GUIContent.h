#pragma once
// ZorvaEngine.GUIContent: what a GUI control shows, a text, an image and a tooltip. The engine reads the three
// fields by name. Controls given a plain string wrap it in a shared temporary instead of a new content; the
// temporaries are cleared at the end of every GUI pass so that nothing stays referenced between frames.

#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class GUIContent final : public Tarvik::Object
{
    TARVIK_CLASS(GUIContent, Tarvik::Object)

public:
    // Text and tooltip empty, no image.
    GUIContent();
    explicit GUIContent(Tarvik::String* text);
    // The values as given: a null text stays null.
    GUIContent(Tarvik::String* text, Texture* image, Tarvik::String* tooltip);
    // NullReferenceException for a null source.
    explicit GUIContent(GUIContent* source);

    Tarvik::String* get_text() const { return m_Text; }
    void set_text(Tarvik::String* value) { m_Text = value; }
    void set_image(Texture* value) { m_Image = value; }
    Tarvik::String* get_tooltip() const { return m_Tooltip; }
    void set_tooltip(Tarvik::String* value) { m_Tooltip = value; }

    static GUIContent* get_Empty();
    // The text-only temporary holding the text, with an empty tooltip.
    static GUIContent* TempText(Tarvik::String* text);
    static GUIContent* TempText(const char* text) { return TempText(Tarvik::String::New(text)); }
    static void ClearTemporaries();
    static void InitializeClass();

    Tarvik::String* m_Text = nullptr;
    Texture* m_Image = nullptr;
    Tarvik::String* m_Tooltip = nullptr;

    static GUIContent* s_Text;
    static GUIContent* s_Image;
    static GUIContent* s_TextImage;
    static GUIContent* s_Empty;
};
} // namespace ZorvaEngine
