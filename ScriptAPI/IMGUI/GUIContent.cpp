/*
 * Builds GUI contents and owns four shared instances: three temporaries and one empty content.
 * InitializeClass creates them as the registered static constructor, and the static methods that
 * use them make sure it has run first. TempText refills one object on each call, so its result
 * holds only until the next call or ClearTemporaries. Code that keeps a content longer needs a
 * copy of it, made with the constructor that takes a source.
 */
#include "ScriptAPI/IMGUI/GUIContent.h"

#include "ScriptAPI/IMGUI/Event.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
GUIContent* GUIContent::s_Text = nullptr;
GUIContent* GUIContent::s_Image = nullptr;
GUIContent* GUIContent::s_TextImage = nullptr;
GUIContent* GUIContent::s_Empty = nullptr;

GUIContent::GUIContent() : m_Text(Tarvik::String::Empty()), m_Tooltip(Tarvik::String::Empty()) {}

// A null text stays null here, whereas the constructor without arguments sets an empty string.
GUIContent::GUIContent(Tarvik::String* text) : GUIContent(text, nullptr, Tarvik::String::Empty()) {}

GUIContent::GUIContent(Tarvik::String* text, Texture* image, Tarvik::String* tooltip)
    : m_Text(text), m_Image(image), m_Tooltip(tooltip)
{
}

GUIContent::GUIContent(GUIContent* source)
{
    if (source == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // Copies the references only, which is enough to keep the copy unaffected when the source's
    // fields are set again.
    m_Text = source->m_Text;
    m_Image = source->m_Image;
    m_Tooltip = source->m_Tooltip;
}

GUIContent* GUIContent::get_Empty()
{
    Tarvik::EnsureClassInitialized<GUIContent>();
    // One object for all callers, so writing to it would change what each of them shows.
    return s_Empty;
}

GUIContent* GUIContent::TempText(Tarvik::String* text)
{
    Tarvik::EnsureClassInitialized<GUIContent>();
    s_Text->m_Text = text;
    s_Text->m_Tooltip = Tarvik::String::Empty();
    return s_Text;
}

void GUIContent::ClearTemporaries()
{
    Tarvik::EnsureClassInitialized<GUIContent>();
    s_Text->m_Text = nullptr;
    s_Text->m_Tooltip = Tarvik::String::Empty();
    s_Image->m_Image = nullptr;
    s_Image->m_Tooltip = Tarvik::String::Empty();
    s_TextImage->m_Text = nullptr;
    s_TextImage->m_Image = nullptr;
}

void GUIContent::InitializeClass()
{
    s_Text = Tarvik::New<GUIContent>();
    s_Image = Tarvik::New<GUIContent>();
    s_TextImage = Tarvik::New<GUIContent>();
    s_Empty = Tarvik::New<GUIContent>(Tarvik::String::Empty());
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::GUIContent, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUIContent")
{
    using ZorvaEngine::GUIContent;
    r.StaticConstructor(&GUIContent::InitializeClass);
    r.Field("m_Text", &GUIContent::m_Text);
    r.Field("m_Image", &GUIContent::m_Image);
    r.Field("m_Tooltip", &GUIContent::m_Tooltip);
    r.StaticField("s_Text", &GUIContent::s_Text);
    r.StaticField("s_Image", &GUIContent::s_Image);
    r.StaticField("s_TextImage", &GUIContent::s_TextImage);
    r.StaticField("s_Empty", &GUIContent::s_Empty);
    r.Constructor<>();
    r.Constructor<Tarvik::String*>();
    r.Constructor<Tarvik::String*, ZorvaEngine::Texture*, Tarvik::String*>();
    r.Constructor<GUIContent*>();
    r.Method("get_text", &GUIContent::get_text);
    r.Method("set_text", &GUIContent::set_text);
    r.Method("set_image", &GUIContent::set_image);
    r.Method("get_tooltip", &GUIContent::get_tooltip);
    r.Method("set_tooltip", &GUIContent::set_tooltip);
    r.Method("get_Empty", &GUIContent::get_Empty);
    // The name has two overloads; the cast picks the one that takes a script string.
    r.Method("TempText", static_cast<GUIContent* (*)(Tarvik::String*)>(&GUIContent::TempText));
    r.Method("ClearTemporaries", &GUIContent::ClearTemporaries);
}
