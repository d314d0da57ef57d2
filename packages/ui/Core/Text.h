#pragma once
// ZorvaEngine.UI.Text: the canvas text graphic. It lays its string out through a cached engine text generator
// with the settings of its font data, snaps the quads to the pixel grid and answers layout queries through a
// second generator, so that measuring never invalidates the drawn mesh. It follows its font's atlas rebuilds
// through the font update tracker while enabled. Main thread only.

#include "packages/ui/Core/FontData.h"
#include "packages/ui/Core/MaskableGraphic.h"
#include "packages/ui/Layout/LayoutInterfaces.h"

#include "ScriptAPI/TextRendering/TextGenerator.h"

#include "Tarvik/Array.h"

namespace ZorvaEngine::UI
{
class Text : public MaskableGraphic, public ILayoutElement
{
    TARVIK_CLASS(Text, MaskableGraphic)

public:
    Text();

    TextGenerator* get_cachedTextGenerator();
    TextGenerator* get_cachedTextGeneratorForLayout();
    Texture* get_mainTexture() override;
    void FontTextureChanged();

    Font* get_font() { return m_FontData != nullptr ? m_FontData->get_font() : nullptr; }
    void set_font(Font* value);
    virtual Tarvik::String* get_text() { return m_Text; }
    virtual void set_text(Tarvik::String* value);
    bool get_supportRichText() { return m_FontData->get_richText(); }
    void set_supportRichText(bool value);
    bool get_resizeTextForBestFit() { return m_FontData->get_bestFit(); }
    void set_resizeTextForBestFit(bool value);
    int32_t get_resizeTextMinSize() { return m_FontData->get_minSize(); }
    void set_resizeTextMinSize(int32_t value);
    int32_t get_resizeTextMaxSize() { return m_FontData->get_maxSize(); }
    void set_resizeTextMaxSize(int32_t value);
    TextAnchor get_alignment() { return m_FontData->get_alignment(); }
    void set_alignment(TextAnchor value);
    bool get_alignByGeometry() { return m_FontData->get_alignByGeometry(); }
    void set_alignByGeometry(bool value);
    int32_t get_fontSize() { return m_FontData->get_fontSize(); }
    void set_fontSize(int32_t value);
    int32_t get_horizontalOverflow() { return m_FontData->get_horizontalOverflow(); }
    void set_horizontalOverflow(int32_t value);
    int32_t get_verticalOverflow() { return m_FontData->get_verticalOverflow(); }
    void set_verticalOverflow(int32_t value);
    float get_lineSpacing() { return m_FontData->get_lineSpacing(); }
    void set_lineSpacing(float value);
    FontStyle get_fontStyle() { return m_FontData->get_fontStyle(); }
    void set_fontStyle(FontStyle value);
    float get_pixelsPerUnit();

    TextLayoutSettings GetGenerationSettings(Vector2 extents);
    static Vector2 GetTextAnchorPivot(TextAnchor anchor);
    // The built-in resource "Arial.ttf".
    void AssignDefaultFont();

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }

    void OnEnable() override;
    void OnDisable() override;

    FontData* m_FontData;
    Tarvik::String* m_Text;
    TextGenerator* m_TextCache = nullptr;
    TextGenerator* m_TextCacheForLayout = nullptr;
    bool m_DisableFontTextureRebuiltCallback = false;
    Tarvik::Array<UIVertex>* m_TempVerts;

protected:
    void UpdateGeometry() override;
    void OnPopulateMesh(VertexHelper* toFill) override;
    void OnPopulateMesh(Mesh* m) override { MaskableGraphic::OnPopulateMesh(m); }

private:
    bool DynamicFont();
    void SetDirtyWithLayout();
};
} // namespace ZorvaEngine::UI
