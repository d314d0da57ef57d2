/*
 * Defines small data-holding attribute classes on top of Tarvik::Attribute. Constructors copy
 * their arguments into public fields, and no method changes or checks them afterwards. The fields
 * are public because the registration in the .cpp file takes their addresses.
 */
#pragma once
// Descriptive attributes of script classes, fields and methods: menu entries, help pages, headings, hints,
// gaps and text-box sizes. Nothing in the player reads their data; they keep it as the constructors store it.

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class ContextMenu final : public Tarvik::Attribute
{
    TARVIK_CLASS(ContextMenu, Tarvik::Attribute)

public:
    // Used by the constructors that take no priority; the field's own initialiser is 0 instead.
    static constexpr int32_t kDefaultPriority = 1000000;

    ContextMenu() = default;
    // Delegates to the three-argument form, so ContextMenu("Reset") ends with validate false and
    // priority 1000000.
    explicit ContextMenu(Tarvik::String* itemName) : ContextMenu(itemName, false, kDefaultPriority) {}
    ContextMenu(Tarvik::String* itemName, bool isValidateFunction)
        : ContextMenu(itemName, isValidateFunction, kDefaultPriority)
    {
    }
    // In priority(priority) the outer name is the field and the inner one the parameter.
    ContextMenu(Tarvik::String* itemName, bool isValidateFunction, int32_t priority)
        : menuItem(itemName), validate(isValidateFunction), priority(priority)
    {
    }

    Tarvik::String* menuItem = nullptr;
    bool validate = false;
    // This 0 remains only after the default constructor; the other forms all overwrite it.
    int32_t priority = 0;
};

class HelpURLAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(HelpURLAttribute, Tarvik::Attribute)

public:
    HelpURLAttribute() = default;
    explicit HelpURLAttribute(Tarvik::String* url) : m_Url(url) {}

    Tarvik::String* m_Url = nullptr;
};

class HideInInspector final : public Tarvik::Attribute
{
    TARVIK_CLASS(HideInInspector, Tarvik::Attribute)
};

// The base of heading attributes and of the game's and packages' own field attributes.
class FieldDecoratorAttribute : public Tarvik::Attribute
{
    // Left non-final, unlike the other attributes here, because FieldHeadingAttribute derives from
    // it.
    TARVIK_CLASS(FieldDecoratorAttribute, Tarvik::Attribute)
};

class FieldHeadingAttribute final : public FieldDecoratorAttribute
{
    TARVIK_CLASS(FieldHeadingAttribute, FieldDecoratorAttribute)

public:
    FieldHeadingAttribute() = default;
    explicit FieldHeadingAttribute(Tarvik::String* heading) : header(heading) {}

    Tarvik::String* header = nullptr;
};

class FieldHintAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(FieldHintAttribute, Tarvik::Attribute)

public:
    FieldHintAttribute() = default;
    explicit FieldHintAttribute(Tarvik::String* hint) : tooltip(hint) {}

    Tarvik::String* tooltip = nullptr;
};

class FieldGapAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(FieldGapAttribute, Tarvik::Attribute)

public:
    FieldGapAttribute() = default;
    explicit FieldGapAttribute(float gap) : height(gap) {}

    // Holds for a default-constructed gap; the other constructor replaces it, so
    // FieldGapAttribute(20.0f) gives 20.
    float height = 8.0f;
};

class MultiLineTextBoxAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(MultiLineTextBoxAttribute, Tarvik::Attribute)

public:
    MultiLineTextBoxAttribute() = default;
    // Both limits are stored as passed, neither clamped nor ordered: (3, 10) gives minLines 3 and
    // maxLines 10.
    MultiLineTextBoxAttribute(int32_t minimum, int32_t maximum) : minLines(minimum), maxLines(maximum) {}

    int32_t minLines = 0;
    int32_t maxLines = 0;
};
} // namespace ZorvaEngine
