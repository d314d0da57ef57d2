/*
 * Hides user interface graphics outside their masks, by stencil for Mask and by clip rectangle for
 * RectMask2D. A stencil change marks the graphics below as dirty; when their material is next
 * asked for, each counts the masks above it and takes a matching variant from a shared,
 * reference-counted cache. Mask uses the same cache for one material that writes its shape into
 * the stencil and another that takes it out again. For rectangles, a graphic finds the nearest
 * eligible mask above it and joins that mask's list, and is then culled or clipped through Cull
 * and SetClipRect. Each successful cache Add must be paired with one Remove, which is why the
 * material fields are swapped or cleared with such care.
 */
#include "packages/ui/Core/MaskableGraphic.h"

#include "packages/ui/Core/ListPool.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <algorithm>
#include <string>

namespace ZorvaEngine::UI
{
// Null until Entries() is first called, so code here goes through Entries() instead of reading the
// field.
Tarvik::List<StencilMaterialEntry*>* StencilMaterialCache::m_List = nullptr;

namespace
{

// A mask at depth d claims stencil bit 1 << d. Depths 0 to 7 are accepted, so the highest bit used
// is 1 << 7 = 128 and all values fit in eight bits.
constexpr int32_t kMaxStencilDepth = 8;
constexpr HideFlags kMaskHideAndDontSave = static_cast<HideFlags>(61);

// The stencil properties in the order the cache tests them, then the alpha clip and its keyword.
constexpr const char* kStencilProperties[] = {"_Stencil",         "_StencilOp",        "_StencilComp",
                                              "_StencilReadMask", "_StencilWriteMask", "_ColorMask"};
constexpr const char* kAlphaClipProperty = "_UseUIAlphaClip";
constexpr const char* kAlphaClipKeyword = "ZORVA_UI_ALPHACLIP";

Tarvik::String* Str(const char* text)
{
    return Tarvik::String::New(text);
}

std::string NameOf(ZorvaEngine::Object* object)
{
    // A null name becomes an empty string, so building a message or a material name cannot
    // dereference null.
    Tarvik::String* name = object->get_name();
    return name != nullptr ? name->ToUtf8() : std::string();
}
} // namespace

// ---- maskable graphic

MaskableGraphic::MaskableGraphic() : m_Corners(Tarvik::Array<Vector3>::New(4)) {}

void MaskableGraphic::set_maskable(bool value)
{
    // An unchanged value returns early, which saves a walk up the hierarchy and a material
    // rebuild.
    if (value == m_Maskable)
        return;
    m_Maskable = value;
    // Without this flag GetModifiedMaterial would go on using the depth it cached under the old
    // setting.
    m_StencilDirty = true;
    SetMaterialDirty();
}

Material* MaskableGraphic::GetModifiedMaterial(Material* baseMaterial)
{
    Material* toUse = baseMaterial;
    // Counting masks walks the parents, so the depth is kept until some hierarchy, enable or mask
    // change sets the flag again. A graphic that is not maskable gets depth 0 and so keeps its
    // base material.
    if (m_StencilDirty)
    {
        Transform* rootCanvas = MaskSearch::FindRootSortOverrideCanvas(get_transform());
        m_StencilDepth = m_Maskable ? MaskSearch::GetStencilDepth(get_transform(), rootCanvas) : 0;
        m_StencilDirty = false;
    }
    Mask* maskComponent = GetComponent<Mask>();
    // An active Mask on the same object makes its own stencil material in
    // Mask::GetModifiedMaterial, so this graphic must not add a second, read-only variant on top.
    if (m_StencilDepth > 0 && (!Alive(maskComponent) || !maskComponent->IsActive()))
    {
        // One bit for every mask above. At depth 2 the value is (1 << 2) - 1 = 3, so a pixel is
        // drawn only where both low bits are set, that is, inside both masks. The write mask of 0
        // leaves the stencil as it was.
        const int32_t value = (1 << m_StencilDepth) - 1;
        Material* maskMat =
            StencilMaterialCache::Add(toUse, value, kStencilOpKeep, kCompareEqual, kColorWriteAll, value, 0);
        // The old variant is released after the new one is taken. If both are the same entry its
        // count goes 1, 2, 1; in the other order it would reach 0 and the material would be
        // destroyed and built anew.
        StencilMaterialCache::Remove(m_MaskMaterial);
        m_MaskMaterial = maskMat;
        toUse = m_MaskMaterial;
    }
    return toUse;
}

Rect MaskableGraphic::get_rootCanvasRect()
{
    if (m_Corners == nullptr)
        m_Corners = Tarvik::Array<Vector3>::New(4);
    // The corners are moved from world space into the root canvas's local space, where they are
    // compared with the clip rectangle. If there is no live canvas they stay in world space.
    get_rectTransform()->GetWorldCorners(m_Corners);
    Canvas* c = get_canvas();
    if (Alive(c))
    {
        Transform* root = c->get_rootCanvas()->get_transform();
        for (int32_t i = 0; i < 4; ++i)
            (*m_Corners)[i] = root->InverseTransformPoint((*m_Corners)[i]);
    }
    // Takes the smallest upright box around all four corners, since a rotated element has no fixed
    // lower-left corner. Corners (0,0), (-5,5), (0,10) and (5,5) give min (-5,0), max (5,10) and
    // so Rect(-5, 0, 10, 10).
    Vector2 min((*m_Corners)[0].x, (*m_Corners)[0].y), max = min;
    for (int32_t i = 1; i < 4; ++i)
    {
        min.x = std::min((*m_Corners)[i].x, min.x);
        min.y = std::min((*m_Corners)[i].y, min.y);
        max.x = std::max((*m_Corners)[i].x, max.x);
        max.y = std::max((*m_Corners)[i].y, max.y);
    }
    return Rect(min.x, min.y, max.x - min.x, max.y - min.y);
}

void MaskableGraphic::Cull(Rect clipRect, bool validRect)
{
    // An invalid clip rectangle means that nothing can be visible, so the graphic is culled
    // without computing its own rectangle.
    const bool cull = !validRect || !clipRect.Overlaps(get_rootCanvasRect(), true);
    UpdateCull(cull);
}

void MaskableGraphic::UpdateCull(bool cull)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    // Listeners and OnCullingChanged run on a real change only, not each time the clipper repeats
    // the same answer.
    if (renderer->get_cull() == cull)
        return;
    // The renderer is updated before the event fires, so listeners that query it already see the
    // new state.
    renderer->set_cull(cull);
    UISystemProfilerApi::AddMarker(Str("MaskableGraphic.cullingChanged"), this);
    if (m_OnCullStateChanged != nullptr)
        m_OnCullStateChanged->Invoke(cull);
    OnCullingChanged();
}

void MaskableGraphic::SetClipRect(Rect clipRect, bool validRect)
{
    // An invalid rectangle switches clipping off here, whereas Cull treats the same flag as a
    // reason to hide the graphic.
    if (validRect)
        get_canvasRenderer()->EnableRectClipping(clipRect);
    else
        get_canvasRenderer()->DisableRectClipping();
}

void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    // The hierarchy may have changed while the graphic was disabled, so both the stencil depth and
    // the clip parent are worked out afresh.
    m_StencilDirty = true;
    UpdateClipParent();
    SetMaterialDirty();
    // With a Mask on the same object, enabling this graphic can change the mask count of
    // everything below, because GetStencilDepth counts a mask only while its graphic is active.
    if (Alive(GetComponent<Mask>()))
        MaskSearch::NotifyStencilStateChanged(this);
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    m_StencilDirty = true;
    SetMaterialDirty();
    // Once IsActive() is false this finds no parent, so the graphic leaves its old mask's list and
    // is no longer culled by it.
    UpdateClipParent();
    // Gives back this graphic's share of the cached variant. Clearing the field afterwards keeps a
    // later call from releasing the same share twice.
    StencilMaterialCache::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
    if (Alive(GetComponent<Mask>()))
        MaskSearch::NotifyStencilStateChanged(this);
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    // A disabled graphic can skip the work because OnEnable repeats all three steps.
    if (!get_isActiveAndEnabled())
        return;
    m_StencilDirty = true;
    UpdateClipParent();
    SetMaterialDirty();
}

void MaskableGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    if (!get_isActiveAndEnabled())
        return;
    m_StencilDirty = true;
    UpdateClipParent();
    SetMaterialDirty();
}

void MaskableGraphic::RecalculateMasking()
{
    // Called for graphics below a mask whose state changed. The variant is dropped here because
    // the new depth may be 0, in which case GetModifiedMaterial returns the base material and
    // never reaches its own release.
    StencilMaterialCache::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
    m_StencilDirty = true;
    SetMaterialDirty();
}

void MaskableGraphic::UpdateClipParent()
{
    // A graphic that is inactive or not maskable has no clip parent, so the code below takes it
    // out of the old one.
    RectMask2D* newParent = m_Maskable && IsActive() ? MaskSearch::GetRectMaskForClippable(this) : nullptr;
    // When newParent is null it differs from the non-null m_ParentMask, so the first test settles
    // the condition and IsActive() is not called on null.
    if (m_ParentMask != nullptr && (newParent != m_ParentMask || !newParent->IsActive()))
    {
        m_ParentMask->RemoveClippable(this);
        // The old mask will no longer update this graphic, so a cull state it left behind has to
        // be lifted or the graphic would stay hidden.
        UpdateCull(false);
    }
    // Reached even when the parent is unchanged, so the same graphic may be passed to AddClippable
    // repeatedly.
    if (newParent != nullptr && newParent->IsActive())
        newParent->AddClippable(this);
    m_ParentMask = newParent;
}

// ---- mask

RectTransform* Mask::get_rectTransform()
{
    // Looked up on first use and then kept; a failed lookup leaves null and is tried again on the
    // next call.
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

void Mask::set_showMaskGraphic(bool value)
{
    if (m_ShowMaskGraphic == value)
        return;
    m_ShowMaskGraphic = value;
    // Showing or hiding the mask's own picture alters just the colour mask of its material, so the
    // graphics below need no notice.
    if (get_graphic() != nullptr)
        get_graphic()->SetMaterialDirty();
}

Graphic* Mask::get_graphic()
{
    if (m_Graphic == nullptr)
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

bool Mask::MaskEnabled()
{
    // Without a graphic there is no shape to write into the stencil, so such a mask does not count
    // towards anyone's depth.
    return IsActive() && get_graphic() != nullptr;
}

bool Mask::IsRaycastLocationValid(Vector2 sp, Camera* eventCamera)
{
    // A disabled mask refuses no hits. An enabled one tests its rectangle, not the visible shape
    // of its graphic.
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::ContainsScreenPoint(get_rectTransform(), sp, eventCamera);
}

void Mask::OnEnable()
{
    UIBehaviour::OnEnable();
    if (get_graphic() != nullptr)
    {
        // Asks the renderer for a second draw after the children, in which the unmask material
        // removes this mask's stencil value.
        get_graphic()->get_canvasRenderer()->set_hasPopInstruction(true);
        get_graphic()->SetMaterialDirty();
    }
    // Every maskable below now sits one level deeper and has to fetch another variant.
    MaskSearch::NotifyStencilStateChanged(this);
}

void Mask::OnDisable()
{
    UIBehaviour::OnDisable();
    if (get_graphic() != nullptr)
    {
        get_graphic()->SetMaterialDirty();
        // Undoes what OnEnable and GetModifiedMaterial set on the renderer, so that no pop pass is
        // left using a material released just below.
        get_graphic()->get_canvasRenderer()->set_hasPopInstruction(false);
        get_graphic()->get_canvasRenderer()->set_popMaterialCount(0);
    }
    StencilMaterialCache::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
    StencilMaterialCache::Remove(m_UnmaskMaterial);
    m_UnmaskMaterial = nullptr;
    MaskSearch::NotifyStencilStateChanged(this);
}

Material* Mask::GetModifiedMaterial(Material* baseMaterial)
{
    // With no effect of its own the mask passes the material through unchanged, and takes no cache
    // share.
    if (!MaskEnabled())
        return baseMaterial;
    Transform* rootSortCanvas = MaskSearch::FindRootSortOverrideCanvas(get_transform());
    const int32_t stencilDepth = MaskSearch::GetStencilDepth(get_transform(), rootSortCanvas);
    // Tested before any bit is computed: depth 8 would need 1 << 8 = 256, beyond eight bits. The
    // element is then drawn with its plain material and does not mask.
    if (stencilDepth >= kMaxStencilDepth)
    {
        Debug::LogWarning(Str("Attempting to use a stencil mask with depth > 8"), get_gameObject());
        return baseMaterial;
    }
    // A colour mask of 0 writes the stencil but no colour, so a hidden mask graphic still cuts out
    // its children.
    const int32_t colorMask = m_ShowMaskGraphic ? kColorWriteAll : 0;
    CanvasRenderer* renderer = get_graphic()->get_canvasRenderer();
    Material* unmaskMaterial = nullptr;
    Material* maskMaterial = nullptr;
    if (stencilDepth == 0)
    {
        // The outermost mask needs no test: it writes 1 wherever its shape is drawn, and its pop
        // material later sets those pixels back to zero without writing colour. Add comes before
        // Remove in each pair so that an unchanged entry survives.
        maskMaterial = StencilMaterialCache::Add(baseMaterial, 1, kStencilOpReplace, kCompareAlways, colorMask);
        StencilMaterialCache::Remove(m_MaskMaterial);
        m_MaskMaterial = maskMaterial;
        unmaskMaterial = StencilMaterialCache::Add(baseMaterial, 1, kStencilOpZero, kCompareAlways, 0);
        StencilMaterialCache::Remove(m_UnmaskMaterial);
        m_UnmaskMaterial = unmaskMaterial;
    }
    else
    {
        // At depth 2 the new bit is 4, low is 3 and all is 7. The mask draws only where the low
        // bits already equal 3, that is inside both outer masks, and writes 7 there. Children at
        // depth 3 then compare against 7.
        const int32_t desiredStencilBit = 1 << stencilDepth;
        const int32_t low = desiredStencilBit - 1;
        const int32_t all = desiredStencilBit | low;
        maskMaterial =
            StencilMaterialCache::Add(baseMaterial, all, kStencilOpReplace, kCompareEqual, colorMask, low, all);
        StencilMaterialCache::Remove(m_MaskMaterial);
        m_MaskMaterial = maskMaterial;
        renderer->set_hasPopInstruction(true);
        // The pop pass tests the same low bits but writes the value low through the mask all. At
        // depth 2 a 7 goes back to 3, so this mask's bit is cleared and the outer masks' bits
        // remain for later siblings.
        unmaskMaterial = StencilMaterialCache::Add(baseMaterial, low, kStencilOpReplace, kCompareEqual, 0, low, all);
        StencilMaterialCache::Remove(m_UnmaskMaterial);
        m_UnmaskMaterial = unmaskMaterial;
    }
    // The count is set first so that slot 0 exists when the material is assigned to it.
    renderer->set_popMaterialCount(1);
    renderer->SetPopMaterial(m_UnmaskMaterial, 0);
    return m_MaskMaterial;
}

// ---- stencil material cache

Tarvik::List<StencilMaterialEntry*>* StencilMaterialCache::Entries()
{
    if (m_List == nullptr)
        m_List = Tarvik::New<Tarvik::List<StencilMaterialEntry*>>();
    return m_List;
}

Material* StencilMaterialCache::Add(Material* baseMat, int32_t stencilID, int32_t operation, int32_t compareFunction,
                                    int32_t colorWriteMask, int32_t readMask, int32_t writeMask)
{
    // Stencil value 0 with full colour writing needs no variant, so the base material comes back
    // uncounted. Passing it to Remove later is harmless, because no entry has it as its custom
    // material.
    if ((stencilID <= 0 && colorWriteMask == kColorWriteAll) || baseMat == nullptr)
        return baseMat;
    for (const char* property : kStencilProperties)
    {
        // A shader lacking any of these properties could not carry the stencil settings, so the
        // caller gets the base material and the element is drawn unmasked.
        if (!baseMat->HasProperty(Str(property)))
        {
            const std::string message = "Material " + NameOf(baseMat) + " doesn't have " + property +
                                        " property; it cannot be used as a stencil mask material";
            Debug::LogWarning(Str(message.c_str()), baseMat);
            return baseMat;
        }
    }
    Tarvik::List<StencilMaterialEntry*>* list = Entries();
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        StencilMaterialEntry* existing = (*list)[i];
        // An entry is shared when the base and all six settings agree. The alpha clip flag needs
        // no test because it is derived from operation and writeMask, which are both compared.
        if (ZorvaEngine::Object::op_Equality(existing->baseMat, baseMat) && existing->stencilId == stencilID &&
            existing->operation == operation && existing->compareFunction == compareFunction &&
            existing->readMask == readMask && existing->writeMask == writeMask && existing->colorMask == colorWriteMask)
        {
            // Each caller that receives the material holds one count and owes one Remove.
            ++existing->count;
            return existing->customMat;
        }
    }
    auto* entry = Tarvik::New<StencilMaterialEntry>();
    entry->count = 1;
    entry->baseMat = baseMat;
    // A copy is made so that the stencil settings never reach the base material, which other
    // elements may be using. Later edits to the base are not carried over by this code.
    entry->customMat = Tarvik::New<Material>(baseMat);
    entry->customMat->set_hideFlags(kMaskHideAndDontSave);
    entry->stencilId = stencilID;
    entry->operation = operation;
    entry->compareFunction = compareFunction;
    entry->readMask = readMask;
    entry->writeMask = writeMask;
    entry->colorMask = colorWriteMask;
    // On for variants that change the stencil and off for those that only test it. A nested mask
    // with Replace and write mask 7 gets it; a masked graphic with Keep and write mask 0 does not.
    entry->useAlphaClip = operation != kStencilOpKeep && writeMask > 0;
    const std::string name = "Stencil Id:" + std::to_string(stencilID) + ", Op:" + std::to_string(operation) +
                             ", Comp:" + std::to_string(compareFunction) + ", WriteMask:" + std::to_string(writeMask) +
                             ", ReadMask:" + std::to_string(readMask) +
                             ", ColorMask:" + std::to_string(colorWriteMask) +
                             ", AlphaClip:" + (entry->useAlphaClip ? "1" : "0") + " (" + NameOf(baseMat) + ")";
    entry->customMat->set_name(Str(name.c_str()));
    Material* m = entry->customMat;
    // The indexes follow the order of kStencilProperties, so reordering that table means changing
    // these lines too.
    m->SetInt(Str(kStencilProperties[0]), stencilID);
    m->SetInt(Str(kStencilProperties[1]), operation);
    m->SetInt(Str(kStencilProperties[2]), compareFunction);
    m->SetInt(Str(kStencilProperties[3]), readMask);
    m->SetInt(Str(kStencilProperties[4]), writeMask);
    m->SetInt(Str(kStencilProperties[5]), colorWriteMask);
    m->SetInt(Str(kAlphaClipProperty), entry->useAlphaClip ? 1 : 0);
    // The keyword is set either way, since the copied base may have come with the opposite state.
    if (entry->useAlphaClip)
        m->EnableKeyword(Str(kAlphaClipKeyword));
    else
        m->DisableKeyword(Str(kAlphaClipKeyword));
    list->Add(entry);
    return entry->customMat;
}

void StencilMaterialCache::Remove(Material* customMat)
{
    if (!Alive(customMat))
        return;
    Tarvik::List<StencilMaterialEntry*>* list = Entries();
    // The variant is found by identity. A material that the cache did not make matches nothing,
    // and the call has no effect.
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        StencilMaterialEntry* ent = (*list)[i];
        if (ent->customMat != customMat)
            continue;
        // Only the last holder destroys the material; with two graphics sharing an entry the first
        // Remove takes the count from 2 to 1 and stops there.
        if (--ent->count == 0)
        {
            ObjectLifetime::DestroyObject(ent->customMat);
            ent->baseMat = nullptr;
            list->RemoveAt(i);
        }
        // Returning right after the match means the index shift caused by RemoveAt cannot skip an
        // entry.
        return;
    }
}

void StencilMaterialCache::ClearAll()
{
    Tarvik::List<StencilMaterialEntry*>* list = Entries();
    // Destroys every variant whatever its count, so materials still assigned to graphics go as
    // well. A later Remove for one of them finds no entry.
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        ObjectLifetime::DestroyObject((*list)[i]->customMat);
        (*list)[i]->baseMat = nullptr;
    }
    list->Clear();
}

// ---- searches

namespace
{
// Every component of the object and its active descendants, except those on the object itself.
template <class I, class F> void VisitBelow(Component* mask, F visit)
{
    Tarvik::Array<Component*>* components = mask->GetComponentsInChildren(Tarvik::TypeOf<Component>(), false);
    GameObject* own = mask->get_gameObject();
    for (int32_t i = 0; i < components->Length(); ++i)
    {
        Component* component = (*components)[i];
        // The object itself is left out because the callers mark their own graphic dirty
        // themselves.
        if (!Alive(component) || component->get_gameObject() == own)
            continue;
        // The cast goes through the script object type, as the interface is looked up at run time
        // and is not a C++ base of Component.
        if (auto* target = Tarvik::As<I>(static_cast<Tarvik::Object*>(component)))
            visit(target);
    }
}

Tarvik::Array<Component*>* CanvasesAbove(Component* component)
{
    return component->GetComponentsInParent(Tarvik::TypeOf<Canvas>(), false);
}
} // namespace

void MaskSearch::NotifyStencilStateChanged(Component* mask)
{
    // Each maskable drops its variant and is marked dirty; the depth itself is recounted later,
    // when the material is requested.
    VisitBelow<IMaskable>(mask, [](IMaskable* maskable) { maskable->RecalculateMasking(); });
}

void MaskSearch::Notify2DMaskStateChanged(Component* mask)
{
    VisitBelow<IClippable>(mask, [](IClippable* clippable) { clippable->RecalculateClipping(); });
}

Transform* MaskSearch::FindRootSortOverrideCanvas(Transform* start)
{
    Tarvik::Array<Component*>* canvases = CanvasesAbove(start);
    // The loop variable outlives the loop on purpose. If no canvas overrides sorting, the last one
    // in the array is the answer; with no canvas at all the result is null.
    Canvas* canvas = nullptr;
    for (int32_t i = 0; i < canvases->Length(); ++i)
    {
        canvas = Tarvik::As<Canvas>((*canvases)[i]);
        if (canvas->get_overrideSorting())
            break;
    }
    return canvas != nullptr ? canvas->get_transform() : nullptr;
}

int32_t MaskSearch::GetStencilDepth(Transform* transform, Transform* stopAfter)
{
    int32_t depth = 0;
    // A start that is itself the sorting root has no masks above it that count, as its canvas
    // begins a stencil range of its own.
    if (transform == stopAfter)
        return depth;
    // Counting begins at the parent, so a Mask asking for its own depth does not count itself and
    // an outermost mask gets 0.
    Transform* t = transform->get_parent();
    Tarvik::List<Component*>* components = ListPool<Component*>::Get();
    while (t != nullptr)
    {
        t->GetComponents(Tarvik::TypeOf<Mask>(), components);
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            auto* mask = Tarvik::As<Mask>((*components)[i]);
            // The mask's graphic must be active too, since otherwise nothing writes the stencil
            // and a child expecting that bit would vanish.
            if (Alive(mask) && mask->MaskEnabled() && mask->get_graphic()->IsActive())
            {
                ++depth;
                // One transform adds at most one level, however many masks it carries.
                break;
            }
        }
        // Tested after counting, so a mask on the stopAfter object is included. With stopAfter
        // null the walk runs up to the top of the hierarchy.
        if (t == stopAfter)
            break;
        t = t->get_parent();
    }
    // Goes back to the shared pool, which clears it. An early return added after Get() would have
    // to release the list as well.
    ListPool<Component*>::Release(components);
    return depth;
}

bool MaskSearch::IsDescendantOrSelf(Transform* father, Transform* child)
{
    // Null on either side answers false, even when both are null, because this comes before the
    // equality test.
    if (father == nullptr || child == nullptr)
        return false;
    if (father == child)
        return true;
    while (child->get_parent() != nullptr)
    {
        if (child->get_parent() == father)
            return true;
        child = child->get_parent();
    }
    return false;
}

RectMask2D* MaskSearch::GetRectMaskForClippable(IClippable* clippable)
{
    GameObject* own = clippable->get_gameObject();
    Tarvik::Array<Component*>* rectMasks = own->GetComponentsInParent(Tarvik::TypeOf<RectMask2D>(), false);
    RectMask2D* componentToReturn = nullptr;
    for (int32_t i = 0; i < rectMasks->Length(); ++i)
    {
        auto* mask = Tarvik::As<RectMask2D>((*rectMasks)[i]);
        // A rectangle mask does not clip graphics on its own object, and a disabled one is passed
        // over in favour of the next one up.
        if (mask->get_gameObject() == own || !mask->get_isActiveAndEnabled())
            continue;
        componentToReturn = mask;
        Tarvik::Array<Component*>* canvases = own->GetComponentsInParent(Tarvik::TypeOf<Canvas>(), false);
        for (int32_t j = canvases->Length() - 1; j >= 0; --j)
        {
            auto* canvas = Tarvik::As<Canvas>((*canvases)[j]);
            // True for a canvas that lies between the mask and the graphic and sorts by itself.
            // With mask M above canvas C above the graphic, C is not an ancestor of M, so if C
            // overrides sorting the mask is dropped.
            if (!IsDescendantOrSelf(canvas->get_transform(), componentToReturn->get_transform()) &&
                canvas->get_overrideSorting())
            {
                componentToReturn = nullptr;
                break;
            }
        }
        // Only the first eligible mask is considered. If a canvas cut it off, the result is null
        // and no farther mask is tried, because the same canvas separates those as well.
        break;
    }
    return componentToReturn;
}

void MaskSearch::GetRectMasksForClip(RectMask2D* clipper, Tarvik::List<RectMask2D*>* masks)
{
    // The caller's list is reused and emptied first, so it holds no old masks even on the early
    // return below.
    masks->Clear();
    Tarvik::Array<Component*>* rectMasks = clipper->GetComponentsInParent(Tarvik::TypeOf<RectMask2D>(), false);
    if (rectMasks->Length() == 0)
        return;
    Tarvik::Array<Component*>* canvases = CanvasesAbove(clipper);
    // Runs backwards, so masks are added in the reverse of the order in which the parent query
    // returned them.
    for (int32_t i = rectMasks->Length() - 1; i >= 0; --i)
    {
        auto* mask = Tarvik::As<RectMask2D>((*rectMasks)[i]);
        if (!mask->IsActive())
            continue;
        bool shouldAdd = true;
        for (int32_t j = canvases->Length() - 1; j >= 0; --j)
        {
            auto* canvas = Tarvik::As<Canvas>((*canvases)[j]);
            // The same cut as in GetRectMaskForClippable, but applied to each mask separately: one
            // that is cut off is left out and the others are still examined.
            if (!IsDescendantOrSelf(canvas->get_transform(), mask->get_transform()) && canvas->get_overrideSorting())
            {
                shouldAdd = false;
                break;
            }
        }
        if (shouldAdd)
            masks->Add(mask);
    }
}

void ObjectLifetime::DestroyObject(ZorvaEngine::Object* obj)
{
    if (obj != nullptr)
        ZorvaEngine::Object::Destroy(obj);
}

void ObjectLifetime::DestroyDetached(ZorvaEngine::Object* obj)
{
    if (obj == nullptr)
        return;
    // Outside play mode the object is destroyed at once, and the detaching step is not needed.
    if (!Application::get_isPlaying())
    {
        ZorvaEngine::Object::DestroyImmediate(obj);
        return;
    }
    // A game object leaves its parent before Destroy is called, so code walking that parent's
    // children no longer meets it. Other kinds of object have no parent and skip this step.
    if (auto* go = Tarvik::As<GameObject>(obj))
        go->get_transform()->set_parent(nullptr);
    ZorvaEngine::Object::Destroy(obj);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::IMaskable, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "IMaskable")
{
    r.Method("RecalculateMasking", &ZorvaEngine::UI::IMaskable::RecalculateMasking);
}

TARVIK_REGISTER(ZorvaEngine::UI::MaskableGraphic, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "MaskableGraphic")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::MaskableGraphic;
    // Marked abstract and given no constructor entry, in contrast to Mask below; concrete graphics
    // derive from it.
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Implements<ZorvaEngine::UI::IMaterialModifier>();
    r.Implements<ZorvaEngine::UI::IMaskable>();
    r.Implements<ZorvaEngine::UI::IClippable>();
    r.Field("m_StencilDirty", &MaskableGraphic::m_StencilDirty).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_MaskMaterial", &MaskableGraphic::m_MaskMaterial).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_ParentMask", &MaskableGraphic::m_ParentMask).Flags(Tarvik::FieldAttributes::Private);
    // The serialized fields are the user's settings, while the fields flagged private here hold
    // working state that the class rebuilds.
    r.Field("m_Maskable", &MaskableGraphic::m_Maskable).Attribute<SerializeField>();
    r.Field("m_OnCullStateChanged", &MaskableGraphic::m_OnCullStateChanged).Attribute<SerializeField>();
    r.Field("m_StencilDepth", &MaskableGraphic::m_StencilDepth).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Corners", &MaskableGraphic::m_Corners).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_maskable", &MaskableGraphic::get_maskable);
    r.Method("set_maskable", &MaskableGraphic::set_maskable);
    r.Method("get_onCullStateChanged", &MaskableGraphic::get_onCullStateChanged);
    r.Method("set_onCullStateChanged", &MaskableGraphic::set_onCullStateChanged);
    r.Method("GetModifiedMaterial", &MaskableGraphic::GetModifiedMaterial);
    r.Method("Cull", &MaskableGraphic::Cull);
    r.Method("SetClipRect", &MaskableGraphic::SetClipRect);
    r.Method("RecalculateClipping", &MaskableGraphic::RecalculateClipping);
    r.Method("RecalculateMasking", &MaskableGraphic::RecalculateMasking);
    r.Method("ParentMaskStateChanged", &MaskableGraphic::ParentMaskStateChanged);
}

TARVIK_REGISTER(ZorvaEngine::UI::Mask, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Mask")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::Mask;
    // The names given as strings are separate from the C++ members, so renaming a member means
    // deciding about its string as well.
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::IMaterialModifier>();
    r.Implements<ZorvaEngine::UI::ICanvasRaycastFilter>();
    r.Field("m_RectTransform", &Mask::m_RectTransform).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_ShowMaskGraphic", &Mask::m_ShowMaskGraphic).Attribute<SerializeField>();
    r.Field("m_Graphic", &Mask::m_Graphic).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_MaskMaterial", &Mask::m_MaskMaterial).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_UnmaskMaterial", &Mask::m_UnmaskMaterial).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_rectTransform", &Mask::get_rectTransform);
    r.Method("get_showMaskGraphic", &Mask::get_showMaskGraphic);
    r.Method("set_showMaskGraphic", &Mask::set_showMaskGraphic);
    r.Method("get_graphic", &Mask::get_graphic);
    r.Method("MaskEnabled", &Mask::MaskEnabled);
    r.Method("OnSiblingGraphicEnabledDisabled", &Mask::OnSiblingGraphicEnabledDisabled);
    r.Method("IsRaycastLocationValid", &Mask::IsRaycastLocationValid);
    r.Method("GetModifiedMaterial", &Mask::GetModifiedMaterial);
}

TARVIK_REGISTER(ZorvaEngine::UI::StencilMaterialEntry, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI",
                "StencilMaterialEntry")
{
    using ZorvaEngine::UI::StencilMaterialEntry;
    r.Constructor<>();
    r.Field("baseMat", &StencilMaterialEntry::baseMat);
    r.Field("customMat", &StencilMaterialEntry::customMat);
    r.Field("count", &StencilMaterialEntry::count);
    r.Field("stencilId", &StencilMaterialEntry::stencilId);
    r.Field("operation", &StencilMaterialEntry::operation);
    r.Field("compareFunction", &StencilMaterialEntry::compareFunction);
    r.Field("readMask", &StencilMaterialEntry::readMask);
    r.Field("writeMask", &StencilMaterialEntry::writeMask);
    r.Field("useAlphaClip", &StencilMaterialEntry::useAlphaClip);
    r.Field("colorMask", &StencilMaterialEntry::colorMask);
}

TARVIK_REGISTER(ZorvaEngine::UI::StencilMaterialCache, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI",
                "StencilMaterialCache")
{
    using ZorvaEngine::UI::StencilMaterialCache;
    r.StaticField("m_List", &StencilMaterialCache::m_List)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    // The cast spells out the full seven-parameter form, so any change to the signature of Add has
    // to be repeated here.
    r.Method("Add", static_cast<ZorvaEngine::Material* (*)(ZorvaEngine::Material*, int32_t, int32_t, int32_t, int32_t,
                                                           int32_t, int32_t)>(&StencilMaterialCache::Add));
    r.Method("Remove", &StencilMaterialCache::Remove);
    r.Method("ClearAll", &StencilMaterialCache::ClearAll);
}

TARVIK_REGISTER(ZorvaEngine::UI::MaskSearch, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "MaskSearch")
{
    using ZorvaEngine::UI::MaskSearch;
    r.Method("NotifyStencilStateChanged", &MaskSearch::NotifyStencilStateChanged);
    r.Method("Notify2DMaskStateChanged", &MaskSearch::Notify2DMaskStateChanged);
    r.Method("FindRootSortOverrideCanvas", &MaskSearch::FindRootSortOverrideCanvas);
    r.Method("GetStencilDepth", &MaskSearch::GetStencilDepth);
    r.Method("IsDescendantOrSelf", &MaskSearch::IsDescendantOrSelf);
    r.Method("GetRectMaskForClippable", &MaskSearch::GetRectMaskForClippable);
    r.Method("GetRectMasksForClip", &MaskSearch::GetRectMasksForClip);
}

TARVIK_REGISTER(ZorvaEngine::UI::ObjectLifetime, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ObjectLifetime")
{
    r.Method("DestroyObject", &ZorvaEngine::UI::ObjectLifetime::DestroyObject);
    r.Method("DestroyDetached", &ZorvaEngine::UI::ObjectLifetime::DestroyDetached);
}
