/*
 * Draws textured rectangles in screen space along two paths that share the nine-slice grid, the
 * dynamic vertex buffer chunk and one hidden material. Elements queue themselves by ID; the
 * layer's render applies the queue, sorts by local z and has each element draw itself with its own
 * property sheet. The free drawing functions instead snap a GUI rectangle to pixels through the
 * matrices and screen size set beforehand, and write their values into the material itself. On
 * both paths the geometry goes into one chunk, which is then drawn once for each pass that
 * applies. The state is file-wide and has no lock.
 */
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace
{
namespace gui_texture
{
constexpr uint32_t kGUIMaterialHideFlags = 61;

// The elements known to the GUI layer, plus the additions and removals not yet applied to them.
struct Registry
{
    // Ordered by ID, which settles the drawing order of elements with equal z.
    std::set<InstanceID> elements;
    // True adds, false removes. The order of arrival matters: an add followed by a remove must end
    // with the element out.
    std::vector<std::pair<bool, InstanceID>> pending;
};
Registry* s_Registry;

PPtr<Material> s_Material;

// Used by SnapPointToPixels for the way to clip space and back. The second must be the inverse of
// the first, or snapped points come back in the wrong place.
Matrix4x4f s_GUIMatrix = Matrix4x4f::identity;
Matrix4x4f s_GUIInverse = Matrix4x4f::identity;
// Zero until SetGUIScreenSize is called; snapping is off while either size is not positive.
int32_t s_ScreenWidth;
int32_t s_ScreenHeight;

// Kept alive until the chunk is drawn: the recording client draws it later.
DynamicVBOChunkDrawParams s_DrawParams;

const ProfilerMarker kRenderMarker(kProfilerCategoryRender, "GUITexture.Render");
const ProfilerMarker kDrawMarker(kProfilerCategoryRender, "GUITexture.Draw");

// Made on first use, so an element can queue itself whether or not InitializeClass has run.
Registry& GetRegistry()
{
    if (s_Registry == nullptr)
        s_Registry = new Registry();
    return *s_Registry;
}

// Replays the requests in order. A repeated add or a remove of an absent ID has no effect on the
// set. Only GUILayer::Render calls this.
void ApplyPending(Registry& registry)
{
    for (const std::pair<bool, InstanceID>& entry : registry.pending)
    {
        if (entry.first)
            registry.elements.insert(entry.second);
        else
            registry.elements.erase(entry.second);
    }
    registry.pending.clear();
}

// Callers must test the result for null: the set can still hold the ID of an object that no longer
// exists.
GUIElement* Resolve(InstanceID id)
{
    return object_cast<GUIElement>(Object::IDToPointer(id));
}

// The depth key for both drawing and hit testing: the transform's own z, without its parents. An
// element with no transform counts as 0.
float LocalZ(GUIElement& element)
{
    Transform* transform = element.GetGameObjectPtr() != nullptr ? element.GetGameObject().GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

// The & 31 keeps the shift inside 32 bits. Without a game object the result is 0, which matches no
// mask, so the element is neither drawn nor hit.
uint32_t LayerBit(GUIElement& element)
{
    return element.GetGameObjectPtr() != nullptr ? 1u << (element.GetGameObject().GetLayer() & 31) : 0u;
}

// Not-a-number (from damaged data) gives 0.
uint8_t ToByte(float value)
{
    // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1 or more gives 255.
    // Not-a-number fails the comparison and so never reaches the cast.
    return value > 0.0f ? uint8_t(std::min(value, 1.0f) * 255.0f + 0.5f) : 0;
}

// The scale of "_MainTex" for a padded NPOT texture the device cannot sample at its own size.
Vector2f MainTexScale(const Texture& texture, int32_t width, int32_t height, int32_t mipLimit)
{
    // A power of two has a single bit set, so clearing its lowest bit leaves 0. A size of 0 passes
    // as well and yields a scale of 1.
    const bool pot = (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
    if (texture.GetDimension() != kTexDim2D || pot || texture.IsNPOTUsable() || texture.GetUsageMode() == 6)
        return Vector2f(1, 1);
    // Both sizes are shifted by the mip limit so that they describe the same level. An image 100
    // wide in a 128-wide texture gives 100 / 128 = 0.78125, and 50 / 64 the same one level down. A
    // GPU size shifted down to 0 gives 1 instead of a division by zero.
    const int32_t gpuWidth = texture.GetGPUWidth() >> mipLimit, gpuHeight = texture.GetGPUHeight() >> mipLimit;
    return Vector2f(gpuWidth < 1 ? 1.0f : float(width >> mipLimit) / float(gpuWidth),
                    gpuHeight < 1 ? 1.0f : float(height >> mipLimit) / float(gpuHeight));
}

// Cell (row i, column j) of a 4 x 4 grid: (k, k + 4, k + 1) and (k + 1, k + 4, k + 5) with k = 4i + j.
void WriteNineSliceIndices(uint16_t indices[kGUINineSliceIndices])
{
    // Nine cells of six indices make 54 in all. The cell at row 1, column 2 has k = 6 and gives
    // (6, 10, 7) and (7, 10, 11); the last cell has k = 10 and ends on vertex 15.
    int32_t n = 0;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
        {
            const uint16_t k = uint16_t(row * 4 + column);
            const uint16_t cell[6] = {
                k, uint16_t(k + 4), uint16_t(k + 1), uint16_t(k + 1), uint16_t(k + 4), uint16_t(k + 5)};
            for (uint16_t index : cell)
                indices[n++] = index;
        }
}

// Vertex row * 4 + column is the numbering WriteNineSliceIndices relies on, so the two must change
// together. Row 0 takes ys[0] and vs[0]; callers choose which screen edge that is.
void WriteGrid(const float xs[4], const float ys[4], const float us[4], const float vs[4], ColorRGBA32 color,
               GUITextureVertex vertices[kGUINineSliceVertices])
{
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            vertices[row * 4 + column] = GUITextureVertex{xs[column], ys[row], 0.0f, color, us[column], vs[row]};
}

// Writes the geometry into a chunk of the dynamic vertex buffer; false when none can be had.
bool WriteChunk(GfxDevice& device, const GUITextureVertex* vertices, int32_t vertexCount, const uint16_t* indices,
                int32_t indexCount)
{
    DynamicVBO* vbo = device.GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (vbo == nullptr ||
        !vbo->GetChunkWith16BitIndices(sizeof(GUITextureVertex), uint32_t(vertexCount), uint32_t(indexCount),
                                       kDynamicVBOTriangles, &vertexMemory, &indexMemory))
        return false;
    // The chunk was requested for exactly these counts, so both copies fit.
    std::memcpy(vertexMemory, vertices, sizeof(GUITextureVertex) * size_t(vertexCount));
    std::memcpy(indexMemory, indices, sizeof(uint16_t) * size_t(indexCount));
    // The chunk has to be filled and released before DrawChunk, which passes no geometry of its
    // own and relies on what was written here.
    vbo->ReleaseChunk(uint32_t(vertexCount), uint32_t(indexCount));
    return true;
}

// Can be called repeatedly for one written chunk, once per shader pass. A negative channel value
// means that the pass did not apply, and nothing is drawn.
void DrawChunk(GfxDevice& device, int32_t channels)
{
    MeshVertexFormat* format = DrawUtil::GetColorTexCoordVertexFormat();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (format == nullptr || vbo == nullptr || channels < 0)
        return;
    ProfilerMarkerScope scope(kDrawMarker);
    // Built anew for each draw because the vertex declaration depends on the channels that the
    // current pass reads.
    s_DrawParams = DynamicVBOChunkDrawParams{format->GetVertexDeclaration(device, uint32_t(channels)),
                                             uint32_t(channels), format->GetChannelMask()};
    vbo->DrawChunk(s_DrawParams);
}
} // namespace gui_texture
} // namespace

using namespace gui_texture;

// ---------------------------------------------------------------------------------------------------------------
// GUITexture

ZORVA_IMPLEMENT_OBJECT(GUITexture, 131, kTypeNoFlags)

template <class TransferFunction> void GUITexture::Transfer(TransferFunction& transfer)
{
    // The base's data comes first. The quoted names are what the transfer is given, so renaming a
    // member must leave them as they are.
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(GUITexture)

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode)
    : GUIElement(label, mode), m_Color(0.5f, 0.5f, 0.5f, 0.5f), m_PixelInset(0, 0, 0, 0), m_LeftBorder(0),
      m_RightBorder(0), m_TopBorder(0), m_BottomBorder(0)
{
}

// Repeats the constructor's defaults, so keep the two in step. The property sheet stays as it was:
// with no texture, RenderGUIElement returns before using it, and SetTexture rebuilds it.
void GUITexture::Reset()
{
    Super::Reset();
    m_Texture = PPtr<Texture>();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0, 0, 0, 0);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
}

// The texture reference has been loaded by now, and the sheet has to be built from it.
void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    BuildPropertySheet();
}

// Gives up the sheet's reference while the element is still whole, then lets the base tear down.
void GUITexture::PrepareDestroy()
{
    ReleasePropertySheet();
    Super::PrepareDestroy();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

// The rebuild is needed here because RenderGUIElement looks for a changed size or mip limit, not a
// changed texture. Without it, a new texture of the same size would leave the old one in the
// sheet.
void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    BuildPropertySheet();
}

// The borders do not enter the property sheet; BuildGeometry reads them at each draw, so nothing
// has to be rebuilt. The values are stored without a range check.
void GUITexture::SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

// Clearing the pointer makes a second call harmless and tells RenderGUIElement that a sheet has to
// be built.
void GUITexture::ReleasePropertySheet()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    m_Sheet = nullptr;
}

// Replaces the sheet with one that holds the current texture and its scale. It ends with no sheet
// when there is no texture.
void GUITexture::BuildPropertySheet()
{
    // The result is dropped: the call is made so that the shared material gets created if it can
    // be.
    GetGUITextureMaterial();
    ReleasePropertySheet();
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    m_Sheet = ShaderPropertySheet::Create(GetMemoryLabel());
    static const int32_t kMainTex = GetPropertyID("_MainTex");
    TexturePropertyKey key(kMainTex);
    // The size and mip limit are those stored by the last RenderGUIElement, which rebuilds the
    // sheet if they no longer match. A negative limit is raised to 0 because it is used as a shift
    // count.
    const Vector2f scale = MainTexScale(*texture, m_SheetWidth, m_SheetHeight, std::max(m_SheetMipLimit, 0));
    const float scales[2] = {scale.x, scale.y};
    const float offsets[2] = {0.0f, 0.0f};
    m_Sheet->SetTextureAndScaleOffset(key, texture, scales, offsets);
}

// Position and scale are fractions of the camera rectangle, with the position at the centre; the
// inset then moves and enlarges the result in pixels. With 800 x 600, position 0.5, scale 0 and
// inset (-32, -32, 64, 64), x runs from 400 - 32 = 368 to 432 and y from 268 to 332. The origin of
// screenRect is not added.
Rectf GUITexture::GetScreenRect(const Rectf& screenRect)
{
    // With no transform, position 0 and scale 1 are used, which gives a full-size rectangle
    // centred on the corner at 0, 0.
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    const float w = screenRect.width, h = screenRect.height;
    const float x0 = (p.x - s.x / 2) * w + m_PixelInset.x, y0 = (p.y - s.y / 2) * h + m_PixelInset.y;
    const float x1 = (p.x + s.x / 2) * w + m_PixelInset.x + m_PixelInset.width;
    const float y1 = (p.y + s.y / 2) * h + m_PixelInset.y + m_PixelInset.height;
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}

// Builds a nine-slice grid at each call, even with zero borders, where the outer cells just
// collapse to no area. Fails only when there is no texture.
bool GUITexture::BuildGeometry(const Rectf& rect, GUITextureVertex vertices[kGUINineSliceVertices],
                               uint16_t indices[kGUINineSliceIndices])
{
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return false;
    const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
    // Each edge is rounded by itself, so rectangles that share an edge still meet. An x of 10.4
    // with a width of 20.2 gives edges at 10 and 31.
    const float x0 = std::floor(rect.x + 0.5f), x3 = std::floor(rect.x + rect.width + 0.5f);
    const float y0 = std::floor(rect.y + 0.5f), y3 = std::floor(rect.y + rect.height + 0.5f);
    // Corners keep their pixel size and the middle takes up the rest. From 0 to 200 with side
    // borders of 16, the columns fall at 0, 16, 184 and 200.
    const float xs[4] = {x0, x0 + float(m_LeftBorder), x3 - float(m_RightBorder), x3};
    // Here y grows upward, so the bottom border goes with the low edge. BuildGUITextureGeometry
    // works the other way round.
    const float ys[4] = {y0, y0 + float(m_BottomBorder), y3 - float(m_TopBorder), y3};
    // The same border count is read as texels: 16 on an image 64 wide gives 0.25 and 0.75. The
    // scale for a padded texture is not applied here, since the sheet carries it.
    const float us[4] = {0.0f, float(m_LeftBorder) / w, 1.0f - float(m_RightBorder) / w, 1.0f};
    const float vs[4] = {0.0f, float(m_BottomBorder) / h, 1.0f - float(m_TopBorder) / h, 1.0f};
    const ColorRGBA32 color(ToByte(m_Color.r), ToByte(m_Color.g), ToByte(m_Color.b), ToByte(m_Color.a));
    WriteGrid(xs, ys, us, vs, color, vertices);
    WriteNineSliceIndices(indices);
    return true;
}

// Refreshes the sheet if the texture's size or mip limit changed, then writes one chunk and draws
// it for each pass of the active subshader.
void GUITexture::RenderGUIElement(const Rectf& screenRect, uint32_t channelMask)
{
    Texture* texture = m_Texture;
    if (texture == nullptr || !HasGfxDevice())
        return;
    ProfilerMarkerScope scope(kRenderMarker);
    // The global limit drops mip levels, so it counts only for a texture that has them.
    const int32_t mipLimit = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    if (texture->GetDataWidth() != m_SheetWidth || texture->GetDataHeight() != m_SheetHeight ||
        mipLimit != m_SheetMipLimit || m_Sheet == nullptr)
    {
        // These must be stored before BuildPropertySheet, which computes the texture scale from
        // them.
        m_SheetWidth = texture->GetDataWidth();
        m_SheetHeight = texture->GetDataHeight();
        m_SheetMipLimit = mipLimit;
        BuildPropertySheet();
    }
    Material* material = GetGUITextureMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr || m_Sheet == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    DeviceMatrixScope matrices(device);
    // Pixel coordinates start at 0, 0 whatever the camera rectangle's own origin, which matches
    // the space GetScreenRect answers in.
    LoadPixelMatrix(Rectf(0, 0, screenRect.width, screenRect.height), device, true);
    device.SetWorldMatrix(Matrix4x4f::identity);

    GUITextureVertex vertices[kGUINineSliceVertices];
    uint16_t indices[kGUINineSliceIndices];
    if (!BuildGeometry(GetScreenRect(screenRect), vertices, indices) ||
        !WriteChunk(device, vertices, kGUINineSliceVertices, indices, kGUINineSliceIndices))
        return;
    SubShader& subShader = impl->GetActiveSubShader();
    for (int32_t i = 0; i < subShader.GetPassCount(); ++i)
    {
        // The texture comes from this element's sheet and not from the material, so elements can
        // share one material without overwriting each other's values.
        const int32_t channels =
            ShaderPass::ApplyPass(*subShader.GetPass(i), 0, m_Sheet, GetGlobalPassContext(), nullptr, nullptr);
        // The sign is tested before masking, because masking would hide it: -1 & 3 is 3, which
        // looks like a valid channel set.
        if (channels >= 0)
            DrawChunk(device, int32_t(uint32_t(channels) & channelMask));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GUILayer

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(GUILayer, 92, kTypeNoFlags, &GUILayer::InitializeClass, nullptr,
                                      &GUILayer::CleanupClass)

template <class TransferFunction> void GUILayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(GUILayer)

GUILayer::GUILayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void GUILayer::InitializeClass()
{
    GetRegistry();
}

// The pointer is cleared so that a later GetRegistry makes a new registry instead of using the
// deleted one. The shared material is released separately, by ReleaseGUITextureMaterial.
void GUILayer::CleanupClass()
{
    delete s_Registry;
    s_Registry = nullptr;
}

// Leaves the set itself untouched, so an element switched on or off while the set is being walked
// cannot disturb the loop.
void GUILayer::QueueElement(bool add, InstanceID element)
{
    GetRegistry().pending.emplace_back(add, element);
}

// Applies the waiting requests first, so elements enabled since the last render are drawn in this
// one.
void GUILayer::Render(uint32_t cullingMask, const Rectf& cameraRect, uint32_t channelMask)
{
    Registry& registry = GetRegistry();
    ApplyPending(registry);
    if (registry.elements.empty())
        return;
    // IDs that no longer resolve are passed over here but stay in the set until a removal is
    // applied.
    std::vector<GUIElement*> elements;
    elements.reserve(registry.elements.size());
    for (InstanceID id : registry.elements)
        if (GUIElement* element = Resolve(id))
            elements.push_back(element);
    // Ascending z, so an element with z 1 is drawn after one with z 0 and covers it. The sort is
    // stable, which leaves equal z in ID order and keeps their order from changing between frames.
    std::stable_sort(elements.begin(), elements.end(),
                     [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    for (GUIElement* element : elements)
        if ((LayerBit(*element) & cullingMask) != 0)
            element->RenderGUIElement(cameraRect, channelMask);
}

// Finds the element with the highest local z under a screen point, for the camera on this layer's
// game object. Null when there is no camera, the point is outside its viewport or nothing is hit.
GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    Camera* camera = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, 0));
    // The upper bounds are excluded, so a point on the border between two adjoining viewports
    // belongs to one of them.
    if (viewport.x < 0.0f || viewport.x >= 1.0f || viewport.y < 0.0f || viewport.y >= 1.0f)
        return nullptr;
    ScreenManager* screen = GetScreenManagerPtr();
    const float px = viewport.x * float(screen != nullptr ? screen->GetWidth() : 0);
    const float py = viewport.y * float(screen != nullptr ? screen->GetHeight() : 0);
    const Rectf cameraRect = camera->GetScreenViewportRect();
    // Clears bit 2: elements on layer 2 are drawn by Render but are not hit here.
    const uint32_t mask = camera->GetCullingMask() & ~4u;
    GUIElement* best = nullptr;
    float bestZ = 0.0f;
    // Reads the set without applying the queue, so the answer reflects the elements as of the last
    // Render.
    for (InstanceID id : GetRegistry().elements)
    {
        GUIElement* element = Resolve(id);
        if (element == nullptr || (LayerBit(*element) & mask) == 0)
            continue;
        const Rectf r = element->GetScreenRect(cameraRect);
        if (px < r.x || py < r.y || px >= r.x + r.width || py >= r.y + r.height)
            continue;
        const float z = LocalZ(*element);
        // The null test lets the first hit in whatever its depth. Without it, a lone element at z
        // -5 would lose to the starting value of 0.
        if (best == nullptr || z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing and snapping

Material* GetGUITextureMaterial()
{
    // The cached material serves as long as it still has a shader; otherwise a new one is made
    // below.
    Material* material = s_Material;
    if (material != nullptr && material->GetShader() != nullptr)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-GUITexture") : nullptr;
    if (shader == nullptr)
        return nullptr;
    // The old material goes only once a shader has been found. If the lookup fails, the function
    // returns null, leaves the state as it was and tries again at the next call.
    if (material != nullptr)
        DestroyObjectHighLevel(material);
    material = Material::CreateMaterial(shader, kGUIMaterialHideFlags);
    s_Material = PPtr<Material>(material);
    return material;
}

// Not final: the next GetGUITextureMaterial makes the material again.
void ReleaseGUITextureMaterial()
{
    if (Material* material = s_Material)
        DestroyObjectHighLevel(material);
    s_Material = PPtr<Material>();
}

// The caller supplies both matrices and nothing checks that they belong together.
void SetGUIMatrices(const Matrix4x4f& matrix, const Matrix4x4f& inverse)
{
    s_GUIMatrix = matrix;
    s_GUIInverse = inverse;
}

void SetGUIScreenSize(int32_t width, int32_t height)
{
    s_ScreenWidth = width;
    s_ScreenHeight = height;
}

// Takes a GUI point through the matrix to clip space, rounds it to a whole pixel and brings it
// back. The optional output receives the pixel position itself.
Vector2f SnapPointToPixels(const Vector2f& point, Vector2f* pixel)
{
    // Without a screen size there is no pixel grid, and the way back would divide by zero, so the
    // point is returned unchanged.
    if (s_ScreenWidth <= 0 || s_ScreenHeight <= 0)
    {
        if (pixel != nullptr)
            *pixel = point;
        return point;
    }
    const Vector3f c = s_GUIMatrix.MultiplyPoint3(Vector3f(point.x, point.y, 0));
    const float width = float(s_ScreenWidth), height = float(s_ScreenHeight);
    // Maps -1..1 to 0..size, so clip x 0 on a width of 800 is pixel 400. Adding 0.48 instead of
    // 0.5 sends exact halves down, with a little room for rounding noise: 10.5 gives 10 and 10.6
    // gives 11.
    const Vector2f snapped(std::floor(width * (c.x + 1.0f) * 0.5f + 0.48f),
                           std::floor(height * (c.y + 1.0f) * 0.5f + 0.48f));
    if (pixel != nullptr)
        *pixel = snapped;
    // Reverses the mapping, pixel 400 of 800 giving 0 again. The depth c.z is kept so that the
    // inverse starts from the same plane.
    const Vector3f back =
        s_GUIInverse.MultiplyPoint3(Vector3f(2.0f * snapped.x / width - 1.0f, 2.0f * snapped.y / height - 1.0f, c.z));
    return Vector2f(back.x, back.y);
}

Rectf SnapRectToPixels(const Rectf& rect, Rectf* pixelRect)
{
    Vector2f pixel0, pixel1;
    const Vector2f p0 = SnapPointToPixels(Vector2f(rect.x, rect.y), &pixel0);
    // The far corner is measured from the snapped near corner, so the size does not vary with the
    // fraction in the position. At one unit per pixel, x 10.4 and width 20.4 give 10 and 30;
    // snapping the original right edge, 30.8, would give 31.
    const Vector2f p1 = SnapPointToPixels(Vector2f(p0.x + rect.width, p0.y + rect.height), &pixel1);
    // The size is signed: a matrix that flips y makes the height negative.
    if (pixelRect != nullptr)
        *pixelRect = Rectf(pixel0.x, pixel0.y, pixel1.x - pixel0.x, pixel1.y - pixel0.y);
    return Rectf(p0.x, p0.y, p1.x - p0.x, p1.y - p0.y);
}

// Fills the arrays and reports how much of them is used, through the return value for vertices and
// indexCount for indices. The rectangle must already be snapped.
int32_t BuildGUITextureGeometry(const Rectf& snapped, const Texture& texture, const Rectf& sourceRect,
                                int32_t leftBorder, int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
                                ColorRGBA32 color, GUITextureVertex vertices[kGUINineSliceVertices],
                                uint16_t indices[kGUINineSliceIndices], int32_t& indexCount)
{
    const float texelWidth = texture.GetTexelSizeX(), texelHeight = texture.GetTexelSizeY();
    // Turns sourceRect, given in fractions of the image, into texture coordinates. The factor is 1
    // when the texel size is one over the data size.
    const float uScale = texelWidth * float(texture.GetDataWidth());
    const float vScale = texelHeight * float(texture.GetDataHeight());
    const float uMin = uScale * sourceRect.x, uMax = uScale * (sourceRect.x + sourceRect.width);
    const float vMin = vScale * sourceRect.y, vMax = vScale * (sourceRect.y + sourceRect.height);
    const float x = snapped.x, y = snapped.y, w = snapped.width, h = snapped.height;
    // Without borders a single quad does the job; the nine-slice grid is for the other case.
    if (leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0)
    {
        // GUI y grows downward: the bottom edge carries v-min.
        vertices[0] = GUITextureVertex{x, y + h, 0.0f, color, uMin, vMin};
        vertices[1] = GUITextureVertex{x + w, y + h, 0.0f, color, uMax, vMin};
        vertices[2] = GUITextureVertex{x, y, 0.0f, color, uMin, vMax};
        vertices[3] = GUITextureVertex{x + w, y, 0.0f, color, uMax, vMax};
        // Vertices 0 and 1 are the bottom corners, 2 and 3 the top ones. The triangles share the
        // diagonal 1-2 and wind the same way as the grid's cells.
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        std::memcpy(indices, quad, sizeof(quad));
        indexCount = 6;
        return 4;
    }
    // The inner lines need snapping of their own, as a border of whole GUI units need not end on a
    // whole pixel.
    const Vector2f inner0 = SnapPointToPixels(Vector2f(x + float(leftBorder), y + h - float(bottomBorder)));
    const Vector2f inner1 = SnapPointToPixels(Vector2f(x + w - float(rightBorder), y + float(topBorder)));
    const float xs[4] = {x, inner0.x, inner1.x, x + w};
    // Runs from the bottom edge up so that row 0 meets vMin. With y 0, height 100, bottom border
    // 20 and top border 10, and no change from snapping, the rows are 100, 80, 10 and 0.
    const float ys[4] = {y + h, inner0.y, inner1.y, y};
    // Borders count texels, whatever part of the image sourceRect selects: 16 at a texel width of
    // 1/64 moves u by 0.25.
    const float us[4] = {uMin, uMin + float(leftBorder) * texelWidth, uMax - float(rightBorder) * texelWidth, uMax};
    const float vs[4] = {vMin, vMin + float(bottomBorder) * texelHeight, vMax - float(topBorder) * texelHeight, vMax};
    WriteGrid(xs, ys, us, vs, color, vertices);
    WriteNineSliceIndices(indices);
    indexCount = kGUINineSliceIndices;
    return kGUINineSliceVertices;
}

// Snaps the rectangle, builds the geometry, sets the material's values and draws one pass or all
// of them. A null material selects the shared one; a null texture is reported and nothing is
// drawn.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                    int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color,
                    const Vector4f& borderWidths, const Vector4f& cornerRadiuses, Material* material, int32_t pass)
{
    Material* guiMaterial = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = guiMaterial;
    if (material == nullptr)
    {
        ErrorString("DrawGUITexture: material is null");
        return;
    }
    const Rectf snapped = SnapRectToPixels(screenRect);
    GUITextureVertex vertices[kGUINineSliceVertices];
    uint16_t indices[kGUINineSliceIndices];
    int32_t indexCount = 0;
    const int32_t vertexCount = BuildGUITextureGeometry(snapped, *texture, sourceRect, leftBorder, rightBorder,
                                                        topBorder, bottomBorder, color, vertices, indices, indexCount);

    static const int32_t kMainTex = GetPropertyID("_MainTex");
    static const int32_t kManualTex2SRGB = GetPropertyID("_ManualTex2SRGB");
    static const int32_t kRect = GetPropertyID("_Rect");
    static const int32_t kCornerRadiuses = GetPropertyID("_CornerRadiuses");
    static const int32_t kBorderWidths = GetPropertyID("_BorderWidths");
    // These values are set on the material itself, so a caller's own material keeps them after the
    // draw.
    material->SetTexture(kMainTex, texture);
    const int32_t mipLimit = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    material->SetTextureScaleAndOffset(
        kMainTex, MainTexScale(*texture, texture->GetDataWidth(), texture->GetDataHeight(), mipLimit), Vector2f(0, 0));
    material->SetFloat(kManualTex2SRGB, GetActiveColorSpace() == 1 ? 1.0f : 0.0f);
    const float w = snapped.width, h = snapped.height;
    material->SetVector(kRect, Vector4f(snapped.x, snapped.y, std::max(w, 0.0f), std::max(h, 0.0f)));
    // A radius can be at most half the shorter side: on 100 x 40, a radius of 30 becomes 20. The
    // outer max keeps the upper bound from falling below 0, which std::clamp does not allow.
    const float maxRadius = std::max(0.0f, std::min(w, h) / 2);
    Vector4f radii;
    for (int32_t i = 0; i < 4; ++i)
        radii[i] = std::clamp(cornerRadiuses[i], 0.0f, maxRadius);
    material->SetVector(kCornerRadiuses, radii);
    const bool anyWidth = borderWidths.x != 0 || borderWidths.y != 0 || borderWidths.z != 0 || borderWidths.w != 0;
    // Four zero widths do not mean an empty frame: the full width and height are used instead.
    Vector4f widths(w, h, w, h);
    if (anyWidth)
        for (int32_t i = 0; i < 4; ++i)
        {
            // Even slots are limited by the width and odd ones by the height, less the radius of
            // the same slot. On 100 x 40 with radii of 20, the limits are 80 and 20.
            const float extent = (i % 2 == 0 ? w : h) - radii[i];
            widths[i] = std::clamp(borderWidths[i], 0.0f, std::max(extent, 0.0f));
        }
    material->SetVector(kBorderWidths, widths);

    const int32_t passCount = material->GetPassCount();
    // Tested before any geometry is written, but after the material has been given its values.
    if (pass >= passCount)
    {
        ErrorString(Format("Invalid pass number (%d) for Graphics.DrawTexture. Material=%s, npasses=%d", pass,
                           material->GetName(), passCount)
                        .c_str());
        return;
    }
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!WriteChunk(device, vertices, vertexCount, indices, indexCount))
        return;
    Shader* shader = material->GetShader();
    const int32_t subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    // A negative pass draws all of them, so -1 with two passes runs 0 and 1, while pass 1 runs 1
    // alone.
    for (int32_t i = pass >= 0 ? pass : 0; i < (pass >= 0 ? pass + 1 : passCount); ++i)
    {
        const int32_t channels = material->SetPass(i, GetGlobalPassContext(), subShader);
        if (channels >= 0)
            DrawChunk(device, channels);
    }
}

// The whole image without borders, which takes the four-vertex quad; zero radii give square
// corners and zero widths a full rectangle.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material, int32_t pass)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, Vector4f(0, 0, 0, 0),
                   Vector4f(0, 0, 0, 0), material, pass);
}

// The whole image as a nine-slice, with square corners. If all four borders are 0 it draws the
// same quad as the overload without borders.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder,
                    int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Material* material, int32_t pass)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), leftBorder, rightBorder, topBorder, bottomBorder, color,
                   Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), material, pass);
}
