/*
 * Keeps a skin's style slots and a name-to-style map in step, and answers style lookups from that
 * map. Setting the font, a slot or the custom styles goes through RefreshStyles, which rebuilds
 * the whole map; a lookup builds it first if there is none yet. A lookup that fails warns and
 * returns one placeholder style shared by all skins. MakeCurrentSkin publishes a skin through the
 * static current pointer, hands its font to GUIStyle as the default and then notifies skinChanged.
 */
#include "ScriptAPI/IMGUI/GUISkin.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/IMGUI/Event.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cwctype>
#include <string>

namespace ZorvaEngine
{
GUIStyle* GUISkin::s_MissingStyle = nullptr;
GUISkin::SkinChangedHandler* GUISkin::skinChanged = nullptr;
GUISkin* GUISkin::current = nullptr;

// Indexed by slot minus one, so the order must match the field table in SlotField: entry 11,
// "horizontalscrollbar", names slot 12, which is hScrollbarStyle.
const char* const GUISkin::kStyleNames[kStyleCount] = {
    "box",
    "button",
    "toggle",
    "label",
    "textfield",
    "textarea",
    "window",
    "horizontalslider",
    "horizontalsliderthumb",
    "verticalslider",
    "verticalsliderthumb",
    "horizontalscrollbar",
    "horizontalscrollbarthumb",
    "horizontalscrollbarleftbutton",
    "horizontalscrollbarrightbutton",
    "verticalscrollbar",
    "verticalscrollbarthumb",
    "verticalscrollbarupbutton",
    "verticalscrollbardownbutton",
    "scrollview",
};

namespace
{
// The map's key: the name with every unit lower-cased, so that lookups ignore case. A null name raises.
Tarvik::String* MapKey(Tarvik::String* name)
{
    if (name == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(Tarvik::String::New("key"));
    // The key is a separate string, so the style's own name keeps its letter case. Lower-casing
    // goes unit by unit and the length never changes.
    Tarvik::String* key = Tarvik::String::Allocate(name->Length());
    for (int32_t i = 0; i < name->Length(); ++i)
        key->Chars()[i] = char16_t(std::towlower(wint_t(name->Chars()[i])));
    return key;
}

const char* TypeText(EventType type)
{
    static const char* const kNames[] = {"MouseDown", "MouseUp", "MouseMove", "MouseDrag", "KeyDown", "KeyUp",
                                         "ScrollWheel", "Repaint", "Layout", "DragUpdated", "DragPerform",
                                         "Ignore", "Used", "ValidateCommand", "ExecuteCommand", "DragExited",
                                         "ContextClick"};
    // The enum's number is the index, so the table must follow the order of EventType: 7 gives
    // "Repaint", while 17 is past the last entry and gives "Unknown".
    const int32_t t = int32_t(type);
    return t >= 0 && t < int32_t(std::size(kNames)) ? kNames[t] : "Unknown";
}
} // namespace

// The one-element array keeps customStyles non-null, so RefreshStyles does not log for a new skin.
// The slots stay null and no map exists until the first build, from OnEnable or from a lookup.
GUISkin::GUISkin()
{
    settings = Tarvik::New<GUISettings>();
    customStyles = Tarvik::Array<GUIStyle*>::New(1);
}

GUIStyle** GUISkin::SlotField(GUISkin* skin, int slot)
{
    GUIStyle** slots[kStyleCount] = {
        &skin->slot1Style,      &skin->buttonStyle,     &skin->slot3Style,      &skin->labelStyle,
        &skin->slot5Style,      &skin->slot6Style,      &skin->slot7Style,      &skin->slot8Style,
        &skin->slot9Style,      &skin->slot10Style,     &skin->slot11Style,     &skin->hScrollbarStyle,
        &skin->slot13Style,     &skin->slot14Style,     &skin->slot15Style,     &skin->vScrollbarStyle,
        &skin->slot17Style,     &skin->slot18Style,     &skin->slot19Style,     &skin->scrollAreaStyle,
    };
    // Slots count from 1, so 0 and 21 raise, while 20 gives the last entry, scrollAreaStyle.
    if (slot < 1 || slot > kStyleCount)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>(Tarvik::String::New("slot"));
    return slots[slot - 1];
}

// The default font is global to GUIStyle, so it follows this skin's font only while this skin is
// the current one.
void GUISkin::set_font(Font* value)
{
    font = value;
    if (Object::op_Equality(current, this))
        GUIStyle::SetDefaultFont(font);
    RefreshStyles();
}

// A null style does not empty the slot: the rebuild puts a new GUIStyle there. The style passed in
// is also renamed to the slot's fixed name. Code that writes through SlotAddress skips the rebuild
// and must call RefreshStyles itself once a map exists.
void GUISkin::SetSlot(int slot, GUIStyle* style)
{
    *SlotField(this, slot) = style;
    RefreshStyles();
}

void GUISkin::set_customStyles(Tarvik::Array<GUIStyle*>* styles)
{
    customStyles = styles;
    RefreshStyles();
}

void GUISkin::RefreshStyles()
{
    // A null array is only reported. The map is still built, from the twenty slots alone.
    if (customStyles == nullptr)
        Debug::Log(Tarvik::String::New("GUISkin " + (get_name() != nullptr ? get_name()->ToUtf8() : std::string()) +
                                       " has no custom styles array"));
    BuildStyleMap();
}

void GUISkin::BuildStyleMap()
{
    // Empty slots are filled first, because the loop below dereferences the style of each slot.
    for (int slot = 1; slot <= kStyleCount; ++slot)
        if (*SlotField(this, slot) == nullptr)
            *SlotField(this, slot) = Tarvik::New<GUIStyle>();
    // Starting from a new dictionary drops the names of styles that have since been replaced or
    // removed.
    styleMap = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, GUIStyle*>>();
    // The window comes before the text fields, as the map always listed it.
    static const int kEntryOrder[kStyleCount] = {1, 2, 3, 4, 7, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    for (int slot : kEntryOrder)
    {
        GUIStyle* style = *SlotField(this, slot);
        Tarvik::String* name = Tarvik::String::New(kStyleNames[slot - 1]);
        // The slot decides the name. A style placed in two slots ends up with the name of the one
        // visited later, though both keys lead to it.
        style->set_name(name);
        styleMap->Set(MapKey(name), style);
    }
    // Custom styles are entered after the built-in ones, so one named "Button" is set under the
    // same key, "button", as slot 2. Null elements are skipped, but a style with a null name makes
    // MapKey raise.
    if (customStyles != nullptr)
        for (GUIStyle* style : *customStyles)
            if (style != nullptr)
                styleMap->Set(MapKey(style->get_name()), style);
    // The placeholder is static, so each build of any skin applies the same stretching and red
    // text to it again.
    GUIStyle* missing = get_missingStyle();
    missing->set_stretchHeight(true);
    missing->get_baseState()->set_textColor(Color(1, 0, 0, 1));
}

GUIStyle* GUISkin::FindStyleByName(Tarvik::String* styleName)
{
    // Only a missing map triggers a build here; changes made directly to the fields are not
    // noticed.
    if (styleMap == nullptr)
        BuildStyleMap();
    GUIStyle* found = nullptr;
    styleMap->TryGetValue(MapKey(styleName), found);
    return found;
}

GUIStyle* GUISkin::StyleByName(Tarvik::String* styleName)
{
    // A null styleName already raises inside this call, so the message below can use the name
    // without a check.
    if (GUIStyle* found = FindStyleByName(styleName))
        return found;
    Tarvik::String* skinName = get_name();
    const std::string eventText =
        Event::get_current() != nullptr ? TypeText(Event::get_current()->get_type()) : "<called outside OnGUI>";
    // The miss is not remembered, so each further lookup of the same name logs again. The event
    // type at the end shows which GUI pass asked.
    Debug::LogWarning(Tarvik::String::New("Unable to find style '" + styleName->ToUtf8() + "' in skin '" +
                                          (skinName != nullptr ? skinName->ToUtf8() : std::string()) + "' " +
                                          eventText));
    return get_missingStyle();
}

// The current skin and the default font are set before the handlers run, so a handler that reads
// get_current sees the new skin. Handlers are also called when this skin was already current.
void GUISkin::MakeCurrentSkin()
{
    current = this;
    GUIStyle::SetDefaultFont(font);
    if (skinChanged != nullptr)
        skinChanged->Invoke();
}

// Created on first use with only a name; the red text and the stretching come from BuildStyleMap.
// StyleByName gets here after a map exists.
GUIStyle* GUISkin::get_missingStyle()
{
    if (s_MissingStyle == nullptr)
    {
        s_MissingStyle = Tarvik::New<GUIStyle>();
        s_MissingStyle->set_name(Tarvik::String::New("missing style"));
    }
    return s_MissingStyle;
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::GUISkin, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUISkin")
{
    using ZorvaEngine::GUISkin;
    r.Field("font", &GUISkin::font);
    r.Field("slot1Style", &GUISkin::slot1Style);
    r.Field("buttonStyle", &GUISkin::buttonStyle);
    r.Field("slot3Style", &GUISkin::slot3Style);
    r.Field("labelStyle", &GUISkin::labelStyle);
    r.Field("slot5Style", &GUISkin::slot5Style);
    r.Field("slot6Style", &GUISkin::slot6Style);
    r.Field("slot7Style", &GUISkin::slot7Style);
    r.Field("slot8Style", &GUISkin::slot8Style);
    r.Field("slot9Style", &GUISkin::slot9Style);
    r.Field("slot10Style", &GUISkin::slot10Style);
    r.Field("slot11Style", &GUISkin::slot11Style);
    r.Field("hScrollbarStyle", &GUISkin::hScrollbarStyle);
    r.Field("slot13Style", &GUISkin::slot13Style);
    r.Field("slot14Style", &GUISkin::slot14Style);
    r.Field("slot15Style", &GUISkin::slot15Style);
    r.Field("vScrollbarStyle", &GUISkin::vScrollbarStyle);
    r.Field("slot17Style", &GUISkin::slot17Style);
    r.Field("slot18Style", &GUISkin::slot18Style);
    r.Field("slot19Style", &GUISkin::slot19Style);
    r.Field("scrollAreaStyle", &GUISkin::scrollAreaStyle);
    r.Field("customStyles", &GUISkin::customStyles);
    r.Field("settings", &GUISkin::settings);
    // The map is derived from the slots and customStyles, so it is left out of the saved data and
    // built again by OnEnable or the first lookup.
    r.Field("styleMap", &GUISkin::styleMap).Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::NotSerialized);
    r.StaticField("skinChanged", &GUISkin::skinChanged);
    r.StaticField("current", &GUISkin::current);
    r.Method("OnEnable", &GUISkin::OnEnable);
    r.Method("get_font", &GUISkin::get_font);
    r.Method("set_font", &GUISkin::set_font);
    r.Method("get_buttonStyle", &GUISkin::get_buttonStyle);
    r.Method("set_buttonStyle", &GUISkin::set_buttonStyle);
    r.Method("get_labelStyle", &GUISkin::get_labelStyle);
    r.Method("set_labelStyle", &GUISkin::set_labelStyle);
    r.Method("get_hScrollbarStyle", &GUISkin::get_hScrollbarStyle);
    r.Method("set_hScrollbarStyle", &GUISkin::set_hScrollbarStyle);
    r.Method("get_vScrollbarStyle", &GUISkin::get_vScrollbarStyle);
    r.Method("set_vScrollbarStyle", &GUISkin::set_vScrollbarStyle);
    r.Method("get_scrollAreaStyle", &GUISkin::get_scrollAreaStyle);
    r.Method("set_scrollAreaStyle", &GUISkin::set_scrollAreaStyle);
    r.Method("get_customStyles", &GUISkin::get_customStyles);
    r.Method("set_customStyles", &GUISkin::set_customStyles);
    r.Method("get_settings", &GUISkin::get_settings);
    r.Method("get_missingStyle", &GUISkin::get_missingStyle);
    r.Method("RefreshStyles", &GUISkin::RefreshStyles);
    r.Method("BuildStyleMap", &GUISkin::BuildStyleMap);
    r.Method("FindStyleByName", &GUISkin::FindStyleByName);
    // The cast picks the script string overload; the const char* one is a convenience for C++
    // callers.
    r.Method("StyleByName", static_cast<ZorvaEngine::GUIStyle* (GUISkin::*)(Tarvik::String*)>(&GUISkin::StyleByName));
    r.Method("MakeCurrentSkin", &GUISkin::MakeCurrentSkin);
}

// The handler type adds no members of its own to the registration.
TARVIK_REGISTER_NESTED(ZorvaEngine::GUISkin::SkinChangedHandler, ZorvaEngine::GUISkin, ZorvaEngine::kIMGUIModuleImage,
                       "SkinChangedHandler")
{
}
