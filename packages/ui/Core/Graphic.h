/*
 * Declares the base for drawable elements and the two hooks through which other components change
 * what it draws. A mesh modifier edits the geometry in place, while a material modifier receives a
 * material and returns the one to use, as the mask classes do with their stencil variants. Drawing
 * classes supply their shape and look by overriding the protected virtuals, and report changes
 * through the Set...Dirty methods rather than rebuilding on the spot. Rebuild is then called with
 * the phase that the update loop has reached. The registry keeps a separate table from canvas to
 * graphics.
 */
#pragma once
// ZorvaEngine.UI.Graphic: the base of every drawable canvas element. It keeps colour, material and raycast
// flag, queues itself in the update registry when dirty and, in the before-render phase, rebuilds its mesh
// (through the shared vertex helper and the mesh modifiers of its object) and material, and hands them to
// its canvas renderer. ZorvaEngine.UI.GraphicRegistry records which graphics each canvas holds.

#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/Core/ICanvasRaycastFilter.h"
#include "packages/ui/Core/Tweens.h"
#include "packages/ui/Core/VertexHelper.h"

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/CanvasRenderer.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"

namespace ZorvaEngine::UI
{
// Both overloads are pure, so an implementer must supply the raw mesh form and the vertex helper
// form even if it uses just one of them.
class IMeshModifier
{
    TARVIK_INTERFACE(IMeshModifier)

public:
    virtual void ModifyMesh(Mesh* mesh) = 0;
    virtual void ModifyMesh(VertexHelper* verts) = 0;

protected:
    // Protected and not virtual: nobody can delete a modifier through this interface, so its
    // lifetime stays with the object that implements it.
    ~IMeshModifier() = default;
};

class IMaterialModifier
{
    TARVIK_INTERFACE(IMaterialModifier)

public:
    // The result may be baseMaterial itself, which is how Mask and MaskableGraphic answer when no
    // stencil work is needed. Callers must therefore not assume they got a private copy that they
    // may edit.
    virtual Material* GetModifiedMaterial(Material* baseMaterial) = 0;

protected:
    ~IMaterialModifier() = default;
};

class Graphic : public UIBehaviour, public ICanvasElement
{
    TARVIK_CLASS(Graphic, UIBehaviour)

public:
    using DirtyCallback = Tarvik::Action<>;

    Graphic();

    static Material* get_defaultGraphicMaterial();

    virtual Color get_color() { return m_Color; }
    virtual void set_color(Color value);
    virtual bool get_raycastTarget() { return m_RaycastTarget; }
    // Stores the flag without marking anything dirty, since it alters neither the mesh nor the
    // material.
    virtual void set_raycastTarget(bool value) { m_RaycastTarget = value; }
    int32_t get_depth();
    RectTransform* get_rectTransform();
    Canvas* get_canvas();
    CanvasRenderer* get_canvasRenderer();
    virtual Material* get_defaultMaterial() { return get_defaultGraphicMaterial(); }
    virtual Material* get_material();
    virtual void set_material(Material* value);
    virtual Material* get_materialForRendering();
    // The base has no texture of its own and answers with the shared white one; a class that draws
    // an image overrides this.
    virtual Texture* get_mainTexture() { return s_WhiteTexture; }

    virtual void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();

    // The action is combined into the delegate field, so whoever registers has to unregister with
    // a matching action, or the graphic keeps referring to the listener.
    void RegisterDirtyLayoutCallback(DirtyCallback* action) { Tarvik::AddHandler(m_OnDirtyLayoutCallback, action); }
    void UnregisterDirtyLayoutCallback(DirtyCallback* action)
    {
        Tarvik::RemoveHandler(m_OnDirtyLayoutCallback, action);
    }
    void RegisterDirtyVerticesCallback(DirtyCallback* action) { Tarvik::AddHandler(m_OnDirtyVertsCallback, action); }
    void UnregisterDirtyVerticesCallback(DirtyCallback* action)
    {
        Tarvik::RemoveHandler(m_OnDirtyVertsCallback, action);
    }
    void RegisterDirtyMaterialCallback(DirtyCallback* action) { Tarvik::AddHandler(m_OnDirtyMaterialCallback, action); }
    void UnregisterDirtyMaterialCallback(DirtyCallback* action)
    {
        Tarvik::RemoveHandler(m_OnDirtyMaterialCallback, action);
    }

    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCanvasHierarchyChanged() override;
    // Animation can change fields without passing through the setters, so nothing tells which part
    // changed and everything is marked.
    void OnDidApplyAnimationProperties() override { SetAllDirty(); }
    // After the renderer's cull state changed: a graphic that became visible with dirty state is queued.
    virtual void OnCullingChanged();

    void Rebuild(CanvasUpdate update) override;
    // The qualified call matters: an unqualified get_transform() here would call this override
    // again without end. IsDestroyed below is written the same way.
    Transform* get_transform() override { return Component::get_transform(); }
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

    virtual void SetNativeSize() {}
    virtual bool Raycast(Vector2 sp, Camera* eventCamera);
    Vector2 PixelAdjustPoint(Vector2 point);
    Rect GetPixelAdjustedRect();

    // Forwards with useRGB set to true, so overriding the five-argument form covers both. In C++,
    // a derived class that redeclares just one overload hides the other from calls made through
    // that class.
    virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
    {
        CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
    }
    virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    virtual void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    // The mesh every graphic is built into before its renderer copies it.
    static Mesh* get_workerMesh();

    Material* m_Material = nullptr;
    Color m_Color = Color(1, 1, 1, 1);
    bool m_SkipLayoutUpdate = false;
    bool m_SkipMaterialUpdate = false;
    bool m_RaycastTarget = true;
    RectTransform* m_RectTransform = nullptr;
    CanvasRenderer* m_CanvasRenderer = nullptr;
    Canvas* m_Canvas = nullptr;
    bool m_VertsDirty = false;
    bool m_MaterialDirty = false;
    DirtyCallback* m_OnDirtyLayoutCallback = nullptr;
    DirtyCallback* m_OnDirtyVertsCallback = nullptr;
    DirtyCallback* m_OnDirtyMaterialCallback = nullptr;
    Mesh* m_CachedMesh = nullptr;
    Tarvik::Array<Vector2>* m_CachedUvs = nullptr;
    TweenRunner<ColorTween>* m_ColorTweenRunner = nullptr;
    // A newly constructed graphic starts with the legacy path selected.
    bool useLegacyMeshGeneration = true;

    static Material* s_DefaultUI;
    static Texture2D* s_WhiteTexture;
    static Mesh* s_Mesh;
    static VertexHelper* s_VertexHelper;

protected:
    virtual void UpdateMaterial();
    virtual void UpdateGeometry();
    virtual void OnPopulateMesh(Mesh* m);
    // Overload of the mesh version above; a class overriding one of them hides the other by name
    // unless it adds a using declaration.
    virtual void OnPopulateMesh(VertexHelper* vh);

private:
    void CacheCanvas();
    void DoMeshGeneration();
    void DoLegacyMeshGeneration();
};

class GraphicRegistry final : public Tarvik::Object
{
    TARVIK_CLASS(GraphicRegistry, Tarvik::Object)

public:
    GraphicRegistry();

    static GraphicRegistry* get_instance();
    static void RegisterGraphicForCanvas(Canvas* c, Graphic* graphic);
    static void UnregisterGraphicForCanvas(Canvas* c, Graphic* graphic);
    // The canvas's graphics; a shared empty list for a canvas without any.
    static Tarvik::List<Graphic*>* GetGraphicsForCanvas(Canvas* canvas);

    // One set per canvas. IndexedSet fills a removed slot with its last item, so the order here
    // says nothing about drawing order after a removal.
    Tarvik::Dictionary<Canvas*, IndexedSet<Graphic*>*>* m_Graphics;

    static GraphicRegistry* s_Instance;
    // Handed out to callers for every canvas without graphics, so adding to it would make the item
    // appear under all of those canvases.
    static Tarvik::List<Graphic*>* s_EmptyList;
};
} // namespace ZorvaEngine::UI
