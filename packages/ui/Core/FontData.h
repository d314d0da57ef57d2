/*
 * Holds plain values that start from the in-class defaults and are changed through accessors with
 * no side effects. Nothing here tells a text that its settings changed, so whoever calls a setter
 * must also dirty the text that uses the record.
 */
#pragma once
// ZorvaEngine.UI.FontData: the font settings a UI text keeps in one serializable record and hands to the text
// generator. Setters store as given; only loading clamps the sizes, since stored data may hold anything.

#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "ScriptAPI/TextRendering/TextLayoutSettings.h"

#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class FontData final : public Tarvik::Object, public ISerializationCallbackReceiver
{
    TARVIK_CLASS(FontData, Tarvik::Object)

public:
    // The member initializers below supply the defaults, so every new record starts with the same
    // usable settings.
    FontData() = default;

    // A new record with the defaults on every call.
    static FontData* get_defaultFontData() { return Tarvik::New<FontData>(); }

    Font* get_font() { return m_Font; }
    void set_font(Font* value) { m_Font = value; }
    int32_t get_fontSize() { return m_FontSize; }
    // The limits do not follow the size. Setting 50 on a default record leaves m_MaxSize at 40
    // until the record is next loaded, when OnAfterDeserialize raises it to 50.
    void set_fontSize(int32_t value) { m_FontSize = value; }
    FontStyle get_fontStyle() { return m_FontStyle; }
    void set_fontStyle(FontStyle value) { m_FontStyle = value; }
    bool get_bestFit() { return m_BestFit; }
    void set_bestFit(bool value) { m_BestFit = value; }
    int32_t get_minSize() { return m_MinSize; }
    void set_minSize(int32_t value) { m_MinSize = value; }
    int32_t get_maxSize() { return m_MaxSize; }
    void set_maxSize(int32_t value) { m_MaxSize = value; }
    TextAnchor get_alignment() { return m_Alignment; }
    void set_alignment(TextAnchor value) { m_Alignment = value; }
    bool get_alignByGeometry() { return m_AlignByGeometry; }
    void set_alignByGeometry(bool value) { m_AlignByGeometry = value; }
    bool get_richText() { return m_RichText; }
    void set_richText(bool value) { m_RichText = value; }
    int32_t get_horizontalOverflow() { return m_HorizontalOverflow; }
    void set_horizontalOverflow(int32_t value) { m_HorizontalOverflow = value; }
    int32_t get_verticalOverflow() { return m_VerticalOverflow; }
    void set_verticalOverflow(int32_t value) { m_VerticalOverflow = value; }
    float get_lineSpacing() { return m_LineSpacing; }
    void set_lineSpacing(float value) { m_LineSpacing = value; }

    // Nothing to prepare, as the fields are already in their stored form.
    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override;

    // Null until a font is assigned, so readers must allow for a record without one.
    Font* m_Font = nullptr;
    // The default sizes 14, 10 and 40 already satisfy the order that OnAfterDeserialize enforces,
    // so loading leaves them unchanged. New defaults should keep minimum <= size <= maximum.
    int32_t m_FontSize = 14;
    FontStyle m_FontStyle = FontStyle::Normal;
    bool m_BestFit = false;
    int32_t m_MinSize = 10;
    int32_t m_MaxSize = 40;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_AlignByGeometry = false;
    bool m_RichText = true;
    // Both overflow settings are held as plain integers, and no range check is applied to them,
    // not even on load.
    int32_t m_HorizontalOverflow = 0;
    int32_t m_VerticalOverflow = 0;
    float m_LineSpacing = 1.0f;
};
} // namespace ZorvaEngine::UI
