/*
 * Keeps a UI element's mesh, material and texture on its canvas renderer up to date. Setters and
 * engine events only mark what is dirty and queue the graphic with CanvasUpdateRegistry, which
 * later calls Rebuild to do the work. GraphicRegistry records which graphics belong to which
 * canvas, so enabling, disabling and reparenting must keep it in step with the cached m_Canvas.
 * Mesh generation uses one vertex helper and one worker mesh shared between graphics, so a graphic
 * has to hand its mesh to the renderer before the next one starts. Raycast filtering and colour
 * fades work apart from this cycle.
 */
#include "packages/ui/Core/Graphic.h"

#include "packages/ui/Core/ListPool.h"
#include "packages/ui/Core/PropertySetters.h"
#include "packages/ui/Layout/LayoutRebuilder.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace ZorvaEngine::UI
{
// These shared objects start as null and are filled on first use: the material, mesh and vertex
// helper by their getters, the white texture by OnEnable.
Material* Graphic::s_DefaultUI = nullptr;
Texture2D* Graphic::s_WhiteTexture = nullptr;
Mesh* Graphic::s_Mesh = nullptr;
VertexHelper* Graphic::s_VertexHelper = nullptr;
GraphicRegistry* GraphicRegistry::s_Instance = nullptr;
Tarvik::List<Graphic*>* GraphicRegistry::s_EmptyList = nullptr;

namespace
{
constexpr HideFlags kHideAndDontSave = static_cast<HideFlags>(61);

// Hands out the helper as its last user left it, so whoever fills it has to clear it first, as
// OnPopulateMesh does.
VertexHelper* SharedVertexHelper()
{
    if (Graphic::s_VertexHelper == nullptr)
        Graphic::s_VertexHelper = Tarvik::New<VertexHelper>();
    return Graphic::s_VertexHelper;
}

} // namespace

// Loaded objects do not pass through here, so CrossFadeColor repeats this setup when the runner is
// missing.
Graphic::Graphic()
{
    m_ColorTweenRunner = Tarvik::New<TweenRunner<ColorTween>>();
    m_ColorTweenRunner->Init(this);
}

Material* Graphic::get_defaultGraphicMaterial()
{
    if (s_DefaultUI == nullptr)
        s_DefaultUI = Canvas::GetDefaultCanvasMaterial();
    return s_DefaultUI;
}

// Each caller gets the same mesh, so its content belongs to a graphic only until the next one is
// generated.
Mesh* Graphic::get_workerMesh()
{
    if (s_Mesh == nullptr)
    {
        s_Mesh = Tarvik::New<Mesh>();
        s_Mesh->set_name(Tarvik::String::New("Shared UI Mesh"));
        s_Mesh->set_hideFlags(kHideAndDontSave);
    }
    return s_Mesh;
}

// The colour is written into the vertices by OnPopulateMesh, so a change needs new geometry but no
// new material.
void Graphic::set_color(Color value)
{
    if (SetPropertyUtility::SetColor(m_Color, value))
        SetVerticesDirty();
}

int32_t Graphic::get_depth()
{
    return get_canvasRenderer()->get_absoluteDepth();
}

RectTransform* Graphic::get_rectTransform()
{
    // Looked up once and then kept; only a null pointer triggers a new lookup.
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

// Unlike the two component caches, this one tests for a live object, so a destroyed canvas is
// searched for again. The result can be null when the graphic has no canvas above it.
Canvas* Graphic::get_canvas()
{
    if (!Alive(m_Canvas))
        CacheCanvas();
    return m_Canvas;
}

CanvasRenderer* Graphic::get_canvasRenderer()
{
    // The cached pointer is not checked for life here, which is why Rebuild, OnDisable and
    // CrossFadeColor test the result with Alive.
    if (m_CanvasRenderer == nullptr)
        m_CanvasRenderer = GetComponent<CanvasRenderer>();
    return m_CanvasRenderer;
}

// A null or destroyed material falls back to the default, so assigning null is the way to return
// to it.
Material* Graphic::get_material()
{
    return Alive(m_Material) ? m_Material : get_defaultMaterial();
}

void Graphic::set_material(Material* value)
{
    if (ZorvaEngine::Object::op_Equality(m_Material, value))
        return;
    m_Material = value;
    SetMaterialDirty();
}

// Runs the material through the modifiers on this object in component order, each receiving the
// previous one's result: with modifiers A and B, the renderer gets B applied to A's material.
// Without modifiers the plain material is returned.
Material* Graphic::get_materialForRendering()
{
    Tarvik::List<Component*>* components = ListPool<Component*>::Get();
    GetComponents(Tarvik::TypeOf<IMaterialModifier>(), components);
    Material* currentMat = get_material();
    for (int32_t i = 0; i < components->Count(); ++i)
        currentMat = Tarvik::As<IMaterialModifier>(static_cast<Tarvik::Object*>((*components)[i]))
                         ->GetModifiedMaterial(currentMat);
    // The list is borrowed from the pool and must go back once the loop is done.
    ListPool<Component*>::Release(components);
    return currentMat;
}

// The two skip flags work once: a set flag suppresses its part of this call and is cleared, so the
// next call marks everything again. Vertices have no such flag.
void Graphic::SetAllDirty()
{
    if (m_SkipLayoutUpdate)
        m_SkipLayoutUpdate = false;
    else
        SetLayoutDirty();
    if (m_SkipMaterialUpdate)
        m_SkipMaterialUpdate = false;
    else
        SetMaterialDirty();
    SetVerticesDirty();
}

void Graphic::SetLayoutDirty()
{
    // Requests from an inactive graphic are dropped here and in the two methods below; OnEnable
    // makes up for that by calling SetAllDirty.
    if (!IsActive())
        return;
    // Layout goes through LayoutRebuilder with the transform, whereas vertices and material queue
    // the graphic itself.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    if (m_OnDirtyLayoutCallback != nullptr)
        m_OnDirtyLayoutCallback->Invoke();
}

void Graphic::SetVerticesDirty()
{
    if (!IsActive())
        return;
    // The flag is set before queuing, so it stays set even if the registry refuses the element
    // because a graphic pass is running. It tells Rebuild which part to redo.
    m_VertsDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    if (m_OnDirtyVertsCallback != nullptr)
        m_OnDirtyVertsCallback->Invoke();
}

void Graphic::SetMaterialDirty()
{
    if (!IsActive())
        return;
    m_MaterialDirty = true;
    // The queue holds an element once, so dirtying both vertices and material still leads to a
    // single entry, and Rebuild handles both flags together.
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    if (m_OnDirtyMaterialCallback != nullptr)
        m_OnDirtyMaterialCallback->Invoke();
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // A size change during the layout pass is normally the outcome of that pass. Only the mesh
    // must follow then; marking the layout dirty would feed the running pass with more work.
    if (CanvasUpdateRegistry::IsRebuildingLayout())
        SetVerticesDirty();
    else
    {
        SetVerticesDirty();
        SetLayoutDirty();
    }
}

// Runs while the old parent is still in place, so get_canvas yields the canvas to leave and the
// old layout is told to close the gap.
void Graphic::OnBeforeTransformParentChanged()
{
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), this);
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    UIBehaviour::OnTransformParentChanged();
    // Cleared before the activity check, so an inactive graphic also forgets its old canvas and
    // looks up the new one when next asked.
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    CacheCanvas();
    // A graphic moved out from under any canvas has none here, and the registry ignores that.
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    SetAllDirty();
}

// Takes the first canvas that is active and enabled from the parent search and passes over
// disabled ones, so a graphic under a disabled nested canvas belongs to an enabled canvas found
// after it.
void Graphic::CacheCanvas()
{
    Tarvik::Array<Component*>* canvases = GetComponentsInParent(Tarvik::TypeOf<Canvas>(), false);
    if (canvases == nullptr || canvases->Length() == 0)
    {
        m_Canvas = nullptr;
        return;
    }
    for (int32_t i = 0; i < canvases->Length(); ++i)
    {
        auto* canvas = Tarvik::As<Canvas>((*canvases)[i]);
        if (canvas != nullptr && canvas->get_isActiveAndEnabled())
        {
            m_Canvas = canvas;
            return;
        }
    }
}

void Graphic::OnEnable()
{
    UIBehaviour::OnEnable();
    // The hierarchy may have changed while the graphic was disabled, so the canvas is looked up
    // again before registering.
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    if (s_WhiteTexture == nullptr)
        s_WhiteTexture = Texture2D::get_whiteTexture();
    // Comes last, as the dirty calls lead to a rebuild that relies on the canvas and shared
    // texture set up above.
    SetAllDirty();
}

// Undoes OnEnable: the graphic leaves its canvas's set and the rebuild queues, and the renderer is
// emptied so that its last mesh is no longer drawn.
void Graphic::OnDisable()
{
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), this);
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    // The renderer may already be gone when the whole object is being torn down.
    if (Alive(get_canvasRenderer()))
        get_canvasRenderer()->Clear();
    // The layout that contained this graphic has to be recomputed without it.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void Graphic::OnDestroy()
{
    if (m_CachedMesh != nullptr)
        ZorvaEngine::Object::Destroy(m_CachedMesh);
    // Reset after Destroy so that the pointer to the destroyed mesh is not used again.
    m_CachedMesh = nullptr;
    UIBehaviour::OnDestroy();
}

void Graphic::OnCanvasHierarchyChanged()
{
    // The old canvas is kept aside because the registration still stands under it; once m_Canvas
    // is overwritten there would be no key to unregister with.
    Canvas* currentCanvas = m_Canvas;
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    CacheCanvas();
    // If the search finds the same canvas, the registration is already right and nothing is
    // touched.
    if (currentCanvas != m_Canvas)
    {
        GraphicRegistry::UnregisterGraphicForCanvas(currentCanvas, this);
        if (IsActive())
            GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    }
}

// Rebuild skips a culled graphic and leaves its dirty flags set, while the registry clears its
// queue regardless. This queues the graphic again once it becomes visible, or the postponed
// changes would not reach the renderer.
void Graphic::OnCullingChanged()
{
    if (!get_canvasRenderer()->get_cull() && (m_VertsDirty || m_MaterialDirty))
        CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

void Graphic::Rebuild(CanvasUpdate update)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    // Returning before the flags are touched keeps the pending work for OnCullingChanged.
    if (!Alive(renderer) || renderer->get_cull())
        return;
    // The registry also calls this for LateBeforeRender; only BeforeRender does any work, so the
    // mesh is built once per update.
    if (update != CanvasUpdate::BeforeRender)
        return;
    if (m_VertsDirty)
    {
        UpdateGeometry();
        // Cleared only after the geometry is done. If generation throws, the flag stays set and
        // RunPhases logs the exception.
        m_VertsDirty = false;
    }
    if (m_MaterialDirty)
    {
        UpdateMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::UpdateMaterial()
{
    if (!IsActive())
        return;
    CanvasRenderer* renderer = get_canvasRenderer();
    // A graphic uses a single material, so the count is set to one and slot 0 filled. The texture
    // is passed separately and does not need a material of its own.
    renderer->set_materialCount(1);
    renderer->SetMaterial(get_materialForRendering(), 0);
    renderer->SetTexture(get_mainTexture());
}

// The two paths differ in what subclasses and mesh modifiers receive: the vertex helper in the
// normal path, the mesh itself in the legacy one.
void Graphic::UpdateGeometry()
{
    if (useLegacyMeshGeneration)
        DoLegacyMeshGeneration();
    else
        DoMeshGeneration();
}

void Graphic::DoMeshGeneration()
{
    VertexHelper* vh = SharedVertexHelper();
    RectTransform* rect = get_rectTransform();
    // Only a negative size or a missing rectangle empties the mesh. A width of 0 still passes and
    // gives a quad without area, while -1 clears the helper, which also removes what the previous
    // graphic left in it.
    if (rect != nullptr && rect->get_rect().get_width() >= 0 && rect->get_rect().get_height() >= 0)
        OnPopulateMesh(vh);
    else
        vh->Clear();
    // Modifiers see the finished vertices and run before FillMesh, so their changes end up in the
    // mesh. They also run on an emptied helper and must cope with no vertices.
    Tarvik::List<Component*>* components = ListPool<Component*>::Get();
    GetComponents(Tarvik::TypeOf<IMeshModifier>(), components);
    for (int32_t i = 0; i < components->Count(); ++i)
        Tarvik::Cast<IMeshModifier>(static_cast<Tarvik::Object*>((*components)[i]))->ModifyMesh(vh);
    ListPool<Component*>::Release(components);
    vh->FillMesh(get_workerMesh());
    // Handed over at once, before another graphic refills the shared mesh.
    get_canvasRenderer()->SetMesh(get_workerMesh());
}

// Follows the same steps as DoMeshGeneration, but modifiers get the mesh through their Mesh
// overload, so no helper has to be written out afterwards.
void Graphic::DoLegacyMeshGeneration()
{
    RectTransform* rect = get_rectTransform();
    if (rect != nullptr && rect->get_rect().get_width() >= 0 && rect->get_rect().get_height() >= 0)
        OnPopulateMesh(get_workerMesh());
    else
        get_workerMesh()->Clear();
    Tarvik::List<Component*>* components = ListPool<Component*>::Get();
    GetComponents(Tarvik::TypeOf<IMeshModifier>(), components);
    for (int32_t i = 0; i < components->Count(); ++i)
        Tarvik::Cast<IMeshModifier>(static_cast<Tarvik::Object*>((*components)[i]))->ModifyMesh(get_workerMesh());
    ListPool<Component*>::Release(components);
    get_canvasRenderer()->SetMesh(get_workerMesh());
}

// Lets the legacy path reuse the vertex helper version: the quad is built in the shared helper and
// then written into the given mesh.
void Graphic::OnPopulateMesh(Mesh* m)
{
    OnPopulateMesh(SharedVertexHelper());
    SharedVertexHelper()->FillMesh(m);
}

// Builds one quad over the rectangle. For x -50, y -20, width 100 and height 40 the corners are
// (-50, -20), (-50, 20), (50, 20) and (50, -20), with texture coordinates running from 0 to 1 on
// both axes.
void Graphic::OnPopulateMesh(VertexHelper* vh)
{
    const Rect r = GetPixelAdjustedRect();
    const float x0 = r.get_x(), y0 = r.get_y(), x1 = r.get_x() + r.get_width(), y1 = r.get_y() + r.get_height();
    const Color32 color32 = Color32::ImplicitFromColor(get_color());
    vh->Clear();
    vh->AddVert(Vector3(x0, y0, 0), color32, Vector2(0, 0));
    vh->AddVert(Vector3(x0, y1, 0), color32, Vector2(0, 1));
    vh->AddVert(Vector3(x1, y1, 0), color32, Vector2(1, 1));
    vh->AddVert(Vector3(x1, y0, 0), color32, Vector2(1, 0));
    // Both triangles share the diagonal from corner 0 to corner 2 and wind the same way, so they
    // face the same side.
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
}

Vector2 Graphic::PixelAdjustPoint(Vector2 point)
{
    Canvas* c = get_canvas();
    // Snapping to pixels only makes sense on a pixel-perfect canvas that is not in world space. A
    // scale factor of zero is excluded too; in these cases the point comes back unchanged.
    if (!Alive(c) || c->get_renderMode() == RenderMode::WorldSpace || c->get_scaleFactor() == 0.0f ||
        !c->get_pixelPerfect())
        return point;
    return RectTransformUtility::PixelAdjustPoint(point, get_transform(), c);
}

// Applies the same conditions as PixelAdjustPoint and otherwise returns the plain rectangle, so
// the two stay consistent with each other.
Rect Graphic::GetPixelAdjustedRect()
{
    Canvas* c = get_canvas();
    if (!Alive(c) || c->get_renderMode() == RenderMode::WorldSpace || c->get_scaleFactor() == 0.0f ||
        !c->get_pixelPerfect())
        return get_rectTransform()->get_rect();
    return RectTransformUtility::PixelAdjustRect(get_rectTransform(), c);
}

// Climbs from this object towards the root and lets canvas groups and raycast filters on the way
// veto the hit. The result is true only if none objects; whether the point lies inside this
// graphic's own rectangle is not tested here.
bool Graphic::Raycast(Vector2 sp, Camera* eventCamera)
{
    if (!get_isActiveAndEnabled())
        return false;
    Transform* t = get_transform();
    // One pooled list serves the whole climb, so each exit below has to release it.
    Tarvik::List<Component*>* components = ListPool<Component*>::Get();
    bool ignoreParentGroups = false;
    bool continueTraversal = true;
    while (t != nullptr)
    {
        t->GetComponents(Tarvik::TypeOf<Component>(), components);
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            Component* component = (*components)[i];
            auto* canvas = Tarvik::As<Canvas>(component);
            // A canvas with its own sorting ends the climb, but only after this object: its
            // remaining components are still examined.
            if (canvas != nullptr && canvas->get_overrideSorting())
                continueTraversal = false;
            if (auto* group = Tarvik::As<CanvasGroup>(component))
            {
                // Once a group has asked to ignore its parents, later groups are skipped. Other
                // filters still count, so a mask further up can reject the hit even when a group
                // beside it is ignored.
                if (ignoreParentGroups)
                    continue;
                if (!group->AcceptsRaycast(sp, eventCamera))
                {
                    ListPool<Component*>::Release(components);
                    return false;
                }
                // Set only after the group itself has accepted the hit, so ignoring parents does
                // not exempt the group from its own test.
                if (group->get_ignoreParentGroups())
                    ignoreParentGroups = true;
                // A group has been dealt with in full and is not tested a second time as a general
                // filter.
                continue;
            }
            auto* filter = Tarvik::As<ICanvasRaycastFilter>(static_cast<Tarvik::Object*>(component));
            if (filter != nullptr && !filter->IsRaycastLocationValid(sp, eventCamera))
            {
                ListPool<Component*>::Release(components);
                return false;
            }
        }
        t = continueTraversal ? t->get_parent() : nullptr;
    }
    ListPool<Component*>::Release(components);
    return true;
}

// Fades the renderer's colour, not m_Color, so no vertices are dirtied and get_color keeps its
// value during the fade.
void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    if (!Alive(renderer) || (!useRGB && !useAlpha))
        return;
    if (m_ColorTweenRunner == nullptr)
    {
        // Loaded objects are built without their constructor.
        m_ColorTweenRunner = Tarvik::New<TweenRunner<ColorTween>>();
        m_ColorTweenRunner->Init(this);
    }
    const Color currentColor = renderer->GetColor();
    // Already at the target, so nothing needs to animate; a fade still running is stopped, or it
    // would carry the colour away again. All four channels are compared, whichever flags are set.
    if (currentColor.r == targetColor.r && currentColor.g == targetColor.g && currentColor.b == targetColor.b &&
        currentColor.a == targetColor.a)
    {
        m_ColorTweenRunner->StopTween();
        return;
    }
    // With both flags false the method has already returned, so the last case can only mean alpha
    // alone.
    const ColorTweenMode mode = useRGB && useAlpha ? ColorTweenMode::All
                                : useRGB           ? ColorTweenMode::RGB
                                                   : ColorTweenMode::Alpha;
    ColorTween colorTween;
    colorTween.m_Duration = duration;
    colorTween.m_StartColor = currentColor;
    colorTween.m_TargetColor = targetColor;
    // Each step of the tween goes straight to the renderer that was current when the fade began.
    colorTween.AddOnChangedCallback(ColorTween::ColorTweenCallback::Create(renderer, &CanvasRenderer::SetColor));
    colorTween.m_IgnoreTimeScale = ignoreTimeScale;
    colorTween.m_TweenMode = mode;
    m_ColorTweenRunner->StartTween(colorTween);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // The black in this target is only a filler: with useRGB false the tween runs in Alpha mode.
    CrossFadeColor(Color(0, 0, 0, alpha), duration, ignoreTimeScale, true, false);
}

GraphicRegistry::GraphicRegistry() : m_Graphics(Tarvik::New<Tarvik::Dictionary<Canvas*, IndexedSet<Graphic*>*>>()) {}

GraphicRegistry* GraphicRegistry::get_instance()
{
    if (s_Instance == nullptr)
        s_Instance = Tarvik::New<GraphicRegistry>();
    return s_Instance;
}

// A null or destroyed canvas is ignored, so callers may pass get_canvas without a check. The set
// for a canvas is made with its first graphic, and registering the same graphic again changes
// nothing.
void GraphicRegistry::RegisterGraphicForCanvas(Canvas* c, Graphic* graphic)
{
    if (!Alive(c))
        return;
    IndexedSet<Graphic*>* graphics = nullptr;
    if (get_instance()->m_Graphics->TryGetValue(c, graphics))
    {
        graphics->AddUnique(graphic);
        return;
    }
    graphics = Tarvik::New<IndexedSet<Graphic*>>();
    graphics->Add(graphic);
    get_instance()->m_Graphics->Add(c, graphics);
}

void GraphicRegistry::UnregisterGraphicForCanvas(Canvas* c, Graphic* graphic)
{
    if (!Alive(c))
        return;
    IndexedSet<Graphic*>* graphics = nullptr;
    if (!get_instance()->m_Graphics->TryGetValue(c, graphics))
        return;
    graphics->Remove(graphic);
    // An emptied set is dropped, so the registry does not hold on to canvases that no longer have
    // graphics.
    if (graphics->get_Count() == 0)
        get_instance()->m_Graphics->Remove(c);
}

// Returns the registry's own list, not a copy: it changes as graphics come and go, and callers
// must not modify it. The same holds for the shared empty list, which stands in for an unknown
// canvas so that the result is never null.
Tarvik::List<Graphic*>* GraphicRegistry::GetGraphicsForCanvas(Canvas* canvas)
{
    IndexedSet<Graphic*>* graphics = nullptr;
    if (get_instance()->m_Graphics->TryGetValue(canvas, graphics))
        return graphics->m_List;
    if (s_EmptyList == nullptr)
        s_EmptyList = Tarvik::New<Tarvik::List<Graphic*>>();
    return s_EmptyList;
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::IMeshModifier, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "IMeshModifier")
{
    using ZorvaEngine::UI::IMeshModifier;
    // ModifyMesh has two overloads under one name; the casts select which one each registration
    // binds.
    r.Method("ModifyMesh", static_cast<void (IMeshModifier::*)(ZorvaEngine::Mesh*)>(&IMeshModifier::ModifyMesh));
    r.Method("ModifyMesh",
             static_cast<void (IMeshModifier::*)(ZorvaEngine::UI::VertexHelper*)>(&IMeshModifier::ModifyMesh));
}

TARVIK_REGISTER(ZorvaEngine::UI::IMaterialModifier, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "IMaterialModifier")
{
    r.Method("GetModifiedMaterial", &ZorvaEngine::UI::IMaterialModifier::GetModifiedMaterial);
}

// Registered in the ZorvaEngine namespace, unlike the other types here, although the C++ type
// lives in ZorvaEngine::UI.
TARVIK_REGISTER(ZorvaEngine::UI::ICanvasRaycastFilter, ZorvaEngine::UI::kUIImage, "ZorvaEngine", "ICanvasRaycastFilter")
{
    r.Method("IsRaycastLocationValid", &ZorvaEngine::UI::ICanvasRaycastFilter::IsRaycastLocationValid);
}

TARVIK_REGISTER(ZorvaEngine::UI::Graphic, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Graphic")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::Graphic;
    r.Flags(Tarvik::TypeAttributes::Abstract);
    constexpr uint32_t kPrivateStatic = Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static;
    r.Implements<ZorvaEngine::UI::ICanvasElement>();
    // Material, colour and raycast target carry SerializeField; the caches, dirty flags and
    // callbacks below do not and are set up again at run time.
    r.Field("m_Material", &Graphic::m_Material).Attribute<SerializeField>();
    r.Field("m_Color", &Graphic::m_Color).Attribute<SerializeField>();
    r.Field("m_RaycastTarget", &Graphic::m_RaycastTarget).Attribute<SerializeField>();
    r.Field("m_SkipLayoutUpdate", &Graphic::m_SkipLayoutUpdate).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_SkipMaterialUpdate", &Graphic::m_SkipMaterialUpdate).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_RectTransform", &Graphic::m_RectTransform).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_CanvasRenderer", &Graphic::m_CanvasRenderer).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Canvas", &Graphic::m_Canvas).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_VertsDirty", &Graphic::m_VertsDirty).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_MaterialDirty", &Graphic::m_MaterialDirty).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_OnDirtyLayoutCallback", &Graphic::m_OnDirtyLayoutCallback).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_OnDirtyVertsCallback", &Graphic::m_OnDirtyVertsCallback).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_OnDirtyMaterialCallback", &Graphic::m_OnDirtyMaterialCallback).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_CachedMesh", &Graphic::m_CachedMesh).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_CachedUvs", &Graphic::m_CachedUvs).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_ColorTweenRunner", &Graphic::m_ColorTweenRunner).Flags(Tarvik::FieldAttributes::Private);
    r.Field("useLegacyMeshGeneration", &Graphic::useLegacyMeshGeneration);
    r.StaticField("s_DefaultUI", &Graphic::s_DefaultUI).Flags(kPrivateStatic);
    r.StaticField("s_WhiteTexture", &Graphic::s_WhiteTexture).Flags(kPrivateStatic);
    r.StaticField("s_Mesh", &Graphic::s_Mesh).Flags(kPrivateStatic);
    r.StaticField("s_VertexHelper", &Graphic::s_VertexHelper).Flags(kPrivateStatic);
    r.Method("get_defaultGraphicMaterial", &Graphic::get_defaultGraphicMaterial);
    r.Method("get_color", &Graphic::get_color);
    r.Method("set_color", &Graphic::set_color);
    r.Method("get_raycastTarget", &Graphic::get_raycastTarget);
    r.Method("set_raycastTarget", &Graphic::set_raycastTarget);
    r.Method("get_depth", &Graphic::get_depth);
    r.Method("get_rectTransform", &Graphic::get_rectTransform);
    r.Method("get_canvas", &Graphic::get_canvas);
    r.Method("get_canvasRenderer", &Graphic::get_canvasRenderer);
    r.Method("get_defaultMaterial", &Graphic::get_defaultMaterial);
    r.Method("get_material", &Graphic::get_material);
    r.Method("set_material", &Graphic::set_material);
    r.Method("get_materialForRendering", &Graphic::get_materialForRendering);
    r.Method("get_mainTexture", &Graphic::get_mainTexture);
    r.Method("SetAllDirty", &Graphic::SetAllDirty);
    r.Method("SetLayoutDirty", &Graphic::SetLayoutDirty);
    r.Method("SetVerticesDirty", &Graphic::SetVerticesDirty);
    r.Method("SetMaterialDirty", &Graphic::SetMaterialDirty);
    r.Method("RegisterDirtyLayoutCallback", &Graphic::RegisterDirtyLayoutCallback);
    r.Method("UnregisterDirtyLayoutCallback", &Graphic::UnregisterDirtyLayoutCallback);
    r.Method("RegisterDirtyVerticesCallback", &Graphic::RegisterDirtyVerticesCallback);
    r.Method("UnregisterDirtyVerticesCallback", &Graphic::UnregisterDirtyVerticesCallback);
    r.Method("RegisterDirtyMaterialCallback", &Graphic::RegisterDirtyMaterialCallback);
    r.Method("UnregisterDirtyMaterialCallback", &Graphic::UnregisterDirtyMaterialCallback);
    r.Method("OnCullingChanged", &Graphic::OnCullingChanged);
    r.Method("Rebuild", &Graphic::Rebuild);
    r.Method("LayoutComplete", &Graphic::LayoutComplete);
    r.Method("GraphicUpdateComplete", &Graphic::GraphicUpdateComplete);
    r.Method("SetNativeSize", &Graphic::SetNativeSize);
    r.Method("Raycast", &Graphic::Raycast);
    r.Method("PixelAdjustPoint", &Graphic::PixelAdjustPoint);
    r.Method("GetPixelAdjustedRect", &Graphic::GetPixelAdjustedRect);
    // The cast spells out the five-parameter signature, so the binding stays definite if the name
    // is overloaded.
    r.Method("CrossFadeColor",
             static_cast<void (Graphic::*)(ZorvaEngine::Color, float, bool, bool, bool)>(&Graphic::CrossFadeColor));
    r.Method("CrossFadeAlpha", &Graphic::CrossFadeAlpha);
    r.Method("get_workerMesh", &Graphic::get_workerMesh);
}

TARVIK_REGISTER(ZorvaEngine::UI::GraphicRegistry, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "GraphicRegistry")
{
    using ZorvaEngine::UI::GraphicRegistry;
    constexpr uint32_t kPrivateStatic = Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static;
    // The map and both statics are registered as private, so script code is meant to go through
    // the methods below.
    r.Field("m_Graphics", &GraphicRegistry::m_Graphics).Flags(Tarvik::FieldAttributes::Private);
    r.StaticField("s_Instance", &GraphicRegistry::s_Instance).Flags(kPrivateStatic);
    r.StaticField("s_EmptyList", &GraphicRegistry::s_EmptyList).Flags(kPrivateStatic);
    r.Method("get_instance", &GraphicRegistry::get_instance);
    r.Method("RegisterGraphicForCanvas", &GraphicRegistry::RegisterGraphicForCanvas);
    r.Method("UnregisterGraphicForCanvas", &GraphicRegistry::UnregisterGraphicForCanvas);
    r.Method("GetGraphicsForCanvas", &GraphicRegistry::GetGraphicsForCanvas);
}
