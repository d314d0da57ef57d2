/*
 * Repairs the font sizes after loading and registers the record's fields for script and
 * serialization. The clamp runs in the deserialization callback, so values set from code do not
 * pass through it. Five fields also carry an older name, under which earlier data may have stored
 * them.
 */
#include "packages/ui/Core/FontData.h"

#include "packages/ui/Core/FormerNames.h"
#include "packages/ui/Core/UIBehaviour.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace ZorvaEngine::UI
{
// Leaves 0 <= m_MinSize <= m_FontSize <= m_MaxSize <= 300. Loaded sizes of 400 with minimum 350
// and maximum 200 all become 300; a size of 14 with minimum 20 and maximum 10 makes all three 14.
void FontData::OnAfterDeserialize()
{
    // This has to come first: the next two lines use the size as a bound, and std::clamp is
    // undefined when its lower bound exceeds the upper one.
    m_FontSize = std::clamp(m_FontSize, 0, 300);
    m_MinSize = std::clamp(m_MinSize, 0, m_FontSize);
    m_MaxSize = std::clamp(m_MaxSize, m_FontSize, 300);
}
} // namespace ZorvaEngine::UI

namespace
{
// Each line defines one factory function, which the registration below passes to the former-name
// attribute of the matching field.
ZORVA_UI_FORMER_NAME(FormerlyFont, "font")
ZORVA_UI_FORMER_NAME(FormerlyFontSize, "fontSize")
ZORVA_UI_FORMER_NAME(FormerlyFontStyle, "fontStyle")
ZORVA_UI_FORMER_NAME(FormerlyAlignment, "alignment")
ZORVA_UI_FORMER_NAME(FormerlyRichText, "richText")
} // namespace

TARVIK_REGISTER(ZorvaEngine::UI::FontData, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "FontData")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::FontData;
    using FormerName = ZorvaEngine::Serialization::FormerlySerializedAsAttribute;
    // The type flag, the parameterless constructor and the callback interface belong together: the
    // record is built empty, its fields are filled, and OnAfterDeserialize then corrects them.
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
    r.Implements<ZorvaEngine::ISerializationCallbackReceiver>();
    r.Field("m_Font", &FontData::m_Font).Attribute<SerializeField>().Attribute<FormerName>(&FormerlyFont);
    r.Field("m_FontSize", &FontData::m_FontSize).Attribute<SerializeField>().Attribute<FormerName>(&FormerlyFontSize);
    r.Field("m_FontStyle", &FontData::m_FontStyle)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyFontStyle);
    // No former name here, so this field is known only by its present one; the same goes for the
    // other fields registered without the attribute.
    r.Field("m_BestFit", &FontData::m_BestFit).Attribute<SerializeField>();
    r.Field("m_MinSize", &FontData::m_MinSize).Attribute<SerializeField>();
    r.Field("m_MaxSize", &FontData::m_MaxSize).Attribute<SerializeField>();
    r.Field("m_Alignment", &FontData::m_Alignment)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyAlignment);
    r.Field("m_AlignByGeometry", &FontData::m_AlignByGeometry).Attribute<SerializeField>();
    r.Field("m_RichText", &FontData::m_RichText).Attribute<SerializeField>().Attribute<FormerName>(&FormerlyRichText);
    r.Field("m_HorizontalOverflow", &FontData::m_HorizontalOverflow).Attribute<SerializeField>();
    r.Field("m_VerticalOverflow", &FontData::m_VerticalOverflow).Attribute<SerializeField>();
    r.Field("m_LineSpacing", &FontData::m_LineSpacing).Attribute<SerializeField>();
    r.Method("get_defaultFontData", &FontData::get_defaultFontData);
    r.Method("OnBeforeSerialize", &FontData::OnBeforeSerialize);
    r.Method("OnAfterDeserialize", &FontData::OnAfterDeserialize);
}
