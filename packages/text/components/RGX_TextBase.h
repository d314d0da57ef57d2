#pragma once
// The base of the text package's two text components: a maskable graphic that holds every property of a text
// and the dirty flags the components read. Each setter compares, stores, raises its flags and asks for a
// vertex, layout or material rebuild through the virtual operations, which the components implement; here
// they do nothing, so a property change never lays out at once.

#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "packages/text/components/WordWrapState.h"
#include "packages/text/core/RGX_FontStyleCounters.h"
#include "packages/text/core/RGX_SmallRecords.h"
#include "packages/text/core/RGX_TagAttribute.h"
#include "packages/text/core/RGX_TagStack.h"
#include "packages/text/core/TextImage.h"
#include "packages/text/materials/MaterialReference.h"
#include "packages/ui/Core/MaskableGraphic.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/String.h"
#include "Tarvik/StringBuilder.h"

#include <cstdint>
#include <string>

namespace Zorva::Text
{
class RGX_FontAsset;
class RGX_SpriteAsset;
class RGX_ColorGradient;
class RGX_TextInfo;
class RGX_SpriteAnimator;
class RGX_FontCharacter;
class RGX_SubMesh;
class RGX_CanvasSubMesh;
struct RGX_CharacterInfo;
struct RGX_MeshInfo;
class RGX_TextElement;

// The four corner colours of a vertex gradient: top-left, top-right, bottom-left, bottom-right.
struct RGX_VertexGradient
{
    TARVIK_STRUCT(RGX_VertexGradient)

    ZorvaEngine::Color topLeft{1, 1, 1, 1};
    ZorvaEngine::Color topRight{1, 1, 1, 1};
    ZorvaEngine::Color bottomLeft{1, 1, 1, 1};
    ZorvaEngine::Color bottomRight{1, 1, 1, 1};
};

// One decoded code point of the input, with the input units it came from (string input only).
struct RGX_UnicodeChar
{
    TARVIK_STRUCT(RGX_UnicodeChar)

    int32_t unicode;
    int32_t stringIndex;
    int32_t length;
};

class RGX_TextBase : public ZorvaEngine::UI::MaskableGraphic
{
    TARVIK_CLASS(RGX_TextBase, ZorvaEngine::UI::MaskableGraphic)

public:
    using Color = ZorvaEngine::Color;
    using Color32 = ZorvaEngine::Color32;
    using Material = ZorvaEngine::Material;

    // Where the next parse takes its input from.
    enum InputSource : int32_t
    {
        kSerializedText = 0,
        kFormattedArray = 1,
        kParseBuffer = 2,
        kTextProperty = 3,
    };
    static constexpr int32_t kRenderAll = 255;
    static constexpr float kUnsetLineHeight = -32767.0f;
    static constexpr Color32 kWhite{255, 255, 255, 255};
    static constexpr ZorvaEngine::Vector2 kLargePositiveVector{2147483648.0f, 2147483648.0f};
    static constexpr ZorvaEngine::Vector2 kLargeNegativeVector{-2147483648.0f, -2147483648.0f};
    static constexpr float kLargePositiveFloat = 32767.0f;
    static constexpr float kLargeNegativeFloat = -32767.0f;
    static constexpr int32_t kLargePositiveInt = 2147483647;
    static constexpr int32_t kLargeNegativeInt = -2147483647;
    // Units between '<' and '>' a tag may hold, and the attribute records of one tag (record 0 is the name).
    static constexpr int32_t kTagBufferLength = 128;
    static constexpr int32_t kTagAttributeCount = 8;
    static constexpr int32_t kTagNumberListLength = 16;
    // Where the sprite tag finds sprites when neither the text nor the settings name any.
    static constexpr const char* kDefaultSpriteResource = "Sprite Assets/Default Sprite Asset";

    RGX_TextBase();

    // Text and source.
    Tarvik::String* get_text() const { return m_text; }
    void set_text(Tarvik::String* value);
    bool get_isRightToLeftText() const { return m_isRightToLeftText; }
    void set_isRightToLeftText(bool value);

    // Font and materials.
    RGX_FontAsset* get_font() const { return m_fontAsset; }
    void set_font(RGX_FontAsset* value);
    Material* get_fontSharedMaterial() const { return m_sharedMaterial; }
    void set_fontSharedMaterial(Material* value);
    Tarvik::Array<Material*>* get_fontSharedMaterials() { return SharedMaterials(); }
    void set_fontSharedMaterials(Tarvik::Array<Material*>* value);
    Material* get_fontMaterial() { return InstanceMaterial(m_sharedMaterial); }
    void set_fontMaterial(Material* value);
    Tarvik::Array<Material*>* get_fontMaterials() { return InstanceMaterials(); }
    void set_fontMaterials(Tarvik::Array<Material*>* value);

    // Colour.
    Color get_color() override { return m_fontColor; }
    void set_color(Color value) override;
    float get_alpha() const { return m_fontColor.a; }
    void set_alpha(float value);
    bool get_enableVertexGradient() const { return m_enableVertexGradient; }
    void set_enableVertexGradient(bool value);
    RGX_VertexGradient get_colorGradient() const { return m_fontColorGradient; }
    void set_colorGradient(RGX_VertexGradient value);
    RGX_ColorGradient* get_colorGradientPreset() const { return m_fontColorGradientPreset; }
    void set_colorGradientPreset(RGX_ColorGradient* value);
    RGX_SpriteAsset* get_spriteAsset() const { return m_spriteAsset; }
    void set_spriteAsset(RGX_SpriteAsset* value);
    bool get_tintAllSprites() const { return m_tintAllSprites; }
    void set_tintAllSprites(bool value);
    bool get_overrideColorTags() const { return m_overrideHtmlColors; }
    void set_overrideColorTags(bool value);
    Color32 get_faceColor();
    void set_faceColor(Color32 value);
    Color32 get_outlineColor();
    void set_outlineColor(Color32 value);
    float get_outlineWidth();
    void set_outlineWidth(float value);

    // Sizes.
    float get_fontSize() const { return m_fontSize; }
    void set_fontSize(float value);
    float get_fontScale() const { return m_fontScale; }
    int32_t get_fontWeight() const { return m_fontWeight; }
    void set_fontWeight(int32_t value);
    float get_pixelsPerUnit();
    bool get_enableAutoSizing() const { return m_enableAutoSizing; }
    void set_enableAutoSizing(bool value);
    float get_fontSizeMin() const { return m_autoSizeMinimum; }
    void set_fontSizeMin(float value);
    float get_fontSizeMax() const { return m_autoSizeMaximum; }
    void set_fontSizeMax(float value);
    int32_t get_fontStyle() const { return m_fontStyle; }
    void set_fontStyle(int32_t value);
    bool get_isUsingBold() const { return m_isUsingBold; }

    // Alignment and spacing.
    int32_t get_alignment() const { return m_textAlignment; }
    void set_alignment(int32_t value);
    float get_characterSpacing() const { return m_characterSpacing; }
    void set_characterSpacing(float value);
    float get_wordSpacing() const { return m_wordSpacing; }
    void set_wordSpacing(float value);
    float get_lineSpacing() const { return m_lineSpacing; }
    void set_lineSpacing(float value);
    float get_lineSpacingAdjustment() const { return m_lineSpacingMax; }
    void set_lineSpacingAdjustment(float value);
    float get_paragraphSpacing() const { return m_paragraphSpacing; }
    void set_paragraphSpacing(float value);
    float get_characterWidthAdjustment() const { return m_maxWidthSqueeze; }
    void set_characterWidthAdjustment(float value);

    // Wrapping and overflow.
    bool get_enableWordWrapping() const { return m_wrapWords; }
    void set_enableWordWrapping(bool value);
    float get_wordWrappingRatios() const { return m_wordWrappingRatios; }
    void set_wordWrappingRatios(float value);
    int32_t get_overflowMode() const { return m_overflow; }
    void set_overflowMode(int32_t value);
    bool get_isTextOverflowing() const { return m_firstOverflowCharacterIndex != -1; }
    int32_t get_firstOverflowCharacterIndex() const { return m_firstOverflowCharacterIndex; }
    RGX_TextBase* get_linkedTextComponent() const { return m_linkedTextComponent; }
    void set_linkedTextComponent(RGX_TextBase* value);
    bool get_isLinkedTextComponent() const { return m_isLinkedTextComponent; }
    void set_isLinkedTextComponent(bool value);
    bool get_isTextTruncated() const { return m_wasTruncated; }

    // Switches.
    bool get_enableKerning() const { return m_useKerning; }
    void set_enableKerning(bool value);
    bool get_extraPadding() const { return m_enableExtraPadding; }
    void set_extraPadding(bool value);
    bool get_richText() const { return m_markupEnabled; }
    void set_richText(bool value);
    bool get_parseCtrlCharacters() const { return m_parseCtrlCharacters; }
    void set_parseCtrlCharacters(bool value);
    bool get_isOverlay() const { return m_isOverlay; }
    void set_isOverlay(bool value);
    bool get_isOrthographic() const { return m_orthographicMode; }
    void set_isOrthographic(bool value);
    bool get_enableCulling() const { return m_isCullingEnabled; }
    void set_enableCulling(bool value);
    bool get_ignoreRectMaskCulling() const { return m_ignoreRectMaskCulling; }
    void set_ignoreRectMaskCulling(bool value);
    bool get_ignoreVisibility() const { return m_ignoreCulling; }
    void set_ignoreVisibility(bool value);

    // Texture mapping and rendering.
    int32_t get_horizontalMapping() const { return m_horizontalMapping; }
    void set_horizontalMapping(int32_t value);
    int32_t get_verticalMapping() const { return m_verticalMapping; }
    void set_verticalMapping(int32_t value);
    float get_mappingUvLineOffset() const { return m_uvLineOffset; }
    void set_mappingUvLineOffset(float value);
    int32_t get_renderMode() const { return m_renderMode; }
    void set_renderMode(int32_t value);
    int32_t get_geometrySortingOrder() const { return m_geometrySortingOrder; }
    void set_geometrySortingOrder(int32_t value);
    bool get_vertexBufferAutoSizeReduction() const { return m_vertexBufferAutoSizeReduction; }
    void set_vertexBufferAutoSizeReduction(bool value);
    bool get_isVolumetricText() const { return m_isVolumetricText; }
    void set_isVolumetricText(bool value);

    // Visibility, pages and margins.
    int32_t get_firstVisibleCharacter() const { return m_firstVisibleCharacter; }
    void set_firstVisibleCharacter(int32_t value);
    int32_t get_maxVisibleCharacters() const { return m_maxVisibleCharacters; }
    void set_maxVisibleCharacters(int32_t value);
    int32_t get_maxVisibleWords() const { return m_maxVisibleWords; }
    void set_maxVisibleWords(int32_t value);
    int32_t get_maxVisibleLines() const { return m_maxVisibleLines; }
    void set_maxVisibleLines(int32_t value);
    bool get_useMaxVisibleDescender() const { return m_useMaxVisibleDescender; }
    void set_useMaxVisibleDescender(bool value);
    int32_t get_pageToDisplay() const { return m_pageToDisplay; }
    void set_pageToDisplay(int32_t value);
    ZorvaEngine::Vector4 get_margin() const { return m_margin; }
    void set_margin(ZorvaEngine::Vector4 value);

    // Measuring: preferred sizes from the measuring pass, cached until a component marks them dirty; rendered
    // sizes and bounds from the character records of the last layout.
    float get_preferredWidth();
    float get_preferredHeight();
    float GetPreferredWidth();
    float GetPreferredHeight();
    float GetPreferredWidth(ZorvaEngine::Vector2 margin);
    float GetPreferredHeight(ZorvaEngine::Vector2 margin);
    ZorvaEngine::Vector2 GetPreferredValues();
    ZorvaEngine::Vector2 GetPreferredValues(float width, float height);
    ZorvaEngine::Vector2 GetPreferredValues(Tarvik::String* text);
    ZorvaEngine::Vector2 GetPreferredValues(Tarvik::String* text, float width, float height);
    ZorvaEngine::Vector2 GetRenderedValues();
    ZorvaEngine::Vector2 GetRenderedValues(bool onlyVisible);
    float get_renderedWidth() { return GetRenderedValues().x; }
    float get_renderedHeight() { return GetRenderedValues().y; }
    float GetRenderedWidth() { return GetRenderedValues().x; }
    float GetRenderedWidth(bool onlyVisible) { return GetRenderedValues(onlyVisible).x; }
    float GetRenderedHeight() { return GetRenderedValues().y; }
    float GetRenderedHeight(bool onlyVisible) { return GetRenderedValues(onlyVisible).y; }
    ZorvaEngine::Bounds GetTextBounds();
    ZorvaEngine::Bounds GetTextBounds(bool onlyVisible);
    ZorvaEngine::Bounds get_textBounds();
    ZorvaEngine::Bounds get_bounds();
    // Measures the parse buffer at a size inside an area of marginSize, laying it out as the mesh generation
    // does but making no geometry; with ignoreAutoSizing false it searches a size that fits.
    virtual ZorvaEngine::Vector2 ComputePreferredValues(float fontSize, ZorvaEngine::Vector2 marginSize,
                                                        bool ignoreAutoSizing);

    // Preparing a text object: the package settings' defaults, the underline and ellipsis characters of its
    // font asset, the typeface of a weight.
    void ApplySettingsDefaults();
    void LoadSpecialCharacters(RGX_FontAsset* asset);
    RGX_FontAsset* FontAssetForWeight(int32_t weight);
    void CollapseTag(Tarvik::Array<int32_t>* codes, int32_t insertionIndex, int32_t tagLength, int32_t character);

    // Bookkeeping.
    bool get_havePropertiesChanged() const { return m_havePropertiesChanged; }
    void set_havePropertiesChanged(bool value);
    bool get_isUsingLegacyAnimationComponent() const { return m_isUsingLegacyAnimationComponent; }
    void set_isUsingLegacyAnimationComponent(bool value) { m_isUsingLegacyAnimationComponent = value; }
    virtual bool get_autoSizeTextContainer() { return m_autoSizeTextContainer; }
    virtual void set_autoSizeTextContainer(bool value) { m_autoSizeTextContainer = value; }
    float get_flexibleHeight() const { return m_flexibleHeight; }
    float get_flexibleWidth() const { return m_flexibleWidth; }
    float get_minWidth() const { return m_minWidth; }
    float get_minHeight() const { return m_minHeight; }
    float get_maxWidth() const { return m_maxWidth; }
    float get_maxHeight() const { return m_maxHeight; }
    int32_t get_layoutPriority() const { return m_layoutPriority; }

    // Operations of the base.
    static Material* CreateMaterialInstance(Material* source);
    void SetVertexColorGradient(RGX_ColorGradient* preset);
    void LayOutWithoutRendering(Tarvik::String* text);
    using MaskableGraphic::CrossFadeColor;
    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) override;
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) override;

    // Input conversion into the parse buffer.
    void ParseInputText();
    void SetText(Tarvik::String* text);
    void SetText(Tarvik::String* text, bool syncTextInputBox);
    void SetText(Tarvik::String* format, float arg0);
    void SetText(Tarvik::String* format, float arg0, float arg1);
    void SetText(Tarvik::String* format, float arg0, float arg1, float arg2);
    void SetText(Tarvik::StringBuilder* builder);
    void SetCharArray(Tarvik::Array<char16_t>* chars);
    void SetCharArray(Tarvik::Array<char16_t>* chars, int32_t start, int32_t length);
    void SetCharArray(Tarvik::Array<int32_t>* codes, int32_t start, int32_t length);
    void StringToParseBuffer(Tarvik::String* text);
    void FormattedArrayToParseBuffer();
    void BuilderToParseBuffer(Tarvik::StringBuilder* builder);

    // Layout results.
    virtual ZorvaEngine::Mesh* get_mesh() { return m_mesh; }
    RGX_TextInfo* get_textInfo() const { return m_textInfo; }
    // Records below the old length are kept; new ones get the inverted extents and the unset metrics.
    void GrowLineInfo(int32_t size);
    void SaveWrapState(WordWrapState& state, int32_t resumeIndex, int32_t characterIndex);
    // Answers the parse-buffer index after which the layout continues.
    int32_t RestoreWrapState(WordWrapState& state);
    // The characters of the last layout; "" without text info.
    Tarvik::String* ParsedText();

    // Markup. `startIndex` is the record after the '<'; `endIndex` becomes the '>' when one was reached.
    bool ParseMarkupTag(Tarvik::Array<RGX_UnicodeChar>* parseBuffer, int32_t startIndex, int32_t& endIndex);
    static int32_t HexDigitValue(char16_t unit);
    static Color32 ColorFromHexTag(Tarvik::Array<char16_t>* codes, int32_t tagLength);
    static Color32 ColorFromHexRange(Tarvik::Array<char16_t>* codes, int32_t start, int32_t length);
    // Index 0 never starts a value: -9999 with `last` 0.
    static float ReadNumber(Tarvik::Array<char16_t>* codes, int32_t start, int32_t length, int32_t& last);
    static float ReadNumber(Tarvik::Array<char16_t>* codes, int32_t start, int32_t length);
    // Stores at most the array's length and answers how many numbers it stored.
    static int32_t ReadNumberList(Tarvik::Array<char16_t>* codes, int32_t start, int32_t length,
                                  Tarvik::Array<float>* values);

    // What the components implement; the base does nothing.
    // Gives every code point of the buffer its glyph or sprite, font asset and material, counts the characters
    // per material and sizes the records and buffers the layout fills. Answers the characters set up.
    virtual int32_t PrepareCharacters(Tarvik::Array<RGX_UnicodeChar>* parseBuffer);
    // What the 3D and the canvas text run for it: the records and buffer 0 as above, then a mesh buffer and a
    // sub-mesh object for every further material; objects past the materials in use are emptied, not destroyed.
    int32_t PrepareCharactersForMesh(Tarvik::Array<RGX_UnicodeChar>* parseBuffer,
                                     Tarvik::Array<RGX_SubMesh*>*& subMeshObjects);
    int32_t PrepareCharactersForCanvas(Tarvik::Array<RGX_UnicodeChar>* parseBuffer,
                                       Tarvik::Array<RGX_CanvasSubMesh*>*& subMeshObjects);
    // Records grow by powers of two up to 1024, then by 256.
    static int32_t BlockLength(int32_t count);
    // A mesh buffer holds no more characters (65532 vertices).
    static constexpr int32_t kMaxCharactersPerMaterial = 16383;
    // Operations both components share: the pre-render rebuild, the per-frame scale check, vertex uploads,
    // margins, font asset and materials, padding and shader state. The bodies here are the shared ones; where
    // the 3D and the canvas text differ, they override the operation or one of the hooks below it.
    // Nothing unless awake and active (or entered through RebuildNow(true)); generates the mesh when a property
    // or the layout changed.
    void PrepareForRender();
    // The components' graphic rebuild before rendering: PrepareForRender, then the vertex and layout queue marks
    // cleared, also when it raises.
    void RebuildBeforeRender();
    virtual void RebuildNow();
    void RebuildNow(bool ignoreActiveState);
    // Lays a given text out with nothing written to the meshes.
    RGX_TextInfo* LayoutTextOnly(Tarvik::String* text);
    // Run once a frame by the rebuild manager: a changed vertical world scale rewrites the scale channel.
    virtual void PerFrameCheck();
    // Multiplies the y of every second texture coordinate by |delta|; 0 or +infinity rebuilds instead.
    void RescaleScaleChannel(float delta);
    // Vertex-data flags of UploadVertexData.
    enum VertexData : int32_t
    {
        kUploadPositions = 1,
        kUploadUv0 = 2,
        kUploadUv1 = 4,
        kUploadColors32 = 16,
    };
    void UploadVertexData(int32_t flags);
    // Everything, after clearing the positions past the used vertices of every further buffer.
    void UploadVertexData();
    // After a mesh's vertices were rewritten outside a mesh generation.
    virtual void FinishMesh(ZorvaEngine::Mesh* mesh, int32_t materialIndex);
    virtual void UpdateMarginSize();
    virtual Tarvik::Array<ZorvaEngine::Vector3>* GetLocalRectCorners();
    // A font asset (the settings' default when none is set) and a shared material drawing its atlas.
    virtual void ResolveFontAsset();
    virtual void RefreshPadding();
    virtual float MaterialPadding();
    virtual float MaterialPadding(Material* material);
    virtual Material* InstanceMaterial(Material* material);
    virtual Tarvik::Array<Material*>* InstanceMaterials();
    virtual void AssignSharedMaterial(Material* material);
    virtual Tarvik::Array<Material*>* SharedMaterials();
    // Takes only the materials drawing the same atlas as the one they replace.
    virtual void AssignSharedMaterials(Tarvik::Array<Material*>* materials);
    virtual void ApplyFaceColor(Color32 color) { (void)color; }
    virtual void ApplyOutlineColor(Color32 color) { (void)color; }
    virtual void ApplyOutlineWidth(float width) { (void)width; }
    virtual void ApplyDepthTest() {}
    virtual void ApplyCulling();
    void ApplyPerspectiveFilter();
    void ApplyEnvironmentRotation();
    // The main mesh's bounds widened in x and y by the sub-meshes', with depth 0.
    virtual ZorvaEngine::Bounds CombinedBounds();
    virtual void SetSubObjectsActive(bool active);
    // Cross-fades repeated on the sub-mesh objects (the canvas text).
    virtual void FadeColor(Color color, float duration, bool ignoreTimeScale, bool useAlpha)
    {
        (void)color, (void)duration, (void)ignoreTimeScale, (void)useAlpha;
    }
    virtual void FadeAlpha(float alpha, float duration, bool ignoreTimeScale)
    {
        (void)alpha, (void)duration, (void)ignoreTimeScale;
    }

    // Hooks of the shared operations.
    // The text info's material count, 0 without one.
    int32_t MaterialCount() const;
    // The mesh of buffer i: the component's own for 0, else its sub-mesh object's.
    ZorvaEngine::Mesh* BufferMesh(int32_t materialIndex);
    // Entry i of the component's sub-mesh objects (one of the two set); none for an empty or destroyed entry
    // and past the end, where the walks over the table stop.
    struct SubObjectEntry
    {
        RGX_SubMesh* mesh = nullptr;
        RGX_CanvasSubMesh* canvas = nullptr;
        explicit operator bool() const { return mesh != nullptr || canvas != nullptr; }
    };
    virtual SubObjectEntry SubObjectAt(int32_t index)
    {
        (void)index;
        return {};
    }
    // The output a rebuild draws into: the canvas text needs its canvas. LayoutTextOnly asks too and goes on.
    virtual bool FindOutput() { return true; }
    // First step of a rebuild that has something to do (the 3D text's pending mask).
    virtual void BeforeRebuild() {}
    // Buffers whose scale channel a rescale rewrites.
    virtual int32_t RescaledBufferCount();
    // Gives a mesh whose vertices changed to its output (the canvas renderer of buffer i).
    virtual void PresentMesh(ZorvaEngine::Mesh* mesh, int32_t materialIndex)
    {
        (void)mesh;
        (void)materialIndex;
    }
    // The font asset has no material chosen yet, or the one set must be reconciled with it; then the tail.
    virtual void TakeDefaultFontMaterial();
    virtual void ChooseFontMaterial();
    virtual void FinishFontAsset();
    // The material of the component's own output whose culling property ApplyCulling sets.
    virtual Material* CullingMaterial() { return nullptr; }
    // What ResolveFontAsset logs, with the component as context: the warning follows the object's name.
    static constexpr const char* kNoFontAssetWarning =
        " has no font asset, and the text settings name no default one: the text is not drawn.";
    static constexpr const char* kLookupNotBuiltMessage =
        "The default font asset's character table is not built yet: it is built when a text first uses it.";

    // The layout half of a mesh generation. The components run it and then the vertex pass; the base runs the
    // layout alone. A pass that cannot finish regenerates (calls GenerateMesh again) or ends it.
    virtual void GenerateMesh() { LayOutText(); }
    // True when the records are complete and the vertex pass should follow.
    bool LayOutText();
    // What a layout request resets before its first pass: the pass counter, the size search bounds (and the
    // size itself, with auto-size), the squeeze adjustments, character wrapping and truncation.
    void ResetLayoutRequest();
    // Where the layout empties the mesh; the 3D text uploads or not depending on the cause.
    enum class LayoutClear : int32_t
    {
        EmptyText,
        NothingLaidOut,
        FirstLineCut,
        LinkedFirstLine,
        PageStart,
    };
    virtual void ClearLayoutGeometry(LayoutClear cause)
    {
        (void)cause;
        ClearGeometry();
    }
    // Empties the mesh buffers without uploading them.
    virtual void ClearGeometry();
    // Every mesh buffer cleared (buffer 0 takes the component's mesh when it has none), uploaded when asked.
    virtual void ClearGeometry(bool upload);
    // Moves records first..last (both included) down by delta: corners, metrics and, when visible, vertices.
    virtual void OffsetLines(int32_t first, int32_t last, float delta);
    // The four vertices of the record being laid out, from its corners and its glyph's atlas rectangle.
    virtual void StoreGlyphVertices(float padding, float stylePadding, Color32 color);
    virtual void StoreSpriteVertices(Color32 color);
    virtual bool IsMaskingEnabled() { return m_maskingEnabled; }
    virtual void DisableMask() {}
    // Layout units per font unit at a size, beyond size / point size x face scale.
    virtual float FontScaleFactor() { return 1.0f; }
    // Padding of the material at a reference index other than 0.
    virtual float SubMeshPadding(int32_t materialIndex);

    // The vertex half of a mesh generation, after a complete layout pass.
    void RunVertexPass();
    // Where the 3D and the canvas text differ in the vertex pass; the bodies here are the plain forms.
    // Vertices of one main-material character, where the decoration quads start after them.
    virtual int32_t DecorationVerticesPerCharacter() { return 4; }
    // Bottom-left and top-left corner of the component's rectangle.
    virtual void RectCorners(ZorvaEngine::Vector3& bottomLeft, ZorvaEngine::Vector3& topLeft);
    // The factor on a glyph's scale in its second texture coordinate, read once per pass.
    virtual float GlyphScaleFactor(float lossyScaleY) { return lossyScaleY < 0 ? -lossyScaleY : lossyScaleY; }
    virtual void CopyGlyphToBuffers(int32_t index) { WriteCharacterQuad(index); }
    virtual void CopySpriteToBuffers(int32_t index) { WriteSpriteQuad(index); }
    virtual void BeforeMeshUpload() {}
    virtual void AfterMainMeshUpload() {}
    // The mesh of the sub-mesh object of a further material; none skips that material's upload.
    virtual ZorvaEngine::Mesh* SubMeshObjectMesh(int32_t materialIndex);
    virtual void AfterSubMeshUpload(int32_t materialIndex) { (void)materialIndex; }
    // Copies a record's four vertices (eight with a back face) into its material's buffer at its used count.
    virtual void WriteCharacterQuad(int32_t index);
    virtual void WriteCharacterQuad(int32_t index, bool volumetric);
    virtual void WriteSpriteQuad(int32_t index);
    // A line run as three quads (caps and a stretched middle) and a highlight box, into buffer 0 at index,
    // which moves past them; both sample the font's underline glyph and draw nothing without one.
    virtual void BuildUnderlineGeometry(ZorvaEngine::Vector3 start, ZorvaEngine::Vector3 end, int32_t& index,
                                        float startScale, float endScale, float maxScale, float sdfScale,
                                        Color32 color);
    virtual void BuildHighlightGeometry(ZorvaEngine::Vector3 start, ZorvaEngine::Vector3 end, int32_t& index,
                                        Color32 color);
    // Two 0..1 fractions in one float, 9 bits each: trunc(u x 511) x 4096 + trunc(v x 511).
    static ZorvaEngine::Vector2 PackUv(float u, float v, float scale);
    static float PackUv(float u, float v);
    // Word records grow by powers of two up to 1024, then by 256, keeping their contents.
    void ResizeWordArray(int32_t size);
    // Whole arrays of a buffer into a mesh, then its bounds.
    static void UploadBuffer(ZorvaEngine::Mesh* mesh, const RGX_MeshInfo& buffer);

    // Text and input source.
    Tarvik::String* m_text = nullptr;
    Tarvik::String* m_oldText = nullptr;
    bool m_isRightToLeftText = false;
    int32_t m_inputSource = kSerializedText;
    Tarvik::Array<char16_t>* m_inputCharArray = nullptr;
    int32_t m_charArrayLength = 0;
    Tarvik::Array<RGX_UnicodeChar>* m_parseBuffer = nullptr;
    // Hashes of the styles opened during a conversion; the closing tag pops the innermost. Item 0 is 0, no style.
    RGX_TagStack<int32_t> m_styleStack{16};
    // Added before the integer part is taken, so printed digits come out rounded, for 0 to 9 decimals.
    static constexpr double kDecimalRoundingTable[10] = {5e-1, 5e-2, 5e-3, 5e-4, 5e-5, 5e-6, 5e-7, 5e-8, 5e-9, 5e-10};
    // Styles expanding styles stop at this depth, so a style that opens itself ends.
    static constexpr int32_t kMaxStyleNesting = 8;

    // Font and material.
    RGX_FontAsset* m_fontAsset = nullptr;
    RGX_FontAsset* m_activeFontAsset = nullptr;
    bool m_isSDFShader = false;
    Material* m_sharedMaterial = nullptr;
    Material* m_activeMaterial = nullptr;
    Tarvik::Array<Material*>* m_fontSharedMaterials = nullptr;
    Tarvik::Array<Material*>* m_fontMaterials = nullptr;
    Material* m_fontMaterial = nullptr;
    float m_padding = 0.0f;

    // Colour.
    Color m_fontColor{1, 1, 1, 1};
    Color32 m_fontColor32{255, 255, 255, 255};
    Color32 m_underlineColor{255, 255, 255, 255};
    Color32 m_strikethroughColor{255, 255, 255, 255};
    Color32 m_highlightColor{255, 255, 255, 255};
    ZorvaEngine::Vector4 m_highlightPadding{0, 0, 0, 0};
    bool m_enableVertexGradient = false;
    int32_t m_colorMode = 3;
    RGX_VertexGradient m_fontColorGradient;
    RGX_ColorGradient* m_fontColorGradientPreset = nullptr;
    RGX_SpriteAsset* m_spriteAsset = nullptr;
    bool m_tintAllSprites = false;
    bool m_overrideHtmlColors = false;
    Color32 m_faceColor{255, 255, 255, 255};
    Color32 m_outlineColor{0, 0, 0, 255};
    float m_outlineWidth = 0.0f;

    // Sizes and auto-size.
    float m_fontSize = 36.0f;
    float m_fontSizeBase = 36.0f;
    float m_activeFontSize = 0.0f;
    float m_fontScale = 0.0f;
    int32_t m_fontWeight = 400;
    int32_t m_activeFontWeight = 400;
    bool m_enableAutoSizing = false;
    float m_autoSizeMinimum = 0.0f;
    float m_autoSizeMaximum = 0.0f;
    float m_autoSizeLow = 0.0f;
    float m_autoSizeHigh = 0.0f;
    float m_widthSqueezeStep = 0.0f;

    // Style and alignment.
    int32_t m_fontStyle = 0;
    int32_t m_activeFontStyle = 0;
    bool m_isUsingBold = false;
    int32_t m_textAlignment = 257;
    int32_t m_currentAlignment = 0;

    // Spacing.
    float m_characterSpacing = 0.0f;
    float m_wordSpacing = 0.0f;
    float m_lineSpacing = 0.0f;
    float m_lineSpacingMax = 0.0f;
    float m_paragraphSpacing = 0.0f;
    float m_maxWidthSqueeze = 0.0f;
    float m_fixedLineHeight = kUnsetLineHeight;

    // Wrapping and overflow.
    bool m_wrapWords = false;
    float m_wordWrappingRatios = 0.4f;
    int32_t m_overflow = 0;
    int32_t m_firstOverflowCharacterIndex = -1;
    RGX_TextBase* m_linkedTextComponent = nullptr;
    bool m_isLinkedTextComponent = false;
    bool m_wasTruncated = false;

    // Feature switches.
    bool m_useKerning = false;
    bool m_enableExtraPadding = false;
    bool m_checkPaddingRequired = false;
    bool m_markupEnabled = true;
    bool m_parseCtrlCharacters = true;
    bool m_isOverlay = false;
    bool m_orthographicMode = false;
    bool m_isCullingEnabled = false;
    bool m_ignoreRectMaskCulling = false;
    bool m_ignoreCulling = true;

    // Texture mapping and rendering.
    int32_t m_horizontalMapping = 0;
    int32_t m_verticalMapping = 0;
    float m_uvLineOffset = 0.0f;
    int32_t m_renderMode = kRenderAll;
    int32_t m_geometrySortingOrder = 0;
    bool m_vertexBufferAutoSizeReduction = true;
    bool m_isVolumetricText = false;

    // Visibility, pages and margins.
    int32_t m_firstVisibleCharacter = 0;
    int32_t m_maxVisibleCharacters = 99999;
    int32_t m_maxVisibleWords = 99999;
    int32_t m_maxVisibleLines = 99999;
    bool m_useMaxVisibleDescender = true;
    int32_t m_pageToDisplay = 1;
    bool m_startsNewPage = false;
    ZorvaEngine::Vector4 m_margin{0, 0, 0, 0};
    float m_marginLeft = 0.0f;
    float m_marginRight = 0.0f;
    float m_innerWidth = 0.0f;
    float m_marginHeight = 0.0f;
    float m_width = -1.0f;

    // Layout-element values and sizes.
    float m_flexibleHeight = -1.0f;
    float m_flexibleWidth = -1.0f;
    float m_minWidth = 0.0f;
    float m_minHeight = 0.0f;
    float m_maxWidth = 0.0f;
    float m_maxHeight = 0.0f;
    int32_t m_layoutPriority = 0;
    float m_preferredWidth = 0.0f;
    float m_preferredHeight = 0.0f;
    float m_renderedWidth = 0.0f;
    float m_renderedHeight = 0.0f;
    bool m_isPreferredWidthDirty = false;
    bool m_isPreferredHeightDirty = false;
    bool m_measuringPreferred = false;
    int32_t m_layoutRecursionDepth = 0;
    bool m_isUsingLegacyAnimationComponent = false;
    bool m_autoSizeTextContainer = false;

    // Layout results and working state.
    RGX_TextInfo* m_textInfo = nullptr;
    ZorvaEngine::Mesh* m_mesh = nullptr;
    int32_t m_laidOutCount = 0;
    int32_t m_lineVisibleCount = 0;
    int32_t m_lineFirstChar = 0;
    int32_t m_lineFirstVisibleChar = 0;
    int32_t m_lineLastVisibleChar = 0;
    int32_t m_currentLine = 0;
    float m_largestCapHeight = 0.0f;
    float m_textAscender = 0.0f;
    float m_textDescender = 0.0f;
    float m_lineAscender = 0.0f;
    float m_lineDescender = 0.0f;
    float m_lineStartAscender = 0.0f;
    float m_penX = 0.0f;
    float m_scriptScale = 1.0f;
    float m_baselineShift = 0.0f;
    float m_baselineDrop = 0.0f;
    RGX_SpriteAsset* m_activeSpriteAsset = nullptr;
    int32_t m_activeMaterialIndex = 0;
    RGX_Extents m_textExtents{};
    RGX_FontStyleCounters m_styleNesting{};
    bool m_noBreak = false;
    int32_t m_sizedCharacterCount = 0;
    // Layout-pass state beside the fields the tags and the measuring share.
    int32_t m_lineLastChar = 0;
    int32_t m_layoutPassCount = 0;
    WordWrapState m_lastBreakState{};
    WordWrapState m_lineStartState{};
    // What the layout pass hands the vertex pass beside the records.
    float m_layoutBaseScale = 0.0f;
    float m_maxVisibleDescender = 0.0f;
    int32_t m_displayedPageIndex = 0;
    // The transform's vertical lossy scale at the last vertex pass.
    float m_previousLossyScale = 1.0f;

    // State of the shared component operations.
    bool m_isAwake = false;
    bool m_ignoreActiveState = false;
    bool m_isLayoutDirty = false;
    bool m_rebuildEveryFrame = false;
    bool m_verticesAlreadyDirty = false;
    bool m_layoutAlreadyDirty = false;
    bool m_isMaterialDirty = false;
    // Whether the shared material uses a mask keyword; the mesh generation reads it.
    bool m_maskingEnabled = false;
    // Whether the material has the property its padding depends on.
    bool m_materialCapabilityFlag = false;
    Tarvik::Array<ZorvaEngine::Vector3>* m_rectCorners = Tarvik::Array<ZorvaEngine::Vector3>::New(4);
    ZorvaEngine::Matrix4x4 m_environmentMatrix{};

    // Markup state.
    Tarvik::Array<char16_t>* m_tagBuffer = Tarvik::Array<char16_t>::New(kTagBufferLength);
    Tarvik::Array<RGX_TagAttribute>* m_tagAttributes = Tarvik::Array<RGX_TagAttribute>::New(kTagAttributeCount);
    Tarvik::Array<float>* m_tagNumberList = Tarvik::Array<float>::New(kTagNumberListLength);
    // The unit of the numeric value that ended last in the tag just scanned.
    TagValueUnit m_tagUnit = TagValueUnit::Pixels;
    int32_t m_tagLength = 0;
    bool m_markupSuspended = false;
    bool m_isLayoutParsing = false;
    Color32 m_markupColor{255, 255, 255, 255};
    RGX_TagStack<Color32> m_markupColorStack{16};
    RGX_TagStack<Color32> m_underlineColors{16};
    RGX_TagStack<Color32> m_strikethroughColors{16};
    RGX_TagStack<Color32> m_highlightColors{16};
    RGX_TagStack<RGX_ColorGradient*> m_gradientStack = NewGradientStack();
    RGX_TagStack<float> m_pointSizeStack{16};
    RGX_TagStack<float> m_blockIndentStack{16};
    RGX_TagStack<int32_t> m_weightStack{8};
    RGX_TagStack<float> m_baselineShiftStack{16};
    RGX_TagStack<int32_t> m_actionIdStack{16};
    RGX_TagStack<MaterialReference> m_materialReferenceStack{16};
    RGX_TagStack<int32_t> m_alignmentStack{16};

    // What the tags set besides the stacks.
    RGX_ColorGradient* m_colorGradientTagPreset = nullptr;
    float m_extraCharSpacing = 0.0f;
    float m_fixedAdvance = 0.0f;
    float m_blockIndent = 0.0f;
    float m_firstLineIndent = 0.0f;
    int32_t m_pageIndex = 0;
    ZorvaEngine::Matrix4x4 m_glyphTransform{};
    bool m_hasGlyphTransform = false;
    Tarvik::Array<MaterialReference>* m_materialReferences = Tarvik::Array<MaterialReference>::New(32);
    MaterialReference::Lookup* m_materialReferenceIndexLookup = Tarvik::New<MaterialReference::Lookup>();
    RGX_SpriteAsset* m_cachedDefaultSprites = nullptr;
    int32_t m_markupSpriteIndex = -1;
    Color32 m_spriteTint{255, 255, 255, 255};
    bool m_tintThisSprite = false;
    // 0 a character, 1 a sprite.
    int32_t m_elementKind = 0;
    RGX_SpriteAnimator* m_spriteAnimator = nullptr;

    // Measuring state: one scratch record per character, the current word breaking between characters, the
    // line spacing an auto-sizing layout adds, and the element measured last.
    Tarvik::Array<RGX_CharacterInfo>* m_measureRecords = nullptr;
    bool m_wrapByCharacter = false;
    float m_autoLineSpacing = 0.0f;
    RGX_TextElement* m_lastTextElement = nullptr;
    // The special characters of the primary font asset, or none.
    RGX_FontCharacter* m_underlineCharacter = nullptr;
    RGX_FontCharacter* m_ellipsisCharacter = nullptr;

    // Dirty flags.
    bool m_havePropertiesChanged = false;
    bool m_isCalculateSizeRequired = false;
    bool m_isInputParsingRequired = false;
    bool m_isWaitingOnResourceLoad = false;

private:
    enum Flag : uint8_t
    {
        kP = 1,
        kS = 2,
        kI = 4,
    };
    void Raise(uint8_t flags);
    void MarkLinked(bool linked);
    void MarkInputChanged();

public:
    struct Conversion;

private:
    template <class Unit> void Convert(const Unit* units, int32_t begin, int32_t end, const Conversion& rules);
    template <class Unit>
    bool TryTag(const Unit* units, int32_t& i, int32_t end, int32_t& w, const Conversion& rules, int32_t depth);
    bool ExpandStyle(Tarvik::Array<int32_t>* definition, int32_t& w, int32_t depth);
    bool ReplaceClosingStyleTag(int32_t& w, int32_t depth);
    void Put(int32_t& w, int32_t code, int32_t index, int32_t length, bool withSource);
    void PushStyle(int32_t hash);
    int32_t PopStyle();
    void FormatToCharArray(Tarvik::String* format, float arg0, float arg1, float arg2);
    // Out of line: the gradient class is only declared here.
    static RGX_TagStack<RGX_ColorGradient*> NewGradientStack();
    // The effect of the scanned tag, by its name hash; false for a name without an effect.
    bool ApplyTagEffect(int32_t nameHash, int32_t startIndex);
    float TagValue(int32_t record);
    void Rescale();
    bool TagLength(float value, TagValueUnit unit, bool percentAllowed, float whole, float& out) const;
    bool OpenStyle(RGX_FontStyles style);
    bool CloseStyle(RGX_FontStyles style);
    bool OpenLine(RGX_FontStyles style, Color32& color, RGX_TagStack<Color32>& stack);
    bool CloseLine(RGX_FontStyles style, Color32& color, RGX_TagStack<Color32>& stack);
    bool OpenScript(RGX_FontStyles style);
    bool CloseScript(RGX_FontStyles style);
    bool ColorTag();
    bool SizeTag();
    bool MarginTag();
    bool FontTag();
    bool MaterialTag();
    bool GradientTag();
    bool LinkTag(bool opening, int32_t startIndex);
    bool SpriteTag();
    void StartSpriteAnimation(int32_t first, int32_t last, int32_t frameRate);
    static void LogTagLine(const std::string& line);

    // The set-up pass. The records step answers false when a preferred-size run stopped it before any sizing.
    bool PrepareCharacterRecords(Tarvik::Array<RGX_UnicodeChar>* parseBuffer);
    void ResetCharacterSetUp();
    int32_t AddSetUpReference(Material* material, RGX_FontAsset* fontAsset, RGX_SpriteAsset* spriteAsset);
    RGX_CharacterInfo& NextSetUpRecord();
    void SetUpCharacter(RGX_UnicodeChar& entry, int32_t savedMaterialIndex);
    void SetUpSprite(const RGX_UnicodeChar& entry, uint32_t code, RGX_SpriteAsset* asset, int32_t index,
                     int32_t savedMaterialIndex);
    RGX_FontCharacter* FindSetUpGlyph(uint32_t c, bool& alternate, RGX_FontAsset*& found,
                                      RGX_SpriteAsset*& spriteAsset, int32_t& spriteIndex);
    RGX_FontCharacter* FindMissingGlyph(RGX_UnicodeChar& entry, uint32_t& shown, bool& alternate,
                                        RGX_FontAsset*& found);
    void SizeMeshBuffer(int32_t j, ZorvaEngine::Mesh* mesh, bool volumetric, int32_t shrinkVertices);
    template <class Variant>
    int32_t PrepareWithSubMeshes(Tarvik::Array<RGX_UnicodeChar>* parseBuffer,
                                 Tarvik::Array<typename Variant::SubMesh*>*& subMeshObjects);

    // The formatting setters write here and swap with m_inputCharArray when the result fits.
    Tarvik::Array<char16_t>* m_formatScratch = nullptr;

    // Set while this text releases its link: a loop of linked texts comes back here and stops.
    bool m_releasingLink = false;
};
} // namespace Zorva::Text
