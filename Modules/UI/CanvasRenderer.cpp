/*
 * Turns the state set on a UI element into render instructions held in its canvas's list, and
 * keeps the element tied to the nearest canvas above it. Setters store a value and raise bits
 * through MarkDirty, which also enters the renderer with the canvas manager; SyncDirtyElements
 * later writes what the bits name into the instructions. Changes that alter which instructions
 * exist or their order instead raise kCollectAgain on the canvas's render data, and AttachToCanvas
 * then ties the renderer to an instruction and requests a full sync. Moves and sibling reordering
 * are polled in ProcessTransformChanges, while parent changes arrive by callback.
 */
#include "Modules/UI/CanvasRenderer.h"

#include <cmath>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace UI
{
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(CanvasRenderer, 222, kTypeNoFlags, &CanvasRenderer::InitializeClass, nullptr,
                                      &CanvasRenderer::CleanupClass)

namespace
{
// A value of -1 means not registered. ProcessTransformChanges tests for it before polling, so a
// missing dispatcher or a finished CleanupClass makes polling do nothing.
TransformChangeSystemHandle gCanvasRendererTransformGlobalTRSChangeSystem = -1;
TransformChangeSystemHandle gCanvasRendererSiblingHierarchyChangeSystem = -1;
TransformHierarchyChangeSystemHandle gCanvasRendererParentHierarchyChangeSystem = -1;

// Maps a reported transform to its renderer. The result is null when the transform slot is empty,
// has no game object or has no renderer beside it, so callers have to test it.
CanvasRenderer* RendererOf(const TransformAccess& access)
{
    Transform* t = access.hierarchy->mainThreadOnlyTransformPointers[access.index];
    if (t == nullptr || t->GetGameObjectPtr() == nullptr)
        return nullptr;
    return t->GetGameObjectPtr()->QueryComponent<CanvasRenderer>();
}

void OnRendererParentHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (CanvasRenderer* renderer = RendererOf(accesses[i]))
            renderer->UpdateCanvasFromHierarchy();
}

// Computes the axis-aligned box around a transformed box by moving all eight corners and enclosing
// the results. A flat square from -1 to 1 turned 45 degrees about z therefore grows to about
// -1.414 to 1.414 in x and y.
void TransformBounds(const Matrix4x4f& m, const CanvasBounds& local, CanvasBounds& out)
{
    out = CanvasBounds::Empty();
    // An empty box has to stay empty; its corners are no real points, and transforming them could
    // give a box that looks filled.
    if (local.IsEmpty())
        return;
    for (int c = 0; c < 8; ++c)
    {
        // Each bit of c picks max or min on one axis. For c = 5, binary 101, the corner is max x,
        // min y, max z.
        const Vector3f corner((c & 1) ? local.max.x : local.min.x, (c & 2) ? local.max.y : local.min.y,
                              (c & 4) ? local.max.z : local.min.z);
        const Vector3f p = m.MultiplyPoint3(corner);
        out.Encapsulate(CanvasBounds{p, p});
    }
}
} // namespace

// Beyond the base class data only the transparent-mesh flag is serialized. Mesh, materials,
// textures, colour and clipping start from the constructor's defaults and have to be set again
// through the setters after loading.
template <class TransferFunction> void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_CullTransparentMesh, "m_CullTransparentMesh", TransferMetaFlags(0x800000));
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(CanvasRenderer)

void CanvasRenderer::InitializeClass()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        using K = TransformChangeDispatch;
        // One system covers translation, rotation and scale, as they all lead to the same
        // reaction. It reports nothing by itself: each renderer's transform has to opt in through
        // RegisterTransform, and the results wait until they are polled.
        gCanvasRendererTransformGlobalTRSChangeSystem =
            dispatch->RegisterSystem("gCanvasRendererTransformGlobalTRSChangeSystem",
                                     K::KindBit(K::kTranslation) | K::KindBit(K::kRotation) | K::KindBit(K::kScale));
        gCanvasRendererSiblingHierarchyChangeSystem =
            dispatch->RegisterSystem("gCanvasRendererSiblingHierarchyChangeSystem", K::KindBit(K::kSiblingOrder));
    }
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        gCanvasRendererParentHierarchyChangeSystem = dispatch->RegisterSystemForType(
            "gCanvasRendererParentHierarchyChangeSystem", TypeOf<CanvasRenderer>(),
            TransformHierarchyChangeDispatch::kInterestedInParentHierarchy, &OnRendererParentHierarchyChanged);
    RegisterMessageCallback<&CanvasRenderer::OnCanvasGroupChanged>(kCanvasGroupChanged);
    RegisterMessageCallback<&CanvasRenderer::OnCanvasHierarchyChanged>(kCanvasHierarchyChanged);
}

// Must run after the last poll. Setting the handles back to -1 keeps a later
// ProcessTransformChanges from using systems that no longer exist.
void CanvasRenderer::CleanupClass()
{
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        dispatch->UnregisterSystem(gCanvasRendererParentHierarchyChangeSystem);
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        dispatch->UnregisterSystem(gCanvasRendererTransformGlobalTRSChangeSystem);
        dispatch->UnregisterSystem(gCanvasRendererSiblingHierarchyChangeSystem);
    }
    gCanvasRendererParentHierarchyChangeSystem = -1;
    gCanvasRendererTransformGlobalTRSChangeSystem = -1;
    gCanvasRendererSiblingHierarchyChangeSystem = -1;
}

CanvasRenderer::CanvasRenderer(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Color(1, 1, 1, 1), m_Mesh(nullptr), m_LocalBounds(CanvasBounds::Empty()),
      m_Materials(kMemDynamicArray), m_PopMaterials(kMemDynamicArray), m_TextureID(0), m_AlphaTextureID(0),
      m_TexelSize{0, 0}, m_TextureSize{0, 0}, m_AlphaOnlyTexture(false), m_DirtyBits(0), m_Cull(false),
      m_CullTransparentMesh(false), m_RectClipping(false), m_ClipRect(0, 0, 0, 0), m_HasPopInstruction(false),
      m_Canvas(nullptr), m_CanvasID(kInstanceIDNone), m_VerticesCounted(0), m_IndicesCounted(0), m_Registered(false)
{
}

CanvasRenderer::~CanvasRenderer()
{
    ReleaseMeshSnapshot();
}

// Gives up only the renderer's own reference. An instruction that draws the same data took its own
// reference in SyncDirtyElements and keeps it until the next mesh sync or its release.
void CanvasRenderer::ReleaseMeshSnapshot()
{
    if (m_Mesh != nullptr)
        m_Mesh->Release();
    m_Mesh = nullptr;
    m_LocalBounds = CanvasBounds::Empty();
}

// Checks the stored pointer against the object its instance ID resolves to, without dereferencing
// the pointer. On a mismatch the counted shares are dropped too, since the totals they belonged to
// are gone with the canvas.
Canvas* CanvasRenderer::LiveCanvas()
{
    // A canvas that never joined its manager does not tell its renderers when it goes.
    if (m_Canvas != nullptr && Object::IDToPointer(m_CanvasID) != m_Canvas)
    {
        m_Canvas = nullptr;
        m_VerticesCounted = 0;
        m_IndicesCounted = 0;
    }
    return m_Canvas;
}

// Bits accumulate until SyncDirtyElements clears them, so several setters in a frame cost one
// sync. The canvas handed to the manager can be null for a renderer that has none yet.
void CanvasRenderer::MarkDirty(uint16_t bits)
{
    m_DirtyBits |= bits;
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddDirtyRenderer(LiveCanvas(), *this);
}

// The starting canvas does not end the walk even if it has instructions; the first ancestor with
// instructions does, after being flagged itself. With an empty parent and a filled grandparent,
// all three are flagged and nothing above them. A null canvas is a no-op.
void CanvasRenderer::MarkCanvasAndAncestorsForCollection(Canvas* canvas)
{
    for (Canvas* c = canvas; c != nullptr; c = c->GetParentCanvas())
    {
        c->GetRenderData().flags |= CanvasRenderData::kCollectAgain;
        if (c != canvas && !c->GetRenderData().instructions.empty())
            break;
    }
}

// Sets m_Registered only when both systems were switched on. After an early return it stays false,
// so the next AwakeFromLoad on an active object tries again.
void CanvasRenderer::RegisterTransform()
{
    if (m_GameObject == nullptr)
        return;
    Transform* t = m_GameObject->GetTransformPtr();
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (t == nullptr || dispatch == nullptr)
        return;
    // A transform that damaged data left outside any hierarchy has nothing to listen to.
    TransformAccess access = t->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    dispatch->SetSystemInterested(*access.hierarchy, access.index, gCanvasRendererTransformGlobalTRSChangeSystem, true);
    dispatch->SetSystemInterested(*access.hierarchy, access.index, gCanvasRendererSiblingHierarchyChangeSystem, true);
    m_Registered = true;
}

void CanvasRenderer::UnregisterTransform()
{
    m_Registered = false;
    // A game object being destroyed frees its transform before its other components; the hierarchy's
    // interest goes with it.
    if (m_GameObject == nullptr || m_GameObject->IsDestroying())
        return;
    Transform* t = m_GameObject->GetTransformPtr();
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (t == nullptr || dispatch == nullptr)
        return;
    TransformAccess access = t->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    dispatch->SetSystemInterested(*access.hierarchy, access.index, gCanvasRendererTransformGlobalTRSChangeSystem,
                                  false);
    dispatch->SetSystemInterested(*access.hierarchy, access.index, gCanvasRendererSiblingHierarchyChangeSystem, false);
}

void CanvasRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The m_Registered test keeps repeated awakes from subscribing twice. kSyncWhileInactive is
    // raised so the first transform sync also goes through if the object has been switched off by
    // then.
    if (m_GameObject != nullptr && m_GameObject->IsActive() && !m_Registered)
    {
        RegisterTransform();
        MarkDirty(kSyncWhileInactive | kInvalidatesBatches | kDirtyTransform);
    }
    // A renderer that already owns an instruction is left alone here; one without has to find its
    // canvas and ask for a collection, since only a collection can give it an instruction.
    if ((mode & 1) == 0 && m_MainHandle.list == nullptr && m_GameObject != nullptr)
    {
        SetCanvas(FindCanvasInParents(m_GameObject->GetTransformPtr()));
        MarkCanvasAndAncestorsForCollection(m_Canvas);
    }
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The serialized flag may have changed, and it reaches the instruction only in the kDirtyCull
    // step. SetCull is not involved, so the list is asked to collect again.
    if (m_MainHandle.list != nullptr)
        m_MainHandle.list->flags |= CanvasRenderData::kCollectAgain;
}

void CanvasRenderer::PrepareDestroy()
{
    // A renderer with an instruction has a live canvas: the canvas resets its handles before it goes.
    CanvasRenderData* list = m_MainHandle.list;
    // The list pointer is kept in a local because the totals are lowered further down, after the
    // handles have been given back.
    if (list != nullptr && m_Canvas != nullptr)
        m_Canvas->WaitForBatchJobs();
    if (list != nullptr)
        list->Release(m_MainHandle);
    if (m_PopHandle.list != nullptr)
        m_PopHandle.list->Release(m_PopHandle);
    // Clear goes through MarkDirty and so enters this renderer with the manager again. The removal
    // below has to come after it, or the manager would keep a pointer to a destroyed renderer.
    Clear();
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveDirtyRenderer(m_Canvas, *this);
    if (list != nullptr)
    {
        // The subtraction stops at zero, because the totals are unsigned and would otherwise wrap
        // to a huge count if they had been reset in the meantime.
        list->totalVertices = list->totalVertices > m_VerticesCounted ? list->totalVertices - m_VerticesCounted : 0;
        list->totalIndices = list->totalIndices > m_IndicesCounted ? list->totalIndices - m_IndicesCounted : 0;
    }
    m_VerticesCounted = 0;
    m_IndicesCounted = 0;
    if (m_Registered)
        UnregisterTransform();
    Super::PrepareDestroy();
}

void CanvasRenderer::Deactivate(int operation)
{
    if (m_Registered)
    {
        m_Registered = false;
        if (operation == 0)
        {
            // Pending sibling-order and transform changes apply before the renderer stops listening.
            UpdateCanvasFromHierarchy();
            OnTransformChanged(false);
        }
        UnregisterTransform();
    }
    // The component's deactivation notice: it leaves its canvas.
    SetCanvas(nullptr);
    Super::Deactivate(operation);
}

// Stores a counted reference to the mesh's shared data with its bounds, not the Mesh itself. A
// null or unreadable mesh leaves no data and empty bounds, and the dirty bits are raised even
// then, so the next sync takes the old mesh out of the instruction.
void CanvasRenderer::SetMesh(Mesh* mesh)
{
    ReleaseMeshSnapshot();
    if (mesh != nullptr)
    {
        if (mesh->IsReadable())
        {
            m_Mesh = mesh->AcquireSharedMeshData();
            const AABB& bounds = mesh->GetLocalAABB();
            m_LocalBounds = CanvasBounds{bounds.GetMin(), bounds.GetMax()};
            if (mesh->GetSubMeshCount() > kMaxInstructionSlots)
                WarningStringObject(Format("Mesh '%s' has more than the %d submeshes. Extra submeshes will be ignored.",
                                           mesh->GetName(), kMaxInstructionSlots)
                                        .c_str(),
                                    mesh->GetInstanceID());
        }
        else
            ErrorStringObject(Format("Mesh '%s' is not readable and can not be used. The CanvasRenderer requires "
                                     "read access to the mesh.",
                                     mesh->GetName())
                                  .c_str(),
                              mesh->GetInstanceID());
    }
    MarkDirty(kInvalidatesBatches | kDirtyMesh | kDirtyLocalBounds | kDirtyCanvasBounds);
}

void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Materials.resize_uninitialized(0);
    SetTexture(nullptr);
    SetAlphaTexture(nullptr);
    // The mask joins the canvas bounds, local bounds, materials, mesh and colour bits with
    // kInvalidatesBatches and kSyncWhileInactive. The last one lets the emptied state reach the
    // instruction although the game object is inactive.
    MarkDirty(0xc6d);
}

// Negative counts act as zero and an unchanged count raises nothing. New slots hold ID 0, meaning
// no material; the count matters beyond storage because it also limits how many submeshes are
// drawn.
void CanvasRenderer::ResizeSlots(dynamic_array<int32_t>& slots, int32_t count)
{
    count = count < 0 ? 0 : count;
    if (size_t(count) == slots.size())
        return;
    slots.resize_initialized(size_t(count), 0);
    MarkDirty(kInvalidatesBatches | kDirtyMaterials);
}

void CanvasRenderer::SetMaterialCount(int32_t count)
{
    ResizeSlots(m_Materials, count);
}

void CanvasRenderer::SetPopMaterialCount(int32_t count)
{
    ResizeSlots(m_PopMaterials, count);
}

void CanvasRenderer::SetMaterialIn(dynamic_array<int32_t>& slots, Material* material, int32_t index)
{
    if (index < 0 || size_t(index) >= slots.size())
    {
        ErrorStringObject("Failed setting material. Index is out of bounds.", GetInstanceID());
        return;
    }
    const int32_t id = material != nullptr ? material->GetInstanceID() : 0;
    // The change test compares the object the old ID resolves to with the new one, while the new
    // ID is stored in either case.
    Material* previous = PPtr<Material>::FromInstanceID(slots[size_t(index)]);
    slots[size_t(index)] = id;
    if (previous != material)
        MarkDirty(kInvalidatesBatches | kDirtyMaterials);
}

void CanvasRenderer::SetMaterial(Material* material, int32_t index)
{
    SetMaterialIn(m_Materials, material, index);
}

void CanvasRenderer::SetPopMaterial(Material* material, int32_t index)
{
    SetMaterialIn(m_PopMaterials, material, index);
}

Material* CanvasRenderer::GetMaterial(int32_t index) const
{
    if (index < 0 || size_t(index) >= m_Materials.size())
        return nullptr;
    return PPtr<Material>::FromInstanceID(m_Materials[size_t(index)]);
}

Material* CanvasRenderer::GetPopMaterial(int32_t index) const
{
    if (index < 0 || size_t(index) >= m_PopMaterials.size())
        return nullptr;
    return PPtr<Material>::FromInstanceID(m_PopMaterials[size_t(index)]);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    const int32_t id = texture != nullptr ? int32_t(texture->GetTextureID()) : 0;
    bool alphaOnly = false;
    if (texture != nullptr)
    {
        m_TexelSize[0] = texture->GetTexelSizeX();
        m_TexelSize[1] = texture->GetTexelSizeY();
        m_TextureSize[0] = float(texture->GetDataWidth());
        m_TextureSize[1] = float(texture->GetDataHeight());
        if (Texture2D* t2 = dynamic_cast<Texture2D*>(texture))
            alphaOnly = int32_t(t2->GetTextureFormat()) == 1;
    }
    else
    {
        m_TexelSize[0] = m_TexelSize[1] = 0;
        m_TextureSize[0] = m_TextureSize[1] = 0;
    }
    // The sizes travel with the material step, so they reach the instruction when a new texture ID
    // or alpha-only state raises the bit, or with any other material change.
    const bool changed = id != m_TextureID || alphaOnly != m_AlphaOnlyTexture;
    m_TextureID = id;
    m_AlphaOnlyTexture = alphaOnly;
    if (changed)
        MarkDirty(kInvalidatesBatches | kDirtyMaterials);
}

void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    const int32_t id = texture != nullptr ? int32_t(texture->GetTextureID()) : 0;
    if (id == m_AlphaTextureID)
        return;
    m_AlphaTextureID = id;
    MarkDirty(kInvalidatesBatches | kDirtyMaterials);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    if (color.r != m_Color.r || color.g != m_Color.g || color.b != m_Color.b || color.a != m_Color.a)
        m_Color = color;
    MarkDirty(kInvalidatesBatches | kDirtyColor);
}

void CanvasRenderer::SetCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    MarkDirty(kInvalidatesBatches | kDirtyCull);
}

void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    // The rectangle is compared only while clipping is on. Switching clipping on with the same
    // rectangle as before still has to raise the bits, since DisableRectClipping keeps the old
    // rectangle in place.
    if (m_RectClipping && rect == m_ClipRect)
        return;
    m_RectClipping = true;
    m_ClipRect = rect;
    MarkDirty(kInvalidatesBatches | kDirtyClipRect);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_RectClipping)
        return;
    m_RectClipping = false;
    MarkDirty(kInvalidatesBatches | kDirtyClipRect);
}

// Raises no dirty bits: a pop instruction is added or dropped by collection, not by a sync.
// AttachToCanvas then requests the sync that fills it and counts the doubled vertices.
void CanvasRenderer::SetHasPopInstruction(bool pop)
{
    if (pop == m_HasPopInstruction)
        return;
    m_HasPopInstruction = pop;
    if (Canvas* canvas = LiveCanvas())
        canvas->GetRenderData().flags |= CanvasRenderData::kCollectAgain;
}

// Polls first, so moves made since the last poll count; this updates all renderers, not just this
// one. The mask covers the canvas bounds, transform, local bounds and kSyncWhileInactive bits, so
// a new mesh also reports true. The answer falls back to false once a sync has cleared the bits.
bool CanvasRenderer::HasMoved()
{
    ProcessTransformChanges();
    return (m_DirtyBits & 0x407) != 0;
}

void CanvasRenderer::ProcessTransformChanges()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    if (gCanvasRendererSiblingHierarchyChangeSystem >= 0)
    {
        // A new sibling order changes the drawing order, which copying values into existing
        // instructions can't express. The list is flagged for collection instead, and renderers
        // without an instruction are skipped.
        dispatch->GetChangedTransforms(gCanvasRendererSiblingHierarchyChangeSystem, changed);
        for (const TransformAccess& access : changed)
            if (CanvasRenderer* renderer = RendererOf(access))
                if (renderer->m_MainHandle.list != nullptr)
                    renderer->m_MainHandle.list->flags |= CanvasRenderData::kCollectAgain;
    }
    // Both queries share the array; emptying it keeps transforms reported for sibling order from
    // being treated as moved.
    changed.resize_uninitialized(0);
    if (gCanvasRendererTransformGlobalTRSChangeSystem >= 0)
    {
        dispatch->GetChangedTransforms(gCanvasRendererTransformGlobalTRSChangeSystem, changed);
        for (const TransformAccess& access : changed)
            if (CanvasRenderer* renderer = RendererOf(access))
                renderer->OnTransformChanged(true);
    }
}

// On a pixel-perfect canvas that is not in world space the game object is first told that its
// dimensions changed. The message precedes MarkDirty, so whatever its handlers set on this
// renderer joins the same pending sync. Deactivate passes false to leave the message out.
void CanvasRenderer::OnTransformChanged(bool pixelPerfect)
{
    Canvas* canvas = LiveCanvas();
    if (canvas != nullptr && pixelPerfect && canvas->GetRenderMode() != kRenderModeWorldSpace &&
        canvas->GetPixelPerfect() && m_GameObject != nullptr)
    {
        MessageData data;
        m_GameObject->SendMessage(kRectTransformDimensionsChange, data);
    }
    MarkDirty(kInvalidatesBatches | kDirtyTransform | kDirtyCanvasBounds | kDirtyClipRect);
}

// Handles a new parent in up to two places. When an element moves from one canvas to another, its
// handle still points into the first list, so that list is flagged to drop the instruction and the
// new canvas and its ancestors are flagged to pick it up. With no canvas left, only the old list
// is flagged, or the bits are raised if there was no instruction.
void CanvasRenderer::UpdateCanvasFromHierarchy()
{
    if (m_GameObject == nullptr)
        return;
    SetCanvas(FindCanvasInParents(m_GameObject->GetTransformPtr()));
    if (m_Canvas == nullptr)
    {
        if (m_MainHandle.list != nullptr)
            m_MainHandle.list->flags |= CanvasRenderData::kCollectAgain;
        else
            MarkDirty(kInvalidatesBatches | kDirtyTransform | kDirtyCanvasBounds | kDirtyClipRect);
        return;
    }
    if (m_MainHandle.list != nullptr && m_MainHandle.list != &m_Canvas->GetRenderData())
        m_MainHandle.list->flags |= CanvasRenderData::kCollectAgain;
    MarkCanvasAndAncestorsForCollection(m_Canvas);
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    MarkDirty(kInvalidatesBatches | kDirtyAlpha);
}

// The walk starts at the parent of the current canvas and needs that canvas, so forgetting it
// comes last.
void CanvasRenderer::OnCanvasHierarchyChanged()
{
    if (Canvas* canvas = LiveCanvas())
        for (Canvas* c = canvas->GetParentCanvas(); c != nullptr; c = c->GetParentCanvas())
        {
            c->GetRenderData().flags |= CanvasRenderData::kCollectAgain;
            if (!c->GetRenderData().instructions.empty())
                break;
        }
    SetCanvas(nullptr);
}

// Withdraws the renderer from the old canvas's pending set before switching, while m_Canvas is
// still the key it was entered under. The dirty bits survive, but the renderer is not entered for
// the new canvas until the next MarkDirty. The counts return to zero because they describe a share
// of the old canvas's totals.
void CanvasRenderer::SetCanvas(Canvas* canvas)
{
    // The address alone could be a new canvas where a gone one was.
    if (canvas == m_Canvas && (canvas == nullptr || canvas->GetInstanceID() == m_CanvasID))
        return;
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveDirtyRenderer(m_Canvas, *this);
    m_VerticesCounted = 0;
    m_IndicesCounted = 0;
    m_Canvas = canvas;
    m_CanvasID = canvas != nullptr ? canvas->GetInstanceID() : kInstanceIDNone;
}

// Binds the main or the pop handle to an instruction. The mask is every dirty bit except
// kSyncWhileInactive, so the next sync fills the whole instruction, and with the counts at zero it
// adds the full share to the totals.
void CanvasRenderer::AttachToCanvas(Canvas* canvas, bool pop)
{
    if (canvas == nullptr)
        return;
    SetCanvas(canvas);
    canvas->GetRenderData().Register(pop ? m_PopHandle : m_MainHandle);
    m_VerticesCounted = 0;
    m_IndicesCounted = 0;
    MarkDirty(0xbff);
}

// Replaces this renderer's share in the canvas totals by taking off the old share and adding the
// new one. A mesh of 4 vertices and 6 indices counts 8 and 12 with a pop instruction; if 4
// vertices were counted before, a total of 100 becomes 104. A culled renderer or one without a
// mesh counts zero.
void CanvasRenderer::UpdateVertexCounts()
{
    if (LiveCanvas() == nullptr)
        return;
    uint32_t vertices = 0;
    uint32_t indices = 0;
    if (!m_Cull && m_Mesh != nullptr)
    {
        // Submeshes past the slot limit are not drawn, so they are not counted either.
        const size_t count = std::min<size_t>(m_Mesh->m_SubMeshes.size(), kMaxInstructionSlots);
        for (size_t i = 0; i < count; ++i)
        {
            vertices += m_Mesh->m_SubMeshes[i].vertexCount;
            indices += m_Mesh->m_SubMeshes[i].indexCount;
        }
    }
    if (m_HasPopInstruction)
    {
        vertices *= 2;
        indices *= 2;
    }
    CanvasRenderData& list = m_Canvas->GetRenderData();
    if (vertices != m_VerticesCounted)
    {
        list.totalVertices = list.totalVertices > m_VerticesCounted ? list.totalVertices - m_VerticesCounted : 0;
        list.totalVertices += vertices;
        m_VerticesCounted = vertices;
    }
    if (indices != m_IndicesCounted)
    {
        list.totalIndices = list.totalIndices > m_IndicesCounted ? list.totalIndices - m_IndicesCounted : 0;
        list.totalIndices += indices;
        m_IndicesCounted = indices;
    }
}

// The order of the steps matters: canvas bounds are computed from the matrix and local bounds
// already written to the instruction, so both have to come earlier. Returning early keeps the
// bits, so changes on an inactive object wait unless kSyncWhileInactive is among them.
void CanvasRenderer::SyncDirtyElements()
{
    if (m_MainHandle.list == nullptr || m_DirtyBits == 0)
        return;
    if (m_GameObject == nullptr || (!m_GameObject->IsActive() && (m_DirtyBits & kSyncWhileInactive) == 0))
        return;
    struct Target
    {
        RenderInstructionHandle* handle;
        const dynamic_array<int32_t>* materials;
    };
    Target targets[2] = {{&m_MainHandle, &m_Materials}, {&m_PopHandle, &m_PopMaterials}};
    const int targetCount = m_PopHandle.list != nullptr ? 2 : 1;
    const uint16_t bits = m_DirtyBits;
    const bool invalidates = (bits & kInvalidatesBatches) != 0;
    // Runs a step on the main instruction and, if there is one, on the pop instruction, each with
    // its own materials. A handle whose index lies outside its list is skipped instead of writing
    // past the end.
    const auto each = [&](auto&& step)
    {
        for (int t = 0; t < targetCount; ++t)
        {
            RenderInstructionHandle& h = *targets[t].handle;
            if (h.list == nullptr || h.instructionIndex < 0 || size_t(h.instructionIndex) >= h.list->instructions.size())
                continue;
            step(h, h.list->instructions[size_t(h.instructionIndex)], *targets[t].materials);
        }
    };
    const auto structural = [](RenderInstructionHandle& h, RenderInstruction& ri)
    {
        h.list->flags |= CanvasRenderData::kRebuildBatches;
        ri.changeLevel = kInstructionStructureChanged;
    };
    // Each drawn submesh needs a material: 3 submeshes with 2 materials give 2 draws, and no
    // materials give none. Both the mesh and the material step call this, since either side can
    // change the result.
    const auto drawCountOf = [this](const dynamic_array<int32_t>& materials) -> int32_t
    {
        if (m_Mesh == nullptr)
            return 0;
        return int32_t(std::min<size_t>(std::min<size_t>(m_Mesh->m_SubMeshes.size(), materials.size()),
                                        kMaxInstructionSlots));
    };

    if (bits & kDirtyIndex)
        each([&](RenderInstructionHandle& h, RenderInstruction& ri, const dynamic_array<int32_t>&)
             {
                 ri.index = h.instructionIndex;
                 structural(h, ri);
             });
    if (bits & kDirtyTransform)
    {
        const Matrix4x4f localToWorld = m_GameObject->GetTransformPtr()->GetLocalToWorldMatrix();
        each([&](RenderInstructionHandle& h, RenderInstruction& ri, const dynamic_array<int32_t>&)
             {
                 // Element space goes through world space into the space of the root, using the
                 // list's worldToRoot. That matrix has to be current before the sync runs.
                 MultiplyAffineMatrices(h.list->worldToRoot, localToWorld, ri.matrix);
                 if (invalidates)
                     structural(h, ri);
             });
    }
    if (bits & kDirtyCull)
    {
        UpdateVertexCounts();
        each([&](RenderInstructionHandle& h, RenderInstruction& ri, const dynamic_array<int32_t>&)
             {
                 ri.cull = m_Cull;
                 ri.cullTransparentMesh = m_CullTransparentMesh;
                 h.list->flags |= CanvasRenderData::kRebuildBatches;
             });
    }
    if (bits & kDirtyMesh)
    {
        UpdateVertexCounts();
        each([&](RenderInstructionHandle& h, RenderInstruction& ri, const dynamic_array<int32_t>& materials)
             {
                 // The instruction drops its old reference before the pointer is overwritten. If
                 // it is the same mesh data, the renderer's own reference keeps it alive until
                 // AddRef.
                 ri.ReleaseMesh();
                 ri.mesh = m_Mesh;
                 if (m_Mesh != nullptr)
                 {
                     m_Mesh->AddRef();
                     const size_t count = std::min<size_t>(m_Mesh->m_SubMeshes.size(), kMaxInstructionSlots);
                     for (size_t i = 0; i < count; ++i)
                         ri.subMeshes[i] = m_Mesh->m_SubMeshes[i];
                 }
                 ri.drawCount = drawCountOf(materials);
                 structural(h, ri);
             });
    }
    if (bits & kDirtyLocalBounds)
        each([&](RenderInstructionHandle& h, RenderInstruction& ri, const dynamic_array<int32_t>&)
             {
                 ri.localBounds = m_LocalBounds;
                 structural(h, ri);
             });
    if (bits & kDirtyCanvasBounds)
        each([&](RenderInstructionHandle& h, RenderInstruction& ri, const dynamic_array<int32_t>&)
             {
                 TransformBounds(ri.matrix, ri.localBounds, ri.canvasBounds);
                 const CanvasBounds& b = ri.canvasBounds;
                 // The signs let one four-way comparison test for overlap: two rectangles meet
                 // when each rectA value of one is at most the matching rectB value of the other.
                 // A box from (0,0) to (10,5) gives rectA 0, 0, -10, -5; one from (8,0) to (12,5)
                 // gives rectB 12, 5, -8, 0, and all four comparisons hold.
                 const float a[4] = {b.min.x, b.min.y, -b.max.x, -b.max.y};
                 const float c[4] = {b.max.x, b.max.y, -b.min.x, -b.min.y};
                 std::memcpy(ri.rectA, a, 16);
                 std::memcpy(ri.rectB, c, 16);
                 // Flat means that the whole box lies within 0.001 of the z = 0 plane after the
                 // transform, so a tilted or raised element does not qualify.
                 ri.flat = std::fabs(b.min.z) <= 0.001f && std::fabs(b.max.z) <= 0.001f;
                 if (invalidates)
                     structural(h, ri);
             });
    if (bits & kDirtyClipRect)
        each([&](RenderInstructionHandle& h, RenderInstruction& ri, const dynamic_array<int32_t>&)
             {
                 ri.rectClipping = m_RectClipping;
                 const float clip[4] = {m_ClipRect.x, m_ClipRect.y, m_ClipRect.width, m_ClipRect.height};
                 std::memcpy(ri.clipRect, clip, 16);
                 if (invalidates)
                     structural(h, ri);
             });
    if (bits & kDirtyColor)
        each([&](RenderInstructionHandle& h, RenderInstruction& ri, const dynamic_array<int32_t>&)
             {
                 ri.color = m_Color;
                 h.list->flags |= CanvasRenderData::kRebuildBatches;
                 ri.changeLevel = kInstructionColorChanged;
             });
    if (bits & kDirtyAlpha)
    {
        // The group alpha is looked up through the hierarchy once and shared by both instructions.
        // It is kept apart from the element's own colour, so either can change without the other.
        const float alpha = GetCanvasGroupAlpha(m_GameObject->GetTransformPtr(), nullptr, 1.0f);
        each([&](RenderInstructionHandle& h, RenderInstruction& ri, const dynamic_array<int32_t>&)
             {
                 ri.inheritedAlpha = alpha;
                 h.list->flags |= CanvasRenderData::kRebuildBatches;
                 ri.changeLevel = kInstructionColorChanged;
             });
    }
    if (bits & kDirtyMaterials)
        each([&](RenderInstructionHandle& h, RenderInstruction& ri, const dynamic_array<int32_t>& materials)
             {
                 const size_t count = std::min<size_t>(materials.size(), kMaxInstructionSlots);
                 // All slots are written, with 0 past the material count, so a shortened list
                 // leaves no old material behind.
                 for (size_t i = 0; i < size_t(kMaxInstructionSlots); ++i)
                     ri.materials[i] = i < count ? materials[i] : 0;
                 ri.drawCount = drawCountOf(materials);
                 ri.texture = m_TextureID;
                 ri.alphaTexture = m_AlphaTextureID;
                 ri.textureSize[0] = m_TexelSize[0];
                 ri.textureSize[1] = m_TexelSize[1];
                 ri.textureSize[2] = m_TextureSize[0];
                 ri.textureSize[3] = m_TextureSize[1];
                 ri.alphaOnlyTexture = m_AlphaOnlyTexture;
                 structural(h, ri);
             });
    m_DirtyBits = 0;
}

// The search begins at the given transform, so a canvas on the same game object wins over those
// above it. It does not ask whether the canvas is active, and a null transform gives null.
Canvas* FindCanvasInParents(Transform* transform)
{
    for (Transform* t = transform; t != nullptr; t = t->GetParent())
        if (GameObject* go = t->GetGameObjectPtr())
            if (Canvas* canvas = go->QueryComponent<Canvas>())
                return canvas;
    return nullptr;
}
} // namespace UI
