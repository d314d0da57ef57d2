/*
 * Draws a 2D sprite through the renderer scene, either with the sprite's own mesh (draw mode 0) or
 * with a mesh generated to fill a chosen size. The assigned sprite reference and the sprite the
 * renderer is currently bound to are separate, and RefreshSpriteBinding brings the second in line
 * with the first. A change of sprite, size or draw mode ends in RegenerateTiling, which prepares
 * the generated geometry, refreshes the bounds and notifies the game object. The filling of that
 * geometry may be left pending until PrepareRenderData schedules it, waits and uploads. A
 * file-wide list holds the renderers' generated render data, so that the loss of the graphics
 * device can reach their buffers.
 */
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <new>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(SpriteRenderer, 212, kTypeNoFlags, &SpriteRenderer::InitializeClass, nullptr,
                                      &SpriteRenderer::CleanupClass)

MessageIdentifier kSpriteTilingPropertyChange("OnSpriteTilingPropertyChange", MessageIdentifier::kNoOptions);

namespace
{
// A transform whose scale mirrors the sprite must not make the device flip the face winding.
constexpr uint32_t kOddNegativeScale = 4;

// Lists render data owned by the renderers, not by the list: deleting the list frees no entry.
// Null until TiledList first needs it and again after CleanupClass.
dynamic_array<SpriteRenderData*>* s_TiledRenderData = nullptr;
// Indexed by mask interaction mode, 0 to 2. The entries are null before the graphics device is
// initialised and after it is cleaned up.
const DeviceStencilState* s_MaskStencilStates[3] = {nullptr, nullptr, nullptr};

// Creates the list on first use, so a caller gets a valid reference even when no renderer has
// registered anything yet.
dynamic_array<SpriteRenderData*>& TiledList()
{
    if (s_TiledRenderData == nullptr)
        s_TiledRenderData = ZORVA_NEW(dynamic_array<SpriteRenderData*>, kMemSprites)(kMemSprites);
    return *s_TiledRenderData;
}

// Keeps each pointer in the list at most once. RemoveTiledRenderData takes out a single entry, so
// a duplicate would stay behind as a dangling pointer once the data is deleted.
void AddTiledRenderData(SpriteRenderData* data)
{
    dynamic_array<SpriteRenderData*>& list = TiledList();
    if (std::find(list.begin(), list.end(), data) != list.end())
    {
        WarningString("Attempt to insert 9Slice RenderData twice");
        return;
    }
    list.push_back(data);
}

// Does nothing when the list is gone or the entry is not in it. It has to run before the data is
// deleted, because OnGfxDeviceCleanup dereferences every entry.
void RemoveTiledRenderData(SpriteRenderData* data)
{
    if (s_TiledRenderData == nullptr)
        return;
    dynamic_array<SpriteRenderData*>& list = *s_TiledRenderData;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == data)
        {
            // Unordered: the last entry fills the hole.
            list[i] = list.back();
            list.pop_back();
            return;
        }
}

// True for a finite centre and a finite extent of zero or more on all three axes. The negated
// comparison also rejects a NaN extent, which a plain test for less than zero would let through.
bool IsValidBounds(const AABB& bounds)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!std::isfinite(bounds.m_Center[axis]) || !(bounds.m_Extent[axis] >= 0.0f) ||
            !std::isfinite(bounds.m_Extent[axis]))
            return false;
    return true;
}

// The index buffer is measured in bytes, so its size is divided by the size of one index: 12 bytes
// of 2-byte indices give 6.
uint32_t IndexCount(const SharedMeshData& data)
{
    return uint32_t(data.m_IndexBuffer.size() / data.GetIndexSize());
}

} // namespace

// The generated render data is allocated whatever the draw mode is, so switching to a tiled mode
// later needs no allocation here. The pointer stays set until MainThreadCleanup, and methods that
// can run after that test it for null.
SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(kRendererSprite, label, mode)
{
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    m_TiledRenderData = ZORVA_NEW(SpriteRenderData, kMemSprites)();
    AddTiledRenderData(m_TiledRenderData);
}

// Drops the references this renderer still holds on the shared property sheet and on the cached
// tiling mesh; other holders keep theirs.
SpriteRenderer::~SpriteRenderer()
{
    if (m_SecondaryTextures != nullptr)
        m_SecondaryTextures->Release();
    m_SecondaryTextures = nullptr;
    if (m_TilingCache.mesh != nullptr)
        m_TilingCache.mesh->Release();
    m_TilingCache.mesh = nullptr;
    // Clean-up normally took it already; a renderer destroyed without one must not leave it listed.
    if (m_TiledRenderData != nullptr)
    {
        RemoveTiledRenderData(m_TiledRenderData);
        ZORVA_DELETE(m_TiledRenderData, kMemSprites);
    }
}

// Hooks the class into the transform update, the graphics device callbacks, animation and render
// node drawing. A callback registered here needs its counterpart in CleanupClass, or it would be
// called after the class state is gone.
void SpriteRenderer::InitializeClass()
{
    ComponentRendererUpdate<SpriteRenderer>::Register(kRendererSprite, 0);
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.initializedEngineGraphics.Register(&SpriteRenderer::OnGfxDeviceInitialized);
    callbacks.cleanupEngineGraphics.Register(&SpriteRenderer::OnGfxDeviceCleanup);
    RegisterSpriteRendererAnimationBinding();
    RegisterSpriteRenderNodeCallbacks(true);
}

void SpriteRenderer::CleanupClass()
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.initializedEngineGraphics.Unregister(&SpriteRenderer::OnGfxDeviceInitialized);
    callbacks.cleanupEngineGraphics.Unregister(&SpriteRenderer::OnGfxDeviceCleanup);
    UnregisterSpriteRendererAnimationBinding();
    RegisterSpriteRenderNodeCallbacks(false);
    // Only the list itself is deleted. Setting the pointer to null lets a later
    // RemoveTiledRenderData return early instead of reading freed memory.
    if (s_TiledRenderData != nullptr)
        ZORVA_DELETE(s_TiledRenderData, kMemSprites);
    s_TiledRenderData = nullptr;
}

// The order of the calls is the order of the fields in the stream, so moving one changes the
// stored layout. Each Align follows a run of small flags and pads the stream before the next wider
// field.
template <class TransferFunction> void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
    transfer.Align();
    transfer.Transfer(m_DrawMode, "m_DrawMode");
    transfer.Transfer(m_Size, "m_Size", MetaInlineStyle);
    transfer.Transfer(m_AdaptiveModeThreshold, "m_AdaptiveModeThreshold");
    transfer.Transfer(m_SpriteTileMode, "m_SpriteTileMode");
    // Stored so that a loaded renderer keeps its own size: AwakeFromLoad takes the size from the
    // sprite only while this flag is false.
    transfer.Transfer(m_WasSpriteAssigned, "m_WasSpriteAssigned", TransferMetaFlags(MetaReferenceMember | MetaHideInEditor));
    transfer.Align();
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");
    transfer.Transfer(m_SpriteSortPoint, "m_SpriteSortPoint", MetaReferenceMember);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SpriteRenderer)

Sprite* SpriteRenderer::ResolveSprite()
{
    return m_Sprite.Dereference();
}

Sprite* SpriteRenderer::GetSprite() const
{
    return m_Sprite.Dereference();
}

// Takes the renderer out of its sprite's links and releases the generated data. The pointer is set
// to null so that the destructor does not delete it a second time and RegenerateTiling skips its
// work.
void SpriteRenderer::MainThreadCleanup()
{
    UnlinkFromSprite();
    Renderer::MainThreadCleanup();
    // A fill job in flight holds its own reference on the geometry it writes.
    m_TilingFence.Clear();
    if (m_TiledRenderData != nullptr)
    {
        RemoveTiledRenderData(m_TiledRenderData);
        ZORVA_DELETE(m_TiledRenderData, kMemSprites);
        m_TiledRenderData = nullptr;
    }
}

void SpriteRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A sprite of another file (a prefab of the resources whose sprite no scene uses) is loaded with its
    // renderer: nothing else loads it, and a renderer without its sprite draws nothing.
    if (!m_Sprite.IsNull() && m_Sprite.Dereference() == nullptr)
        LoadObjectByInstanceID(m_Sprite.GetInstanceID());
    Renderer::AwakeFromLoad(mode);
    UpdateMaterialProperties(false);
    // Has to come before the rest, since the size below and RegenerateTiling both read the bound
    // sprite, not the assigned reference.
    RefreshSpriteBinding(true);
    if ((mode & 7) != 0)
    {
        // Records the loaded mode as the baseline, so the next awake that takes the other branch
        // sees a difference only if the mode changed in between. The transform's scale is left as
        // loaded.
        m_PreviousDrawMode = m_DrawMode;
        if (!m_TilingFence.IsEmpty())
            CompleteFence(m_TilingFence);
    }
    else
    {
        Sprite* sprite = GetUserSprite();
        // The flag still holds its earlier value here, because RegenerateTiling sets it only at
        // the end. A first sprite gives its natural size, for example 200 by 100 pixels at 100
        // pixels per unit gives 2 by 1; later ones leave the size alone.
        if (!m_WasSpriteAssigned && sprite != nullptr)
            m_Size = Vector2f(sprite->GetRect().width / sprite->GetPixelsToUnits(),
                              sprite->GetRect().height / sprite->GetPixelsToUnits());
        const int32_t previous = m_PreviousDrawMode;
        m_PreviousDrawMode = m_DrawMode;
        if (!m_TilingFence.IsEmpty())
            CompleteFence(m_TilingFence);
        // The draw mode was written directly by the load and not through SetDrawMode, so the scale
        // correction that the setter makes is repeated here.
        if (m_DrawMode != previous)
            KeepWorldSize();
    }
    RegenerateTiling();
}

// Forces exactly one material slot, because AddAsRenderNode refuses to draw a renderer that has
// two or more.
void SpriteRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    if (GetMaterialCount() != 1)
        SetMaterialCount(1);
}

void SpriteRenderer::Reset()
{
    Renderer::Reset();
    SetMaterialCount(1);
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    SetMaterial(settings != nullptr ? settings->GetDefaultSpriteMaterial(false) : kInstanceIDNone, 0);
    // Goes through the setter, so leaving a tiled mode corrects the scale and regenerates while
    // the old size is still in place. The size written afterwards needs no regeneration, since
    // bounds in mode 0 do not read it.
    SetDrawMode(0);
    if (Sprite* sprite = GetSprite())
        m_Size = Vector2f(sprite->GetRect().width / sprite->GetPixelsToUnits(),
                          sprite->GetRect().height / sprite->GetPixelsToUnits());
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_FlipX = m_FlipY = false;
    m_MaskInteraction = 0;
    m_SpriteSortPoint = 0;
}

// ---- The sprite binding

void SpriteRenderer::ForgetSprite()
{
    // Clears only the bound sprite; the assigned reference stays. If that reference still resolves
    // later, RefreshSpriteBinding finds the two different and binds again.
    SetUserSprite(nullptr);
}

void SpriteRenderer::OnSpriteChanged()
{
    // The binding has to be refreshed before the tiling, which works from the bound sprite and
    // would otherwise generate geometry for the previous one.
    UpdateMaterialProperties(false);
    RefreshSpriteBinding(true);
    RegenerateTiling();
}

void SpriteRenderer::RefreshSpriteBinding(bool updateBounds)
{
    Sprite* sprite = m_Sprite.Dereference();
    // Nothing to do when the bound sprite is the assigned one and the link is in place, or when
    // both are null. This makes the call cheap enough for PrepareRenderData to repeat each time.
    if (sprite == GetUserSprite() && (sprite == nullptr || IsLinked()))
        return;
    // The old link is taken down before the bound sprite is replaced, and the new one is made only
    // after that, so a link never pairs this renderer with a sprite it has already left.
    UnlinkFromSprite();
    SetUserSprite(sprite);
    if (updateBounds)
    {
        m_TransformInfo.localAABB = ComputeLocalBounds(m_DrawMode);
        SetTransformDirty();
    }
    if (sprite != nullptr)
        LinkToSprite();
}

void SpriteRenderer::SetSprite(InstanceID id)
{
    if (id == m_Sprite.GetInstanceID())
        return;
    PPtr<Sprite> next;
    next.SetInstanceID(id);
    Sprite* incoming = next.Dereference();
    // Only a renderer without a resolved sprite takes the natural size of the new one. Swapping
    // one sprite for another keeps the current size, so a tiled area does not jump.
    if (m_Sprite.Dereference() == nullptr && incoming != nullptr)
        m_Size = Vector2f(incoming->GetRect().width / incoming->GetPixelsToUnits(),
                          incoming->GetRect().height / incoming->GetPixelsToUnits());
    m_Sprite = next;
    OnSpriteChanged();
}

void SpriteRenderer::SetSize(const Vector2f& size)
{
    m_Size = size;
    RegenerateTiling();
}

void SpriteRenderer::SetMaskInteraction(int32_t mode)
{
    if (mode == m_MaskInteraction)
        return;
    m_MaskInteraction = mode;
    // Only the mask property depends on this mode, so the texture properties are not rebuilt.
    UpdateMaterialProperties(true);
}

// Applies the mode even when the sprite has a tight mesh; the message only warns that the result
// may look wrong.
void SpriteRenderer::SetDrawMode(int32_t mode)
{
    if (mode == m_DrawMode)
        return;
    m_DrawMode = mode;
    Sprite* sprite = GetUserSprite();
    if (mode != 0 && sprite != nullptr &&
        (sprite->GetRenderData().settingsRaw & SpriteRenderData::kSettingMeshTypeTight) != 0)
        DebugStringToFile("Sprite Tiling might not appear correctly because the Sprite used is not generated with "
                          "Full Rect. To fix this, change the Mesh Type in the Sprite's import setting to Full Rect",
                          "Runtime/Graphics/Mesh/SpriteRenderer", 0, kLogModeScriptingWarning, GetInstanceID());
    // Must run before RegenerateTiling: it compares the stored bounds, still those of the old
    // mode, with the bounds of the new one, and RegenerateTiling overwrites the stored ones.
    KeepWorldSize();
    RegenerateTiling();
}

// ---- Bounds and size

AABB SpriteRenderer::ComputeLocalBounds(int32_t drawMode) const
{
    const Sprite* sprite = m_Sprite.Dereference();
    if (sprite == nullptr)
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (drawMode == 0)
    {
        Vector3f centre, extent;
        sprite->CalculateBounds(m_FlipX, m_FlipY, false, centre, extent);
        return AABB(centre, extent);
    }
    // The box runs from the pivot to both sides of the size, and a flip mirrors it about the
    // pivot. With pivot (0, 0), size (2, 1) and a flip in x, the corners lie at x = 0 and x = -2,
    // so min and max are needed to order them; the centre is then x = -1 with extent 1. The depth
    // extent is fixed at 0.1.
    const Vector2f& pivot = sprite->GetPivot();
    const float sx = m_FlipX ? -1.0f : 1.0f, sy = m_FlipY ? -1.0f : 1.0f;
    const Vector3f a(-sx * pivot.x * m_Size.x, -sy * pivot.y * m_Size.y, -0.1f);
    const Vector3f b(sx * (1.0f - pivot.x) * m_Size.x, sy * (1.0f - pivot.y) * m_Size.y, 0.1f);
    const Vector3f low(std::min(a.x, b.x), std::min(a.y, b.y), -0.1f);
    const Vector3f high(std::max(a.x, b.x), std::max(a.y, b.y), 0.1f);
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

void SpriteRenderer::GetSpriteTilingProperty(SpriteTilingProperty& out) const
{
    // Without a bound sprite only the draw mode is filled in, and the other fields keep their
    // defaults.
    out = SpriteTilingProperty();
    out.drawMode = m_DrawMode;
    const Sprite* sprite = GetUserSprite();
    if (sprite == nullptr)
        return;
    const float units = sprite->GetPixelsToUnits();
    const Vector4f& border = sprite->GetBorder();
    // Borders are stored in pixels and reported in local units: 16 pixels at 100 pixels per unit
    // become 0.16.
    out.border = Vector4f(border.x / units, border.y / units, border.z / units, border.w / units);
    out.pivot = sprite->GetPivot();
    out.oldSize = Vector2f(sprite->GetRect().width / units, sprite->GetRect().height / units);
    out.newSize = m_Size;
    out.adaptiveTiling = m_SpriteTileMode == 1;
    out.adaptiveTilingThreshold = m_AdaptiveModeThreshold;
}

void SpriteRenderer::SendTilingPropertyChange()
{
    SpriteTilingProperty property;
    GetSpriteTilingProperty(property);
    if (m_DrawMode != 0 && GetUserSprite() == nullptr)
        return;
    if (m_GameObject == nullptr)
        return;
    MessageData data;
    // The message is given the address of a local variable, so a receiver must not hold on to the
    // pointer after SendMessage returns.
    data.SetData(&property, nullptr);
    m_GameObject->SendMessage(kSpriteTilingPropertyChange, data);
}

// Rescales the transform so the sprite covers the same area after a mode change. With an x scale
// of 1, an old extent of 1 and a new extent of 2, the scale becomes 0.5. Extents are not negative,
// so a mirroring scale keeps its sign; z is not touched.
void SpriteRenderer::KeepWorldSize()
{
    if (m_Sprite.Dereference() == nullptr || !IsValidBounds(m_TransformInfo.localAABB) || m_GameObject == nullptr)
        return;
    Transform* transform = m_GameObject->GetTransformPtr();
    if (transform == nullptr)
        return;
    const AABB next = ComputeLocalBounds(m_DrawMode);
    const Vector3f& oldExtent = m_TransformInfo.localAABB.m_Extent;
    Vector3f scale = transform->GetLocalScale();
    // An axis without extent in the new mode keeps its scale instead of becoming infinite.
    for (int axis = 0; axis < 2; ++axis)
        if (next.m_Extent[axis] != 0.0f)
            scale[axis] = scale[axis] * oldExtent[axis] / next.m_Extent[axis];
    transform->SetLocalScale(scale);
}

void SpriteRenderer::ReplaceTiledRenderData()
{
    // Taken off the list before deletion and the new data added after, so the list never holds a
    // freed pointer.
    RemoveTiledRenderData(m_TiledRenderData);
    ZORVA_DELETE(m_TiledRenderData, kMemSprites);
    m_TiledRenderData = ZORVA_NEW(SpriteRenderData, kMemSprites)();
    AddTiledRenderData(m_TiledRenderData);
}

void SpriteRenderer::RegenerateTiling()
{
    Sprite* sprite = GetUserSprite();
    // Tiling needs a sprite whose texture resolves, or one whose settings allow preparation
    // without a texture. In the other case the code below the block runs.
    if (sprite != nullptr && m_TiledRenderData != nullptr &&
        (sprite->GetRenderData().texture.Dereference() != nullptr ||
         (sprite->GetRenderData().settingsRaw & SpriteRenderData::kSettingPrepareWithoutTexture) != 0))
    {
        m_WasSpriteAssigned = true;
        if (m_DrawMode != 0)
        {
            const SpriteRenderData& source = sprite->GetRenderData();
            m_TiledRenderData->texture = source.texture;
            m_TiledRenderData->alphaTexture = source.alphaTexture;
            // Still pending means that no job was ever run for this cached mesh, so the cache's
            // reference is dropped before PrepareTilingMesh sets up the next one.
            if (m_TilingPending && m_TilingCache.mesh != nullptr)
            {
                m_TilingCache.mesh->Release();
                m_TilingCache.mesh = nullptr;
            }
            SharedMeshData* geometry = m_TiledRenderData->GetWritableSharedData();
            // A true result means the geometry is not filled yet; PrepareRenderData schedules the
            // job on the next main-thread preparation. Several changes before a draw therefore
            // cost one fill.
            m_TilingPending = SpriteTiling::PrepareTilingMesh(geometry, m_Size, m_DrawMode, m_SpriteTileMode == 1,
                                                              *sprite, m_TilingCache, m_AdaptiveModeThreshold);
            m_TiledRenderData->MarkGeometryChanged();
        }
        m_TransformInfo.localAABB = ComputeLocalBounds(m_DrawMode);
        SetTransformDirty();
        SendTilingPropertyChange();
        return;
    }
    // No usable sprite: geometry generated for an earlier one is thrown away so that it cannot be
    // drawn. Data that has no vertices is kept, which avoids a new allocation on each call.
    m_WasSpriteAssigned = false;
    if (m_TiledRenderData != nullptr && m_TiledRenderData->GetSharedData() != nullptr &&
        m_TiledRenderData->GetSharedData()->GetVertexCount() != 0)
        ReplaceTiledRenderData();
}

// ---- Material properties

void SpriteRenderer::SetCustomProperties(ShaderPropertySheet* sheet)
{
    // The base call replaces the whole sheet, so the sprite's texture and mask properties have to
    // be written into it again.
    Renderer::SetCustomProperties(sheet);
    UpdateMaterialProperties(false);
}

void SpriteRenderer::UpdateMaterialProperties(bool maskOnly)
{
    static const int32_t kMainTex = GetPropertyID("_MainTex");
    static const int32_t kMainTexTexelSize = GetPropertyID("_MainTex_TexelSize");
    static const int32_t kMaskInteractionEnabled = GetPropertyID("_MaskInteractionEnabled");
    Sprite* sprite = m_Sprite.Dereference();
    if (sprite == nullptr)
        return;
    ShaderPropertySheet* sheet = GetWritableCustomProperties();
    if (!maskOnly)
    {
        const SpriteRenderData& data = sprite->GetRenderData();
        TextureID id = TextureID();
        float texel[4] = {0, 0, 0, 0};
        // Loaded on first use: a sprite of another file (or bound to an atlas late) names a texture that nothing
        // loaded yet.
        if (const Texture2D* texture = data.GetTexture())
        {
            id = texture->GetTextureID();
            texel[0] = texture->GetTexelSizeX();
            texel[1] = texture->GetTexelSizeY();
            texel[2] = float(texture->GetDataWidth());
            texel[3] = float(texture->GetDataHeight());
        }
        sheet->ReserveProperties(3);
        sheet->SetTextureWithID(kMainTex, id, kTexDim2D, 0);
        sheet->SetVector(kMainTexTexelSize, texel);
        // Secondary textures go into a sheet of their own, whose hash AddAsRenderNode uses to
        // batch. It is cleared first, so names from the previous sprite do not linger, and it is
        // emptied when the new sprite has none.
        if (!data.secondaryTextures.empty())
        {
            ShaderPropertySheet* secondary = GetWritablePropertySheet(m_SecondaryTextures, kMemSprites);
            secondary->Clear(true);
            secondary->ReserveProperties(data.secondaryTextures.size());
            for (const SecondarySpriteTexture& entry : data.secondaryTextures)
                if (const Texture2D* texture = entry.texture.Dereference())
                    secondary->SetTextureWithID(GetPropertyID(entry.name.c_str()), texture->GetTextureID(), kTexDim2D,
                                                0);
            secondary->ComputeHash();
        }
        else if (m_SecondaryTextures != nullptr && m_SecondaryTextures->GetPropertyCount() != 0)
            m_SecondaryTextures->Clear(true);
    }
    sheet->SetFloat(kMaskInteractionEnabled, m_MaskInteraction != 0 ? 1.0f : 0.0f);
    // The hash has to follow the last write, or it would describe the sheet's earlier contents.
    sheet->ComputeHash();
}

// ---- Geometry for drawing

bool SpriteRenderer::PrepareRenderData(bool jobSafe)
{
    if (jobSafe)
    {
        // Read only: the binding, the sprite's data and the tiled geometry must all be current already.
        const Sprite* sprite = GetUserSprite();
        if (sprite == nullptr || !IsLinked() || sprite->GetInstanceID() != m_Sprite.GetInstanceID() ||
            !sprite->IsRenderDataReady())
            return false;
        // In a tiled mode, any outstanding work makes the answer false: a fill not yet run, a
        // fence still held, missing buffers, or UVs or vertices out of date. The caller then needs
        // the call with jobSafe false, which may wait and upload.
        return m_DrawMode == 0 || (!m_TilingPending && m_TilingFence.IsEmpty() &&
                                   m_TiledRenderData->GetGPUBuffers() != nullptr &&
                                   !m_TiledRenderData->NeedsUVRefresh() && !m_TiledRenderData->NeedsUpload());
    }
    RefreshSpriteBinding(true);
    Sprite* sprite = GetUserSprite();
    if (sprite == nullptr || !sprite->PrepareRenderData(true))
        return false;
    if (m_DrawMode == 0)
        return true;
    if (m_TilingPending)
    {
        // The job is scheduled only if none is in flight, then waited for at once. Clearing the
        // pending flag keeps later calls from filling the same geometry again until
        // RegenerateTiling asks for it.
        if (m_TilingFence.IsEmpty())
            SpriteTiling::ScheduleTilingJob(m_TilingFence, m_DrawMode, m_TilingCache);
        CompleteFence(m_TilingFence);
        m_TilingPending = false;
    }
    else if (!m_TilingFence.IsEmpty())
        CompleteFence(m_TilingFence);
    // Checked after the fence is complete, because the job writes the geometry that is uploaded
    // here.
    if (m_TiledRenderData->NeedsUpload())
        m_TiledRenderData->UploadGPUBuffers();
    return true;
}

SpriteRenderData* SpriteRenderer::GetRenderDataToDraw()
{
    Sprite* sprite = GetUserSprite();
    if (sprite == nullptr)
        return nullptr;
    if (m_DrawMode == 0)
        return &sprite->GetRenderData();
    // The geometry below must not be read while a job may still be writing it.
    if (!m_TilingFence.IsEmpty())
        CompleteFence(m_TilingFence);
    const SharedMeshData* geometry = m_TiledRenderData->GetSharedData();
    // Generated geometry is used only if it has exactly one submesh and at least one index.
    // Otherwise the sprite's own mesh is drawn, so an empty tiling does not make the sprite
    // vanish.
    if (geometry != nullptr && geometry->m_SubMeshes.size() == 1 && IndexCount(*geometry) != 0)
        return m_TiledRenderData;
    return &sprite->GetRenderData();
}

bool SpriteRenderer::CheckSingleMaterial(bool warn) const
{
    if (GetMaterialCount() < 2)
        return true;
    if (warn)
        WarningStringMsg("%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset "
                         "the SpriteRenderer's material list.",
                         m_GameObject != nullptr ? m_GameObject->GetName() : "");
    return false;
}

uint32_t SpriteRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    // The full preparation is asked for here, which may bind the sprite, wait for a job and upload
    // buffers.
    if (!CheckSingleMaterial(true) || !PrepareRenderData(false))
        return kRenderNodeNone;
    RenderNode& node = queue.GetNode(info.nodeIndex);
    if (!FillSpriteRenderNode(*this, node, *info.allocator, info.lodFade, info.lighting, false, false))
        return kRenderNodeNone;
    // Asked alone, the node keeps the renderer's bounds, draws the geometry's own vertices and batches without
    // instancing.
    static_cast<SpriteNodeData*>(node.perTypeData)->deformedVertices = nullptr;
    node.batchFlags = kRenderNodeBatchable;
    const ShaderPropertySheet* sheet = GetSecondaryTextures();
    // Gives nodes with different secondary textures different batch parameters; 0 stands for none.
    node.batchParameter = sheet != nullptr && sheet->GetPropertyCount() != 0 ? sheet->GetHash() : 0;
    return info.nodeIndex;
}

// ---- Transform update

void SpriteRenderer::UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t,
                                         uint64_t)
{
    TransformInfo& info = m_TransformInfo;
    StoreRendererMatrices(info, m_LastUpdateFrame, world, transformType & ~kOddNegativeScale, frame);
    // World bounds derive from the local ones, which is why the code that recomputes localAABB
    // also calls SetTransformDirty.
    info.worldAABB = TransformAABB(info.localAABB, world);
}

// ---- Class state

const dynamic_array<SpriteRenderData*>& SpriteRenderer::GetTiledRenderDataList()
{
    return TiledList();
}

const DeviceStencilState* SpriteRenderer::GetMaskInteractionStencilState(int32_t mode)
{
    // Null for a mode outside 0 to 2, and for a valid mode while no graphics device is set up.
    return mode >= 0 && mode < 3 ? s_MaskStencilStates[mode] : nullptr;
}

void SpriteRenderer::OnGfxDeviceInitialized()
{
    // A player without graphics (batch mode) initialises its graphics with no device.
    if (GetUncheckedGfxDevice() == nullptr)
        return;
    for (int32_t mode = 0; mode < 3; ++mode)
        s_MaskStencilStates[mode] = CreateSpriteMaskInteractionStencilState(mode);
}

void SpriteRenderer::OnGfxDeviceCleanup()
{
    // Reaches generated geometry through the list, whichever renderer owns it. The buffers belong
    // to the device that goes, so they are invalidated, and the geometry is marked changed for the
    // next upload.
    if (s_TiledRenderData != nullptr)
        for (SpriteRenderData* data : *s_TiledRenderData)
        {
            data->InvalidateGPUBuffers();
            data->MarkGeometryChanged();
        }
    for (const DeviceStencilState*& state : s_MaskStencilStates)
        state = nullptr;
    // Deformed vertices belong to buffers of the device that goes.
    dynamic_array<Object*> renderers(kMemTempAlloc);
    FindObjectsOfType(TypeOf<SpriteRenderer>(), renderers, false);
    for (Object* renderer : renderers)
        static_cast<SpriteRenderer*>(renderer)->SetDeformedVertices(nullptr);
}
