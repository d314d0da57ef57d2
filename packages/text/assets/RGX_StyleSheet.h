#pragma once
// Named styles: an opening and a closing markup fragment that replace the style tags of a text. One sheet is
// shared by the package, named by the package settings or else loaded from the resources, and looked up by
// the hash of the style names; the first style of a hash wins.

#include "ScriptAPI/Core/ScriptableObject.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Zorva::Text
{
class RGX_Style final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_Style, Tarvik::Object)

public:
    RGX_Style() = default;
    RGX_Style(Tarvik::String* name, Tarvik::String* opening, Tarvik::String* closing);

    Tarvik::String* get_name() const { return m_name; }
    // The hash follows only at the next RefreshStyle, so a renamed style is found under its old name until then.
    void set_name(Tarvik::String* value);
    int32_t get_hashCode() const { return m_hashCode; }
    void set_hashCode(int32_t value) { m_hashCode = value; }
    Tarvik::String* get_openingDefinition() const { return m_openingDefinition; }
    Tarvik::String* get_closingDefinition() const { return m_closingDefinition; }
    Tarvik::Array<int32_t>* get_openingTagArray() const { return m_openingTagArray; }
    Tarvik::Array<int32_t>* get_closingTagArray() const { return m_closingTagArray; }
    void RefreshStyle();

    Tarvik::String* m_name = nullptr;
    int32_t m_hashCode = 0;
    Tarvik::String* m_openingDefinition = nullptr;
    Tarvik::String* m_closingDefinition = nullptr;
    Tarvik::Array<int32_t>* m_openingTagArray = nullptr;
    Tarvik::Array<int32_t>* m_closingTagArray = nullptr;
};

class RGX_StyleSheet final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(RGX_StyleSheet, ZorvaEngine::ScriptableObject)

public:
    // Where a sheet is loaded from when the settings name none.
    static constexpr const char* kResourceName = "Style Sheets/Default Style Sheet";

    RGX_StyleSheet();

    static RGX_StyleSheet* get_instance();
    static RGX_StyleSheet* LoadDefaultStyleSheet() { return get_instance(); }
    static RGX_Style* GetStyle(int32_t hashCode);
    static void RefreshStyles();
    static void LoadStyleDictionary();
    void UpdateStyleDictionaryKey(int32_t oldHash, int32_t newHash);
    void LoadStyleDictionaryInternal();

    Tarvik::List<RGX_Style*>* m_styleList = nullptr;
    Tarvik::Dictionary<int32_t, RGX_Style*>* m_styleDictionary = nullptr;
    static RGX_StyleSheet* s_instance;
};
} // namespace Zorva::Text
