/*
 * Finds the shared style sheet on first use and answers style lookups by name hash. GetStyle goes
 * through get_instance, which keeps the sheet it settles on in s_instance and has
 * LoadStyleDictionaryInternal fill the dictionary from the style list. The list is the source; the
 * dictionary, the hashes and the tag arrays are derived from it, so a changed name or definition
 * takes effect only after a reload.
 */
#include "packages/text/assets/RGX_StyleSheet.h"

#include "ScriptAPI/Core/Resources.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/core/RGX_TextTools.h"

#include "ScriptAPI/Core/SerializationAttributes.h"
#include "Tarvik/Registration.h"

namespace Zorva::Text
{
RGX_StyleSheet* RGX_StyleSheet::s_instance = nullptr;

namespace
{
// Copies the text into an array with one element per unit of Chars(), so "ab" becomes {97, 98}. A
// null text gives an empty array, not null.
Tarvik::Array<int32_t>* UnitsOf(Tarvik::String* text)
{
    int32_t length = text != nullptr ? text->Length() : 0;
    auto* units = Tarvik::Array<int32_t>::New(length);
    for (int32_t i = 0; i < length; ++i)
        (*units)[i] = text->Chars()[i];
    return units;
}
} // namespace

RGX_Style::RGX_Style(Tarvik::String* name, Tarvik::String* opening, Tarvik::String* closing)
    : m_name(name), m_openingDefinition(opening), m_closingDefinition(closing)
{
}

void RGX_Style::set_name(Tarvik::String* value)
{
    if (!Tarvik::String::Equals(m_name, value))
        m_name = value;
}

// Recomputes what is derived from the name and the two definitions. It must run before the style
// is keyed, because the dictionary takes m_hashCode as it stands.
void RGX_Style::RefreshStyle()
{
    m_hashCode = RGX_TextTools::PlainHash(m_name);
    m_openingTagArray = UnitsOf(m_openingDefinition);
    m_closingTagArray = UnitsOf(m_closingDefinition);
}

RGX_StyleSheet::RGX_StyleSheet()
    : m_styleList(Tarvik::New<Tarvik::List<RGX_Style*>>()),
      m_styleDictionary(Tarvik::New<Tarvik::Dictionary<int32_t, RGX_Style*>>())
{
}

RGX_StyleSheet* RGX_StyleSheet::get_instance()
{
    if (ZorvaEngine::Object::op_Implicit(s_instance))
        return s_instance;
    // The cast gives null when the settings hold no sheet of this type, which leads on to the
    // resource lookup.
    auto* sheet = Tarvik::As<RGX_StyleSheet>(RGX_PackageSettings::GetStyleSheet());
    if (!ZorvaEngine::Object::op_Implicit(sheet))
        sheet = Tarvik::As<RGX_StyleSheet>(ZorvaEngine::Resources::Load(
            Tarvik::String::New(kResourceName), StaticClass()->GetSystemType()));
    // A failed search is not remembered: s_instance stays null and the next call tries both
    // sources again.
    if (!ZorvaEngine::Object::op_Implicit(sheet))
        return nullptr;
    s_instance = sheet;
    s_instance->LoadStyleDictionaryInternal();
    return s_instance;
}

RGX_Style* RGX_StyleSheet::GetStyle(int32_t hashCode)
{
    RGX_StyleSheet* sheet = get_instance();
    RGX_Style* style = nullptr;
    if (sheet != nullptr && sheet->m_styleDictionary->TryGetValue(hashCode, style))
        return style;
    return nullptr;
}

// Moves the entry only; the style's own m_hashCode is left alone. The next reload keys by the
// name's hash again, so the move lasts only if the new name hashes to newHash. An unknown old hash
// changes nothing.
void RGX_StyleSheet::UpdateStyleDictionaryKey(int32_t oldHash, int32_t newHash)
{
    RGX_Style* style = nullptr;
    if (!m_styleDictionary->TryGetValue(oldHash, style))
        return;
    m_styleDictionary->Add(newHash, style);
    m_styleDictionary->Remove(oldHash);
}

void RGX_StyleSheet::RefreshStyles()
{
    // Forgetting the sheet first makes get_instance consult the settings again, so a sheet changed
    // there is picked up.
    s_instance = nullptr;
    LoadStyleDictionary();
}

void RGX_StyleSheet::LoadStyleDictionary()
{
    if (RGX_StyleSheet* sheet = get_instance())
        sheet->LoadStyleDictionaryInternal();
}

void RGX_StyleSheet::LoadStyleDictionaryInternal()
{
    if (m_styleList == nullptr)
        m_styleList = Tarvik::New<Tarvik::List<RGX_Style*>>();
    if (m_styleDictionary == nullptr)
        m_styleDictionary = Tarvik::New<Tarvik::Dictionary<int32_t, RGX_Style*>>();
    // Cleared first so that renamed or removed styles do not linger under their old hashes.
    m_styleDictionary->Clear();
    for (int32_t i = 0; i < m_styleList->Count(); ++i)
    {
        RGX_Style* style = (*m_styleList)[i];
        // An empty slot in the list is skipped and does not end the load.
        if (style == nullptr)
            continue;
        style->RefreshStyle();
        // Checked before adding so that a later style with the same hash is left out and the
        // earlier one stays reachable.
        if (!m_styleDictionary->ContainsKey(style->m_hashCode))
            m_styleDictionary->Add(style->m_hashCode, style);
    }
}
} // namespace Zorva::Text

TARVIK_REGISTER(Zorva::Text::RGX_Style, Zorva::Text::kTextImage, "Zorva.Text", "RGX_Style")
{
    using S = Zorva::Text::RGX_Style;
    using ZorvaEngine::SerializeField;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_name", &S::m_name).Attribute<SerializeField>();
    r.Field("m_hashCode", &S::m_hashCode).Attribute<SerializeField>();
    r.Field("m_openingDefinition", &S::m_openingDefinition).Attribute<SerializeField>();
    r.Field("m_closingDefinition", &S::m_closingDefinition).Attribute<SerializeField>();
    r.Field("m_openingTagArray", &S::m_openingTagArray).Attribute<SerializeField>();
    r.Field("m_closingTagArray", &S::m_closingTagArray).Attribute<SerializeField>();
    r.Method("RefreshStyle", &S::RefreshStyle);
}

TARVIK_REGISTER(Zorva::Text::RGX_StyleSheet, Zorva::Text::kTextImage, "Zorva.Text", "RGX_StyleSheet")
{
    using S = Zorva::Text::RGX_StyleSheet;
    using ZorvaEngine::SerializeField;
    r.Field("m_styleList", &S::m_styleList).Attribute<SerializeField>();
    r.Field("m_styleDictionary", &S::m_styleDictionary).Flags(Tarvik::FieldAttributes::Private);
    r.StaticField("s_instance", &S::s_instance)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("get_instance", &S::get_instance);
    r.Method("GetStyle", &S::GetStyle);
    r.Method("RefreshStyles", &S::RefreshStyles);
    r.Method("LoadStyleDictionary", &S::LoadStyleDictionary);
    r.Method("UpdateStyleDictionaryKey", &S::UpdateStyleDictionaryKey);
}
