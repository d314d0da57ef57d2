/*
 * Keeps an image's sprite, draw type and fill settings in member fields and offers them through
 * get and set pairs, beside the overrides by which canvas, layout and raycast code reach the
 * image. Simple getters and the alpha threshold pair are inline and touch just their field, while
 * the other property setters are declared here without a body. The static members are shared
 * between images, whereas the plain fields belong to one.
 */
#pragma once
// ZorvaEngine.UI.Image: the maskable graphic that draws a sprite into its rect as a simple quad (or the
// sprite's own mesh), a nine-slice, tiles or a partial fill. It answers layout queries from the sprite's
// size, tests touches against the sprite's alpha, and keeps images whose sprite has no texture yet in a list
// until an atlas that can bind their sprite is registered. Mesh generation is main-thread only: the scratch
// arrays and the list are shared by every image.

#include "packages/ui/Core/MaskableGraphic.h"
#include "packages/ui/Layout/LayoutInterfaces.h"

#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteAtlas.h"
#include "ScriptAPI/Core/Vector4.h"

#include "Tarvik/List.h"

namespace ZorvaEngine::UI
{
class Image : public MaskableGraphic,
              public ISerializationCallbackReceiver,
              public ILayoutElement,
              public ICanvasRaycastFilter
{
    TARVIK_CLASS(Image, MaskableGraphic)

public:
    // The numbers are written out, so reordering the names or adding one in the middle does not
    // shift the values of the others.
    enum class Type : int32_t
    {
        Simple = 0,
        Sliced = 1,
        Tiled = 2,
        Filled = 3,
    };
    enum class FillMethod : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4,
    };

    Image();

    Sprite* get_sprite() { return m_Sprite; }
    void set_sprite(Sprite* value);
    // Answers with the active sprite and not with the raw m_OverrideSprite field, so what is read
    // here need not be what set_overrideSprite stored.
    Sprite* get_overrideSprite() { return get_activeSprite(); }
    void set_overrideSprite(Sprite* value);
    Sprite* get_activeSprite();
    Type get_type() { return m_Type; }
    void set_type(Type value);
    bool get_preserveAspect() { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool get_fillCenter() { return m_FillCenter; }
    void set_fillCenter(bool value);
    FillMethod get_fillMethod() { return m_FillMethod; }
    void set_fillMethod(FillMethod value);
    float get_fillAmount() { return m_FillAmount; }
    void set_fillAmount(float value);
    bool get_fillClockwise() { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    int32_t get_fillOrigin() { return m_FillOrigin; }
    void set_fillOrigin(int32_t value);
    float get_alphaHitThreshold() { return m_AlphaHitThreshold; }
    // A plain store: it calls nothing to rebuild the mesh, since the threshold concerns hit tests
    // and not what is drawn.
    void set_alphaHitThreshold(float value) { m_AlphaHitThreshold = value; }
    // A second view of m_AlphaHitThreshold with no storage of its own: a stored 0.25 reads as 0.75
    // here, and writing 0.75 through the setter below stores 0.25 again.
    float get_inverseAlphaHitThreshold() { return 1.0f - m_AlphaHitThreshold; }
    void set_inverseAlphaHitThreshold(float value) { m_AlphaHitThreshold = 1.0f - value; }
    bool get_useSpriteMesh() { return m_UseSpriteMesh; }
    void set_useSpriteMesh(bool value);
    float get_pixelsPerUnit();
    bool get_hasBorder();
    static Material* get_defaultETC1GraphicMaterial();

    Texture* get_mainTexture() override;
    Material* get_material() override;
    void set_material(Material* value) override { MaskableGraphic::set_material(value); }

    void SetNativeSize() override;
    void ResetSpriteSwapShortcuts();

    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override;

    // Both layout input passes are empty because the preferred sizes are worked out when their
    // getters are called.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    // By the usual layout convention a negative size means "not provided", which leaves the
    // flexible size to another layout component on the same object; 0 would be a real answer.
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }

    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasHierarchyChanged() override;

    static void TrackTexturelessImage(Image* image);
    static void UntrackImage(Image* image);
    static void OnAtlasRegistered(U2D::SpriteAtlas* atlas);

    Sprite* m_Sprite = nullptr;
    Sprite* m_OverrideSprite = nullptr;
    Type m_Type = Type::Simple;
    bool m_PreserveAspect = false;
    bool m_FillCenter = true;
    FillMethod m_FillMethod = FillMethod::Radial360;
    float m_FillAmount = 1.0f;
    bool m_FillClockwise = true;
    int32_t m_FillOrigin = 0;
    // At the default of 0 the inverse threshold reads 1.
    float m_AlphaHitThreshold = 0.0f;
    bool m_Tracked = false;
    bool m_UvOnlyUpdate = false;
    bool m_UseSpriteMesh = false;
    // Starts at 100 so that there is a usable, non-zero value before a canvas has supplied one.
    float m_CachedCanvasPixelsPerUnit = 100.0f;

    static Material* s_ETC1DefaultUI;
    static Tarvik::List<Image*>* m_TrackedTexturelessImages;
    static bool s_Initialized;
    static U2D::SpriteAtlasManager::AtlasCallback* s_OnAtlasRegistered;

protected:
    void UpdateMaterial() override;
    void UpdateGeometry() override;
    // Declaring the VertexHelper overload alone would hide the base class's Mesh overload from
    // callers of Image, so this one is declared too and forwards to the base.
    void OnPopulateMesh(Mesh* m) override { MaskableGraphic::OnPopulateMesh(m); }
    void OnPopulateMesh(VertexHelper* toFill) override;

private:
    void TrackSprite();
    // The sprite's padding inside the (optionally aspect-fitted) pixel-adjusted rect: xMin, yMin, xMax, yMax.
    Vector4 GetDrawingDimensions(bool shouldPreserveAspect);
    void PreserveSpriteAspectRatio(Rect& rect, Vector2 spriteSize);
    Vector4 GetAdjustedBorders(Vector4 border, Rect adjustedRect);
    Vector2 MapCoordinate(Vector2 local, Rect rect);
    void GenerateSimpleSprite(VertexHelper* vh, bool preserveAspect);
    void GenerateSprite(VertexHelper* vh, bool preserveAspect);
    void GenerateSlicedSprite(VertexHelper* toFill);
    void GenerateTiledSprite(VertexHelper* toFill);
    void LogTooManyTiles();
    void GenerateFilledSprite(VertexHelper* toFill, bool preserveAspect);
};
} // namespace ZorvaEngine::UI

// These stand at global scope, after the namespace has closed, so the enums are named in full.
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::Image::Type)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::Image::FillMethod)
