/*
 * Declares two kinds of material modifier: Mask is a component of its own that works on a
 * neighbouring graphic, while MaskableGraphic is itself the graphic. Both take a base material in
 * GetModifiedMaterial, return the one to draw with, and have fields for the stencil materials they
 * hold. StencilMaterialCache keeps its StencilMaterialEntry records in one static list, so a
 * change there reaches every user of the cache. Rect clipping takes a separate path through
 * SetClipRect, Cull and the RectMask2D held by each graphic.
 */
#pragma once
// Stencil masking: ZorvaEngine.UI.Mask makes the graphic on its object write one stencil bit a nesting level
// (eight levels), ZorvaEngine.UI.MaskableGraphic tests the bits of the masks above it and takes part in rect
// clipping, ZorvaEngine.UI.StencilMaterialCache shares stencil copies of materials by use count, and
// ZorvaEngine.UI.MaskSearch holds the hierarchy searches of both ways of masking.

#include "packages/ui/Core/Graphic.h"
#include "packages/ui/Core/RectMask2D.h"

#include "Tarvik/List.h"

namespace ZorvaEngine::UI
{
class IMaskable
{
    TARVIK_INTERFACE(IMaskable)

public:
    virtual void RecalculateMasking() = 0;

protected:
    // Protected and not virtual, so outside code can't delete an object through an IMaskable
    // pointer.
    ~IMaskable() = default;
};

class MaskableGraphic : public Graphic, public IMaterialModifier, public IMaskable, public IClippable
{
    TARVIK_CLASS(MaskableGraphic, Graphic)

public:
    using CullStateChangedEvent = Tarvik::Action<bool>;

    MaskableGraphic();

    bool get_maskable() { return m_Maskable; }
    void set_maskable(bool value);
    CullStateChangedEvent* get_onCullStateChanged() { return m_OnCullStateChanged; }
    // Replaces the whole delegate, so listeners held only by the old one are no longer called.
    void set_onCullStateChanged(CullStateChangedEvent* value) { m_OnCullStateChanged = value; }

    Material* GetModifiedMaterial(Material* baseMaterial) override;
    virtual void Cull(Rect clipRect, bool validRect);
    void SetClipRect(Rect clipRect, bool validRect) override;
    void RecalculateClipping() override { UpdateClipParent(); }
    void RecalculateMasking() override;
    void ParentMaskStateChanged() {}
    // The qualified name makes this a non-virtual call; a plain get_gameObject() here would call
    // this override again without end.
    GameObject* get_gameObject() override { return Component::get_gameObject(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    // Starts true, so the 0 in m_StencilDepth counts as out of date and not as a measured depth.
    bool m_StencilDirty = true;
    Material* m_MaskMaterial = nullptr;
    RectMask2D* m_ParentMask = nullptr;
    bool m_Maskable = true;
    CullStateChangedEvent* m_OnCullStateChanged = nullptr;
    int32_t m_StencilDepth = 0;
    Tarvik::Array<Vector3>* m_Corners = nullptr;

private:
    Rect get_rootCanvasRect();
    void UpdateCull(bool cull);
    void UpdateClipParent();
};

class Mask : public UIBehaviour, public IMaterialModifier, public ICanvasRaycastFilter
{
    TARVIK_CLASS(Mask, UIBehaviour)

public:
    Mask() = default;

    RectTransform* get_rectTransform();
    bool get_showMaskGraphic() { return m_ShowMaskGraphic; }
    void set_showMaskGraphic(bool value);
    Graphic* get_graphic();
    virtual bool MaskEnabled();
    void OnSiblingGraphicEnabledDisabled() {}
    bool IsRaycastLocationValid(Vector2 sp, Camera* eventCamera) override;
    Material* GetModifiedMaterial(Material* baseMaterial) override;

    void OnEnable() override;
    void OnDisable() override;

    RectTransform* m_RectTransform = nullptr;
    bool m_ShowMaskGraphic = true;
    Graphic* m_Graphic = nullptr;
    Material* m_MaskMaterial = nullptr;
    Material* m_UnmaskMaterial = nullptr;
};

// The stencil settings in the numbering the canvas shaders read.
enum StencilSetting : int32_t
{
    // Operations, compare functions and the colour mask share one unscoped enum and are passed as
    // int32_t, so the compiler accepts a value from the wrong group.
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kCompareEqual = 3,
    kCompareAlways = 8,
    kColorWriteAll = 15,
};

// Ties a base material to its stencil copy, with the settings that tell this copy from others of
// the same base. The settings mirror the parameters of StencilMaterialCache::Add, except
// useAlphaClip, which no caller passes in.
class StencilMaterialEntry final : public Tarvik::Object
{
    TARVIK_CLASS(StencilMaterialEntry, Tarvik::Object)

public:
    StencilMaterialEntry() = default;

    Material* baseMat = nullptr;
    Material* customMat = nullptr;
    int32_t count = 0;
    int32_t stencilId = 0;
    int32_t operation = kStencilOpKeep;
    int32_t compareFunction = kCompareAlways;
    int32_t readMask = 0;
    int32_t writeMask = 0;
    bool useAlphaClip = false;
    int32_t colorMask = 0;
};

class StencilMaterialCache final : public Tarvik::Object
{
    TARVIK_CLASS(StencilMaterialCache, Tarvik::Object)

public:
    static Material* Add(Material* baseMat, int32_t stencilID, int32_t operation, int32_t compareFunction,
                         int32_t colorWriteMask)
    {
        // 255 has all eight low bits set, so this overload reads and writes every mask level. To
        // touch one level alone, such as the third with bit 1 << 2 = 4, pass the masks to the
        // longer overload.
        return Add(baseMat, stencilID, operation, compareFunction, colorWriteMask, 255, 255);
    }
    // All six settings are int32_t, so swapped arguments still compile; note that colorWriteMask
    // comes before the two stencil masks.
    static Material* Add(Material* baseMat, int32_t stencilID, int32_t operation, int32_t compareFunction,
                         int32_t colorWriteMask, int32_t readMask, int32_t writeMask);
    // Takes the stencil copy, not the base material, as one base can have several copies. Uses are
    // counted, so each Add needs its own Remove.
    static void Remove(Material* customMat);
    static void ClearAll();

    static Tarvik::List<StencilMaterialEntry*>* Entries();
    static Tarvik::List<StencilMaterialEntry*>* m_List;
};

class MaskSearch final : public Tarvik::Object
{
    TARVIK_CLASS(MaskSearch, Tarvik::Object)

public:
    static void NotifyStencilStateChanged(Component* mask);
    static void Notify2DMaskStateChanged(Component* mask);
    static Transform* FindRootSortOverrideCanvas(Transform* start);
    static int32_t GetStencilDepth(Transform* transform, Transform* stopAfter);
    // Both parameters have the same type, so a swapped call compiles; the supposed ancestor goes
    // first.
    static bool IsDescendantOrSelf(Transform* father, Transform* child);
    static RectMask2D* GetRectMaskForClippable(IClippable* clippable);
    // Returns nothing itself: the result goes into the list that the caller supplies.
    static void GetRectMasksForClip(RectMask2D* clipper, Tarvik::List<RectMask2D*>* masks);
};

class ObjectLifetime final : public Tarvik::Object
{
    TARVIK_CLASS(ObjectLifetime, Tarvik::Object)

public:
    static void DestroyObject(ZorvaEngine::Object* obj);
    static void DestroyDetached(ZorvaEngine::Object* obj);
};
} // namespace ZorvaEngine::UI
