/*
 * Supplies the default values and the comparison of the two transition settings, and registers
 * both types with the runtime under their script names. The registration blocks attach to most
 * fields the name they were once saved under, so that older data can still be matched to them.
 * Those names are defined once in an unnamed namespace and passed by address. A field added to
 * either type needs a line in its registration block, and a field of the colour block also needs a
 * place in the defaults and in the typed Equals.
 */
#include "packages/ui/ColorBlock.h"

#include "ScriptAPI/Core/SerializationAttributes.h"
#include "packages/ui/Core/FormerNames.h"

#include "Tarvik/Equality.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
namespace
{
// Takes channels from 0 to 255 and divides by a float, since dividing two ints would turn every
// value below 255 into 0. For example, 128 becomes about 0.502. Nothing is clamped.
Color Color8(int r, int g, int b, int a)
{
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}
} // namespace

// Sets each field by hand, because the struct has no initialisers of its own. The disabled colour
// is the only one that is not opaque: its alpha of 128 gives about half coverage.
ColorBlock ColorBlock::get_defaultColorBlock()
{
    ColorBlock block;
    block.m_NormalColor = Color8(255, 255, 255, 255);
    block.m_HighlightedColor = Color8(245, 245, 245, 255);
    block.m_PressedColor = Color8(200, 200, 200, 255);
    block.m_SelectedColor = Color8(245, 245, 245, 255);
    block.m_DisabledColor = Color8(200, 200, 200, 128);
    block.m_ColorMultiplier = 1.0f;
    block.m_FadeDuration = 0.1f;
    return block;
}

// Stops at the first difference. The fields are listed one by one, so one left out here would let
// two different blocks compare equal.
bool ColorBlock::Equals(const ColorBlock& other) const
{
    return m_NormalColor == other.m_NormalColor && m_HighlightedColor == other.m_HighlightedColor &&
           m_PressedColor == other.m_PressedColor && m_SelectedColor == other.m_SelectedColor &&
           m_DisabledColor == other.m_DisabledColor && m_ColorMultiplier == other.m_ColorMultiplier &&
           m_FadeDuration == other.m_FadeDuration;
}

bool ColorBlock::Equals(Tarvik::Object* other) const
{
    // The null test has to come first because the next test calls through the pointer. The class
    // must match exactly before Unbox reads the object as a ColorBlock; anything else is simply
    // unequal.
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<ColorBlock>(other));
}

int32_t ColorBlock::GetHashCode() const
{
    return Tarvik::detail::HashBytes(this, sizeof(*this));
}

// The fields are bare pointers without initialisers, so each one gets its string here. These are
// the trigger names an animator has to offer when the defaults are left as they are.
AnimationTriggers::AnimationTriggers()
    : m_NormalTrigger(Tarvik::String::New("Normal")), m_HighlightedTrigger(Tarvik::String::New("Highlighted")),
      m_PressedTrigger(Tarvik::String::New("Pressed")), m_SelectedTrigger(Tarvik::String::New("Selected")),
      m_DisabledTrigger(Tarvik::String::New("Disabled"))
{
}
} // namespace ZorvaEngine::UI

namespace
{
// Each line defines one old name, whose address goes to a FormerName attribute below. The two
// HighlightedAsSelected entries differ from the rest: they hold the present name of the
// highlighted field, not an old spelling of the selected one.
ZORVA_UI_FORMER_NAME(FormerlyNormalColor, "normalColor")
ZORVA_UI_FORMER_NAME(FormerlyHighlightedColor, "highlightedColor")
ZORVA_UI_FORMER_NAME(FormerlyPressedColor, "pressedColor")
ZORVA_UI_FORMER_NAME(FormerlyHighlightedAsSelectedColor, "m_HighlightedColor")
ZORVA_UI_FORMER_NAME(FormerlyDisabledColor, "disabledColor")
ZORVA_UI_FORMER_NAME(FormerlyFadeDuration, "fadeDuration")
ZORVA_UI_FORMER_NAME(FormerlyNormalTrigger, "normalTrigger")
ZORVA_UI_FORMER_NAME(FormerlyHighlightedTrigger, "highlightedTrigger")
ZORVA_UI_FORMER_NAME(FormerlyPressedTrigger, "pressedTrigger")
ZORVA_UI_FORMER_NAME(FormerlyHighlightedAsSelectedTrigger, "m_HighlightedTrigger")
ZORVA_UI_FORMER_NAME(FormerlyDisabledTrigger, "disabledTrigger")
} // namespace

TARVIK_REGISTER(ZorvaEngine::UI::ColorBlock, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ColorBlock")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::ColorBlock;
    using FormerName = ZorvaEngine::Serialization::FormerlySerializedAsAttribute;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_NormalColor", &ColorBlock::m_NormalColor)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyNormalColor);
    r.Field("m_HighlightedColor", &ColorBlock::m_HighlightedColor)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyHighlightedColor);
    r.Field("m_PressedColor", &ColorBlock::m_PressedColor)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyPressedColor);
    // The former name here is the live name of the highlighted field. Data saved without a
    // selected colour can therefore supply its highlighted colour for both states.
    r.Field("m_SelectedColor", &ColorBlock::m_SelectedColor)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyHighlightedAsSelectedColor);
    r.Field("m_DisabledColor", &ColorBlock::m_DisabledColor)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyDisabledColor);
    // Has no former name, so it is matched under its present name alone.
    r.Field("m_ColorMultiplier", &ColorBlock::m_ColorMultiplier).Attribute<SerializeField>();
    r.Field("m_FadeDuration", &ColorBlock::m_FadeDuration)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyFadeDuration);
    r.Method("get_defaultColorBlock", &ColorBlock::get_defaultColorBlock);
    // Equals is overloaded, so its bare address is ambiguous; each cast picks one signature. Both
    // overloads are registered under the same name and differ by parameter type.
    r.Method("Equals", static_cast<bool (ColorBlock::*)(Tarvik::Object*) const>(&ColorBlock::Equals));
    r.Method("Equals", static_cast<bool (ColorBlock::*)(const ColorBlock&) const>(&ColorBlock::Equals));
    r.Method("GetHashCode", &ColorBlock::GetHashCode);
}

TARVIK_REGISTER(ZorvaEngine::UI::AnimationTriggers, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "AnimationTriggers")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::AnimationTriggers;
    using FormerName = ZorvaEngine::Serialization::FormerlySerializedAsAttribute;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    // Registers the parameterless constructor, so an instance made through the runtime also starts
    // with the five default names.
    r.Constructor<>();
    r.Field("m_NormalTrigger", &AnimationTriggers::m_NormalTrigger)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyNormalTrigger);
    r.Field("m_HighlightedTrigger", &AnimationTriggers::m_HighlightedTrigger)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyHighlightedTrigger);
    r.Field("m_PressedTrigger", &AnimationTriggers::m_PressedTrigger)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyPressedTrigger);
    // Follows the same rule as the selected colour: the saved highlighted trigger can stand in
    // where no selected trigger was stored.
    r.Field("m_SelectedTrigger", &AnimationTriggers::m_SelectedTrigger)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyHighlightedAsSelectedTrigger);
    r.Field("m_DisabledTrigger", &AnimationTriggers::m_DisabledTrigger)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyDisabledTrigger);
}
