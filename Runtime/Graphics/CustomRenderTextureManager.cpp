/*
 * Schedules and draws the registered custom render textures once a frame, driven by a player loop
 * callback. Update resolves the dependencies of newly added textures, ticks all of them, then
 * draws initialisations before updates, with one-shot work ahead of realtime work. The lists hold
 * plain pointers and own no texture, so a texture has to go through Remove before it is destroyed.
 * Drawing always sets a target first and then draws into whatever is active. A single global
 * instance exists between the create and destroy functions, and the callbacks do nothing outside
 * that time.
 */
#include "Runtime/Graphics/CustomRenderTextureManager.h"

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResourceCallbacks.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
namespace custom_texture_manager
{
constexpr uint32_t kCopyMaterialHideFlags = 61;
CustomRenderTextureManager* s_Manager = nullptr;
ProfilerMarker s_UpdateMarker(kProfilerCategoryRender, "CustomRenderTextures.Update");

bool Contains(const dynamic_array<CustomRenderTexture*>& list, const CustomRenderTexture* texture)
{
    return std::find(list.begin(), list.end(), texture) != list.end();
}

// Takes out all occurrences, since m_UpdateOnce may hold a texture several times.
void RemoveAll(dynamic_array<CustomRenderTexture*>& list, const CustomRenderTexture* texture)
{
    list.erase(std::remove(list.begin(), list.end(), texture), list.end());
}

void AppendIfAbsent(dynamic_array<CustomRenderTexture*>& list, CustomRenderTexture* texture)
{
    if (!Contains(list, texture))
        list.push_back(texture);
}

// Looks through all subshaders, not just the one that would be used. A material without a shader
// or implementation counts as having no grab pass.
bool UsesGrabPass(Material& material)
{
    Shader* shader = material.GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr)
        return false;
    for (int32_t s = 0; s < impl->GetSubShaderCount(); ++s)
    {
        const SubShader& subShader = impl->GetSubShader(s);
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
            if (subShader.GetPass(p)->GetKind() == kShaderPassGrab)
                return true;
    }
    return false;
}

// Targets an update or initialisation draws into: faces, slices or the one 2D image.
int32_t TargetCount(const CustomRenderTexture& texture)
{
    switch (texture.GetDimension())
    {
    case kTexDimCube:
        return 6;
    case kTexDim3D:
        return texture.GetVolumeDepth();
    default:
        return 1;
    }
}

void ActivateTarget(RenderTexture& target, int32_t dimension, int32_t index)
{
    // The one index serves as a cube face or as a volume slice, depending on the dimension; the
    // other argument gets its neutral value.
    RenderTexture::SetActive(&target, 0, dimension == kTexDimCube ? index : -1, dimension == kTexDim3D ? index : 0);
}

// The slices the zones of a volume cover, clamped to the volume; all of them without zones.
void ZoneSliceRange(const CustomRenderTexture& texture, int32_t& first, int32_t& end)
{
    const int32_t depth = texture.GetVolumeDepth();
    const dynamic_array<UpdateZoneInfo>& zones = texture.GetUpdateZones();
    if (zones.empty())
    {
        first = 0;
        end = depth;
        return;
    }
    // Pixel-space zones already count in slices, while normalised ones are scaled by the depth.
    const float scale =
        texture.GetCurrentUpdateZoneSpace() == CustomRenderTexture::kZoneSpacePixel ? 1.0f : float(depth);
    // Starting from the infinities lets the first zone set both bounds.
    float low = INFINITY, high = -INFINITY;
    for (const UpdateZoneInfo& zone : zones)
    {
        const float start = zone.updateZoneCenter.z - zone.updateZoneSize.z / 2.0f;
        // All zones share one range, including any gap between them. In a volume 32 deep, a
        // normalised zone with centre z 0.5 and size z 0.25 runs from 12 to 20, so slices 12 to 19
        // are drawn.
        low = std::min(low, std::trunc(start * scale));
        high = std::max(high, std::trunc((start + zone.updateZoneSize.z) * scale));
    }
    // A zone reaching past the volume must not name slices outside it.
    first = int32_t(std::clamp(low, 0.0f, float(depth)));
    end = int32_t(std::clamp(high, 0.0f, float(depth)));
}

// x flags pixel-space zones and z flags a volume; for a volume y is the slice as a fraction of the
// depth, so slice 8 of 32 gives 0.25.
Vector4f Parameters(const CustomRenderTexture& texture, int32_t target)
{
    return Vector4f(texture.GetCurrentUpdateZoneSpace() == CustomRenderTexture::kZoneSpacePixel ? 1.0f : 0.0f,
                    float(target) / float(texture.GetVolumeDepth()), texture.GetDimension() == kTexDim3D ? 1.0f : 0.0f,
                    0.0f);
}

// The texture's size in x, y and z, with the face or slice being drawn in w.
Vector4f Info(const CustomRenderTexture& texture, int32_t target)
{
    return Vector4f(float(texture.GetWidth()), float(texture.GetHeight()), float(texture.GetVolumeDepth()),
                    float(target));
}
} // namespace custom_texture_manager
} // namespace

using namespace custom_texture_manager;

// The names are a contract with the shaders: one that declares a different name does not receive
// the value. They are looked up once here instead of at each draw.
CustomRenderTextureManager::CustomRenderTextureManager()
    : m_CentersID(GetPropertyID("CustomRenderTextureCenters")),
      m_SizesAndRotationsID(GetPropertyID("CustomRenderTextureSizesAndRotations")),
      m_PrimitiveIDsID(GetPropertyID("CustomRenderTexturePrimitiveIDs")),
      m_ParametersID(GetPropertyID("CustomRenderTextureParameters")),
      m_InfoID(GetPropertyID("_CustomRenderTextureInfo")), m_SelfTexture2DID(GetPropertyID("_SelfTexture2D")),
      m_SelfTexture3DID(GetPropertyID("_SelfTexture3D")), m_SelfTextureCubeID(GetPropertyID("_SelfTextureCube"))
{
}

CustomRenderTextureManager::~CustomRenderTextureManager()
{
    DestroyResources();
}

bool CustomRenderTextureManager::IsRegistered(const CustomRenderTexture& texture) const
{
    return Contains(m_Textures, &texture);
}

// Sets the arrays at their full length before any draw, whereas DrawUpdate sets only as many
// entries as a group holds.
void CustomRenderTextureManager::ResetZoneArrays(Material& material) const
{
    const Vector4f zeros[CustomRenderTexture::kMaxZonesPerGroup] = {};
    const float ids[CustomRenderTexture::kMaxZonesPerGroup] = {};
    material.SetVectorArray(m_CentersID, zeros, CustomRenderTexture::kMaxZonesPerGroup);
    material.SetVectorArray(m_SizesAndRotationsID, zeros, CustomRenderTexture::kMaxZonesPerGroup);
    material.SetFloatArray(m_PrimitiveIDsID, ids, CustomRenderTexture::kMaxZonesPerGroup);
}

// Registers a texture once; a repeated call changes nothing. A texture refused here is in none of
// the lists that Update walks, so it is neither ticked nor drawn. One without a material is
// accepted, as it can still be initialised.
void CustomRenderTextureManager::Add(CustomRenderTexture& texture)
{
    if (IsRegistered(texture))
        return;
    if (Material* material = texture.GetMaterial())
    {
        Shader* shader = material->GetShader();
        // A material whose shader has no implementation keeps the texture out, without a message.
        if (shader == nullptr || shader->GetShaderImpl() == nullptr)
            return;
        if (UsesGrabPass(*material))
        {
            ErrorStringMsg("Material %s used in Custom Render Texture %s uses Grab Pass which is not allowed with "
                           "Custom Render Texture. Texture will not be rendered.",
                           material->GetName(), texture.GetName());
            return;
        }
        material->BuildProperties();
        ResetZoneArrays(*material);
    }
    if (Material* init = texture.GetInitializationMaterial(); init != nullptr && UsesGrabPass(*init))
    {
        ErrorStringMsg("Initialization Material %s used in Custom Render Texture %s uses Grab Pass which is not "
                       "allowed with Custom Render Texture. Texture will not be rendered.",
                       init->GetName(), texture.GetName());
        return;
    }
    // Dependencies are resolved at the next Update, not here, because a texture this one reads may
    // be loaded after it and could not be found yet.
    m_Added[m_AddedIndex].push_back(&texture);
    m_Textures.push_back(&texture);
    // Has to follow the insertion into m_Textures, because OnModesChanged ignores unregistered
    // textures.
    OnModesChanged(texture);
}

void CustomRenderTextureManager::OnModesChanged(CustomRenderTexture& texture)
{
    if (!IsRegistered(texture))
        return;
    // A realtime texture is drawn from the always list, so a waiting one-shot entry would draw it
    // a second time in the same frame.
    if (texture.GetUpdateMode() == CustomRenderTexture::kModeRealtime)
        RemoveAll(m_UpdateOnce, &texture);
    if (texture.GetInitializationMode() == CustomRenderTexture::kModeRealtime)
        RemoveAll(m_InitializeOnce, &texture);
    // Membership of the always lists is built anew from the current modes. The on-load mode queues
    // the texture once unless it is already waiting, and the on-demand mode queues nothing.
    RemoveAll(m_UpdateAlways, &texture);
    RemoveAll(m_InitializeAlways, &texture);
    if (texture.GetInitializationMode() == CustomRenderTexture::kModeRealtime)
        AppendIfAbsent(m_InitializeAlways, &texture);
    else if (texture.GetInitializationMode() == CustomRenderTexture::kModeOnLoad)
        AppendIfAbsent(m_InitializeOnce, &texture);
    if (texture.GetUpdateMode() == CustomRenderTexture::kModeRealtime)
    {
        AppendIfAbsent(m_UpdateAlways, &texture);
        // A new member may be in the wrong place, so the next Update sorts the list again.
        m_UpdateAlwaysChanged = true;
    }
    else if (texture.GetUpdateMode() == CustomRenderTexture::kModeOnLoad)
        AppendIfAbsent(m_UpdateOnce, &texture);
}

void CustomRenderTextureManager::Remove(CustomRenderTexture& texture)
{
    // Covers the work lists and both pending lists; one left out would keep a pointer to a
    // destroyed texture.
    for (TextureList* list :
         {&m_InitializeOnce, &m_InitializeAlways, &m_UpdateAlways, &m_UpdateOnce, &m_Added[0], &m_Added[1]})
        RemoveAll(*list, &texture);
    // Cuts the links in both directions, so that readers of this texture rescan their materials.
    texture.ClearDependencies();
    texture.ClearDependents();
    RemoveAll(m_Textures, &texture);
}

// Each count is a separate entry, so a request for 3 draws the texture three times in the next
// Update, and a count of 0 or less adds nothing. Realtime textures ignore requests, as they are
// drawn from their own list.
void CustomRenderTextureManager::RequestUpdate(CustomRenderTexture& texture, int32_t count)
{
    if (texture.GetUpdateMode() == CustomRenderTexture::kModeRealtime)
        return;
    for (int32_t i = 0; i < count; ++i)
        m_UpdateOnce.push_back(&texture);
}

void CustomRenderTextureManager::RequestInitialize(CustomRenderTexture& texture)
{
    // Unlike updates, initialisations are not counted: several requests before the next Update
    // give one.
    if (texture.GetInitializationMode() != CustomRenderTexture::kModeRealtime)
        AppendIfAbsent(m_InitializeOnce, &texture);
}

void CustomRenderTextureManager::CreateResources()
{
    // Also runs on a device reload, so the earlier copy material is destroyed before a new one
    // replaces the pointer.
    DestroyResources();
    ScriptMapper* mapper = GetScriptMapperPtr();
    // Without the mapper or the shader the copy material stays null, and DrawInitialization falls
    // back to clearing with the colour.
    if (Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr)
        m_CopyMaterial = Material::CreateMaterial(shader, kCopyMaterialHideFlags);
    GfxDepthState depth = {};
    depth.depthWrite = 0;
    depth.depthFunc = 8;
    m_ZoneDepthState = GetGfxDevice().CreateDepthState(depth);
    // Set even when the copy material could not be made, so Update does not try again each frame.
    m_MaterialsReady = true;
}

void CustomRenderTextureManager::DestroyResources()
{
    if (m_CopyMaterial != nullptr)
        DestroyObjectHighLevel(m_CopyMaterial);
    m_CopyMaterial = nullptr;
    // Depth state objects are the device's: it keeps and frees them.
    m_ZoneDepthState = nullptr;
    m_MaterialsReady = false;
}

// Refreshes the links of newly added textures. With additions in list 0 and the index at 0, the
// first turn finds list 1 empty and flips the index to 1, and the second turn flushes list 0. An
// addition made during that second turn goes to list 1 and is flushed by the next call.
void CustomRenderTextureManager::FlushAddedLists()
{
    // Textures added while one list is flushed land in the other and wait for a later turn.
    for (int32_t turn = 0; turn < 2; ++turn)
    {
        TextureList& flushing = m_Added[1 - m_AddedIndex];
        for (CustomRenderTexture* texture : flushing)
            texture->RefreshDependencies();
        flushing.clear();
        // The flip comes after the loop, so that additions during it go to the list not being
        // walked.
        m_AddedIndex = 1 - m_AddedIndex;
        if (m_Added[1 - m_AddedIndex].empty())
            break;
    }
}

// A texture without dependencies goes before one with some. Otherwise a goes first if b reads it
// directly or if a does not read b. For two unrelated textures the answer is therefore true both
// ways, which the sort takes as "leave them".
bool CustomRenderTextureManager::UpdatesFirst(const CustomRenderTexture& a, const CustomRenderTexture& b)
{
    const bool aHas = !a.GetDependencies().empty(), bHas = !b.GetDependencies().empty();
    if (!aHas && bHas)
        return true;
    if (aHas && !bHas)
        return false;
    return b.GetDependencies().count(a.GetInstanceID()) != 0 || a.GetDependencies().count(b.GetInstanceID()) == 0;
}

// An insertion sort that compares neighbours. If A reads B and B reads nothing, the list A, B
// becomes B, A, so A sees B's new content in the same frame. Unrelated neighbours keep their
// order.
void CustomRenderTextureManager::SortByDependencies(TextureList& textures)
{
    // The order is not a strict weak one, so a library sort could misbehave: a texture moves before its
    // neighbour only when it comes first and the neighbour does not.
    for (size_t i = 1; i < textures.size(); ++i)
        for (size_t j = i;
             j > 0 && UpdatesFirst(*textures[j], *textures[j - 1]) && !UpdatesFirst(*textures[j - 1], *textures[j]);
             --j)
            std::swap(textures[j], textures[j - 1]);
}

void CustomRenderTextureManager::Update(bool force)
{
    ProfilerMarkerScope marker(s_UpdateMarker);
    const TimeManager* time = GetTimeManagerPtr();
    const int32_t frame = time != nullptr ? time->GetFrameCount() : 0;
    // A second call within one frame does nothing unless forced, so realtime textures do not
    // advance twice.
    if (!force && frame == m_LastUpdatedFrame)
        return;
    m_LastUpdatedFrame = frame;
    // A player without custom render textures makes no resources for them.
    if (m_Textures.empty())
        return;
    if (!m_MaterialsReady)
        CreateResources();
    // Comes before the sorts below, which compare the links refreshed here.
    FlushAddedLists();

    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Ticks may request updates and so grow the lists: walk a copy.
    const TextureList textures(m_Textures);
    // Must precede the drawing: a tick creates the surfaces, the second buffer and the zone arrays
    // that the draws read.
    for (CustomRenderTexture* texture : textures)
        texture->Tick(deltaTime);

    // Initialisation comes before updates, so that a texture's first update starts from its
    // initial content.
    InitializeTextures(m_InitializeOnce);
    InitializeTextures(m_InitializeAlways);
    // The one-shot list is refilled between frames and so is sorted each time; the realtime list
    // is sorted only after its membership changed.
    SortByDependencies(m_UpdateOnce);
    UpdateTextures(m_UpdateOnce);
    if (m_UpdateAlwaysChanged)
        SortByDependencies(m_UpdateAlways);
    UpdateTextures(m_UpdateAlways);
    // The one-shot lists are emptied only now, since they were the input of the draws above.
    m_UpdateOnce.clear();
    m_InitializeOnce.clear();
    m_UpdateAlwaysChanged = false;
}

void CustomRenderTextureManager::InitializeTextures(const TextureList& textures)
{
    RenderTexture* previous = RenderTexture::GetActive(0);
    bool drawn = false;
    // Walks a copy of the list, so additions made during the draws do not disturb the loop.
    for (CustomRenderTexture* texture : TextureList(textures))
        drawn |= InitializeTexture(*texture);
    // The active target is put back only if something was drawn, as otherwise it was not changed.
    if (drawn)
        RenderTexture::SetActive(previous);
}

bool CustomRenderTextureManager::InitializeTexture(CustomRenderTexture& texture)
{
    const int32_t targets = TargetCount(texture);
    bool drawn = false;
    for (int32_t i = 0; i < targets; ++i)
    {
        // With double buffering both buffers get the initial content. An update begins by copying
        // the second buffer into the texture, so initialising the texture alone would be undone by
        // that copy.
        RenderTexture* buffers[2] = {texture.GetRenderTarget(),
                                     texture.GetDoubleBuffered() ? static_cast<RenderTexture*>(&texture) : nullptr};
        for (RenderTexture* buffer : buffers)
        {
            if (buffer == nullptr)
                continue;
            ActivateTarget(*buffer, texture.GetDimension(), i);
            DrawInitialization(texture, i);
            drawn = true;
        }
    }
    return drawn;
}

// Fills the active target in one of three ways: by the initialisation material, by copying the
// initialisation texture with the colour, or by clearing to the colour. The caller has to activate
// the target first.
void CustomRenderTextureManager::DrawInitialization(CustomRenderTexture& texture, int32_t target)
{
    ShaderPassContext& context = GetGlobalPassContext();
    const Vector2f scale(1.0f, 1.0f), offset(0.0f, 0.0f);
    if (texture.GetInitializationSource() == CustomRenderTexture::kInitSourceMaterial)
    {
        Material* init = texture.GetInitializationMaterial();
        // With the material as source but none assigned, the target keeps its content.
        if (init == nullptr)
            return;
        init->SetVector(m_ParametersID, Parameters(texture, target));
        init->SetVector(m_InfoID, Info(texture, target));
        ImageFilters::Blit(context, nullptr, RenderTexture::GetActive(0), 0, init, 0, 0, -1, scale, offset);
        return;
    }
    Texture* source = texture.GetInitializationTexture();
    // Without a source texture the colour alone fills the target, which needs no material.
    if (source == nullptr || m_CopyMaterial == nullptr)
    {
        GetGfxDevice().Clear(kGfxClearColor, texture.GetInitializationColor(), 1.0f, 0);
        return;
    }
    m_CopyMaterial->SetColor(GetPropertyID("_Color"), texture.GetInitializationColor());
    m_CopyMaterial->SetTexture(GetPropertyID("_MainTex"), source);
    ImageFilters::Blit(context, source, RenderTexture::GetActive(0), 0, m_CopyMaterial, 0, 0, -1, scale, offset);
}

void CustomRenderTextureManager::UpdateTextures(const TextureList& textures)
{
    RenderTexture* previous = RenderTexture::GetActive(0);
    bool drawn = false;
    for (CustomRenderTexture* texture : TextureList(textures))
        drawn |= UpdateTexture(*texture);
    if (drawn)
        RenderTexture::SetActive(previous);
}

// Draws one update into the faces or slices concerned and returns whether the active target was
// changed. With double buffering the previous result is copied into the texture first, and the new
// one goes into the second buffer.
bool CustomRenderTextureManager::UpdateTexture(CustomRenderTexture& texture)
{
    // The period holds back realtime textures, not requested updates. With a period of 0.1 and
    // frames of 0.03 the timer reaches 0.12 before drawing, then restarts at 0 without carrying
    // over the 0.02. A period of 0 draws each frame.
    if (texture.GetUpdateMode() == CustomRenderTexture::kModeRealtime &&
        texture.GetUpdatePeriod() > texture.GetUpdateTimer())
        return false;
    texture.ResetUpdateTimer();
    texture.CopySecondBufferToMain();
    Material* material = texture.GetMaterial();
    RenderTexture* into = texture.GetRenderTarget();
    if (material == nullptr || into == nullptr)
        return false;

    // The defaults give a 2D texture one round with index 0.
    int32_t first = 0, end = 1;
    uint32_t mask = 1;
    if (texture.GetDimension() == kTexDimCube)
    {
        end = 6;
        // One bit per face: a mask of 5 draws faces 0 and 2.
        mask = texture.GetCubemapFaceMask();
    }
    else if (texture.GetDimension() == kTexDim3D)
    {
        ZoneSliceRange(texture, first, end);
        mask = 0xFFFFFFFFu;
    }
    bool drawn = false;
    for (int32_t i = first; i < end; ++i)
    {
        // The dimension is tested first so that the shift runs for cubes alone; slice numbers of a
        // volume may reach 32 and more, where the shift is undefined.
        if (texture.GetDimension() == kTexDimCube && (mask & (1u << i)) == 0)
            continue;
        ActivateTarget(*into, texture.GetDimension(), i);
        DrawUpdate(texture, *material, i);
        drawn = true;
    }
    // Counts the update once, however many faces or slices it drew.
    texture.CountUpdate();
    return drawn;
}

// Draws all zone groups into the active target, one draw call per group. The shader gets the
// group's slice of the zone arrays and makes two triangles per zone from the vertex index.
void CustomRenderTextureManager::DrawUpdate(CustomRenderTexture& texture, Material& material, int32_t target)
{
    GfxDevice& device = GetGfxDevice();
    material.SetVector(m_InfoID, Info(texture, target));
    material.SetVector(m_ParametersID, Parameters(texture, target));
    // The shader reads the previous content through the name that fits the dimension. The other
    // two are set to null, so that a texture of another kind sharing this material leaves nothing
    // bound.
    if (texture.GetDoubleBuffered())
    {
        const int32_t dimension = texture.GetDimension();
        material.SetTexture(m_SelfTexture2DID, dimension == kTexDim2D ? &texture : nullptr);
        material.SetTexture(m_SelfTexture3DID, dimension == kTexDim3D ? &texture : nullptr);
        material.SetTexture(m_SelfTextureCubeID, dimension == kTexDimCube ? &texture : nullptr);
    }
    // The viewport spans the whole target; a zone is placed by the shader from its centre and
    // size.
    device.SetViewport(RectInt(0, 0, texture.GetWidth(), texture.GetHeight()));
    if (m_ZoneDepthState != nullptr)
        device.SetDepthState(m_ZoneDepthState);

    const dynamic_array<CustomRenderTextureZoneGroup>& groups = texture.GetZoneGroups();
    size_t at = 0;
    for (size_t g = 0; g < groups.size(); ++g)
    {
        const CustomRenderTextureZoneGroup& group = groups[g];
        // The copy shows this group what the earlier groups drew. The first group goes without, as
        // UpdateTexture has copied before the first target.
        if (group.swap && g != 0)
            texture.CopySecondBufferToMain();
        float ids[CustomRenderTexture::kMaxZonesPerGroup];
        // Copies the bits of the integer IDs instead of converting them: ID 1 arrives as the float
        // whose bit pattern is 1, so the shader has to read it back as an integer. AppendZone caps
        // a group at 16 entries, which keeps the copy within ids.
        std::memcpy(ids, texture.GetZonePrimitiveIDs().data() + at, sizeof(float) * size_t(group.count));
        material.SetVectorArray(m_CentersID, texture.GetZoneCenters().data() + at, group.count);
        material.SetVectorArray(m_SizesAndRotationsID, texture.GetZoneSizesAndRotations().data() + at, group.count);
        material.SetFloatArray(m_PrimitiveIDsID, ids, group.count);
        // -1 is resolved at draw time to the texture's own pass.
        const int32_t pass = group.passIndex == -1 ? int32_t(texture.GetShaderPass()) : group.passIndex;
        if (material.SetPass(pass) >= 0)
            DrawUtil::DrawProcedural(kDrawTopologyTriangles, 6 * group.count, 1);
        // Moves on even when the pass was refused, otherwise the later groups would read the wrong
        // entries. With groups of 16 and 4 the second starts at entry 16 and draws 24 vertices.
        at += size_t(group.count);
    }
}

// Rebuilds the manager's own resources and queues the registered textures to be initialised and
// updated once more; realtime modes ignore the request because they are drawn each frame anyway.
void CustomRenderTextureManager::ReloadResources()
{
    CreateResources();
    for (CustomRenderTexture* texture : TextureList(m_Textures))
    {
        if (Material* material = texture->GetMaterial())
            ResetZoneArrays(*material);
        texture->RequestInitialize();
        texture->RequestUpdate(1);
    }
}

// The manager's life.

namespace
{
namespace custom_texture_manager
{
// A plain function, because the player loop slot holds a function pointer; the check covers the
// time without a manager.
void UpdateCustomRenderTexturesSystem()
{
    if (s_Manager != nullptr)
        s_Manager->Update(false);
}

void ReloadManagerResources()
{
    if (s_Manager != nullptr)
        s_Manager->ReloadResources();
}
} // namespace custom_texture_manager
} // namespace

CustomRenderTextureManager* GetCustomRenderTextureManagerPtr()
{
    return s_Manager;
}

// Must be called only while the manager exists; elsewhere the pointer version can be tested for
// null.
CustomRenderTextureManager& GetCustomRenderTextureManager()
{
    return *s_Manager;
}

// A second call keeps the existing manager, so the reload callback is not registered twice.
void CreateCustomRenderTextureManager()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = ZORVA_NEW(CustomRenderTextureManager, kMemRenderer)();
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_UpdateCustomRenderTextures] =
        &UpdateCustomRenderTexturesSystem;
    GetGfxDeviceReloadResourcesCallbacks().Register(&ReloadManagerResources);
}

// The callbacks are detached before the deletion, so that neither can reach a manager being
// destroyed. Textures destroyed afterwards get a null manager and cut their links themselves.
void DestroyCustomRenderTextureManager()
{
    if (s_Manager == nullptr)
        return;
    GetGfxDeviceReloadResourcesCallbacks().Unregister(&ReloadManagerResources);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_UpdateCustomRenderTextures] = nullptr;
    ZORVA_DELETE(s_Manager, kMemRenderer);
    s_Manager = nullptr;
}
