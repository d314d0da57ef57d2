#pragma once
// What the level editor reads from the board classes: the palette layer and category of a placeable class,
// the values it offers for a member, and the members it shows. Nothing in the player reads them; they travel
// with the classes so that an editor built on the same classes offers the same palette.
//
// Given where a class or member is registered:
//
//     r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "5. Other", true>);
//     r.Attribute<EditorOptionsAttribute>(&EditorIntOptions<"ReleaseType", 0, 1>);
//     r.Field("Tier", &OverlayKind2::Tier).Attribute<EditorFieldAttribute>();
//
// Palette layers: 0 cells, 1 cell effects, 2 elements, 3 element overlays, 4 barricades.

#include "Tarvik/Array.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/String.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Game
{
enum EditorLayer : int32_t
{
    kLayerCells = 0,
    kLayerCellEffects = 1,
    kLayerElements = 2,
    kLayerOverlays = 3,
    kLayerBarricades = 4,
};

// An editable member; the name, when given, is the member the editor shows it as.
class EditorFieldAttribute : public Tarvik::Attribute
{
    TARVIK_CLASS(EditorFieldAttribute, Tarvik::Attribute)

public:
    EditorFieldAttribute() = default;
    explicit EditorFieldAttribute(Tarvik::String* name) : m_Name(name) {}
    Tarvik::String* get_Name() const { return m_Name; }

private:
    Tarvik::String* m_Name = nullptr;
};

class EditorPaletteAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(EditorPaletteAttribute, Tarvik::Attribute)

public:
    EditorPaletteAttribute() = default;
    EditorPaletteAttribute(int32_t layer, Tarvik::String* category, bool primary)
        : m_Category(category), m_Layer(layer), m_Primary(primary)
    {
    }
    Tarvik::String* get_Category() const { return m_Category; }
    int32_t get_Layer() const { return m_Layer; }
    bool get_Primary() const { return m_Primary; }
    bool get_Listed() const { return m_Listed; }
    void set_Listed(bool value) { m_Listed = value; }

private:
    Tarvik::String* m_Category = nullptr;
    int32_t m_Layer = 0;
    bool m_Primary = false;
    bool m_Listed = true;
};

// The values the editor offers for a member.
class EditorOptionsAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(EditorOptionsAttribute, Tarvik::Attribute)

public:
    EditorOptionsAttribute() = default;
    EditorOptionsAttribute(Tarvik::String* member, Tarvik::Array<Tarvik::Object*>* values)
        : m_Member(member), m_Values(values)
    {
    }
    Tarvik::String* get_Member() const { return m_Member; }
    Tarvik::Array<Tarvik::Object*>* get_Values() const { return m_Values; }

private:
    Tarvik::String* m_Member = nullptr;
    Tarvik::Array<Tarvik::Object*>* m_Values = nullptr;
};

// An editable member chosen from fixed texts; it carries no name.
class EditorChoiceAttribute final : public EditorFieldAttribute
{
    TARVIK_CLASS(EditorChoiceAttribute, EditorFieldAttribute)

public:
    EditorChoiceAttribute() = default;
    explicit EditorChoiceAttribute(Tarvik::Array<Tarvik::String*>* choices) : m_Choices(choices) {}
    Tarvik::Array<Tarvik::String*>* get_Choices() const { return m_Choices; }

private:
    Tarvik::Array<Tarvik::String*>* m_Choices = nullptr;
};

// A text given where the attribute is registered.
template <std::size_t N> struct EditorText
{
    char text[N];
    constexpr EditorText(const char (&s)[N]) { std::copy_n(s, N, text); }
};

template <int32_t Layer, EditorText Category, bool Primary, bool Listed = true> Tarvik::Object* EditorPalette()
{
    auto* palette = Tarvik::New<EditorPaletteAttribute>(Layer, Tarvik::String::New(Category.text), Primary);
    palette->set_Listed(Listed);
    return palette;
}

template <EditorText Member, int32_t... Values> Tarvik::Object* EditorIntOptions()
{
    auto* values = Tarvik::Array<Tarvik::Object*>::New(sizeof...(Values));
    int32_t i = 0;
    (((*values)[i++] = Tarvik::Box(Values)), ...);
    return Tarvik::New<EditorOptionsAttribute>(Tarvik::String::New(Member.text), values);
}

template <EditorText Member, EditorText... Values> Tarvik::Object* EditorTextOptions()
{
    auto* values = Tarvik::Array<Tarvik::Object*>::New(sizeof...(Values));
    int32_t i = 0;
    (((*values)[i++] = Tarvik::String::New(Values.text)), ...);
    return Tarvik::New<EditorOptionsAttribute>(Tarvik::String::New(Member.text), values);
}

template <EditorText... Choices> Tarvik::Object* EditorChoices()
{
    auto* choices = Tarvik::Array<Tarvik::String*>::New(sizeof...(Choices));
    int32_t i = 0;
    (((*choices)[i++] = Tarvik::String::New(Choices.text)), ...);
    return Tarvik::New<EditorChoiceAttribute>(choices);
}

template <EditorText Name> Tarvik::Object* EditorNamed()
{
    return Tarvik::New<EditorFieldAttribute>(Tarvik::String::New(Name.text));
}

// The palette attribute of a class, or null.
EditorPaletteAttribute* PaletteOf(Tarvik::Class* klass);
} // namespace Game
