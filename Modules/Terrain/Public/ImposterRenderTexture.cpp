/*
 * Packs one picture of each drawable tree prototype into a shared texture and keeps it matched to
 * the viewing angles. The constructor sizes the cells from the prototypes' aspect ratios, then
 * makes two equally large textures and a disabled camera. Update compares the angles with those of
 * the last drawing, redraws on a change, counts the calls without one, and finally fills the
 * mip-mapped texture. SetCurrent has to run before Draw, because it points the camera at the
 * texture to be filled. The camera is held by instance ID and looked up at each use, so its
 * absence is tolerated.
 */
#include "Modules/Terrain/Public/ImposterRenderTexture.h"

#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderTextureFormat.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr uint32_t kImposterHideFlags = 61;
constexpr uint32_t kDefaultLDRFormat = 7;
constexpr uint32_t kClearSolidColor = 2;
constexpr uint32_t kClearNothing = 4;
// 0.1 degree.
constexpr float kStillAngle = 0.0017453292f;
constexpr float kPi = 3.14159265358979f;

ProfilerMarker s_UpdateMarker(kProfilerCategoryRender, "Terrain.UpdateTreeBillboardTexture", 8);

// The difference wrapped into (-pi, pi].
float AngleDifference(float a, float b)
{
    // fmod keeps the sign of its first argument and stays within one turn, so a single correction
    // is enough. In degrees, 359 against 1 gives 358 and then -2.
    float d = std::fmod(a - b, 2.0f * kPi);
    if (d > kPi)
        d -= 2.0f * kPi;
    else if (d <= -kPi)
        d += 2.0f * kPi;
    return d;
}

RenderTexture* MakeTexture(int width, int height, bool mipMapped)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetHideFlags(kImposterHideFlags);
    texture->SetName("Tree Imposter Texture");
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(RenderTextureFormatToGraphicsFormat(kDefaultLDRFormat, false));
    texture->SetDepthFormat(1);
    texture->SetSRGBReadWrite(false);
    texture->SetMipMap(mipMapped);
    texture->SetMipMapBias(-1.0f);
    // Without a graphics device the texture object exists but is not created here, and
    // DrawPrototypes returns early for a texture that is not created.
    if (HasGfxDevice())
        texture->Create();
    return texture;
}
} // namespace

// Doubles a power of two until the next would pass the rounded sum, then picks the closer
// neighbour. A sum of 300 gives 256 (44 away against 212), while 384 lies halfway and gives 512. A
// sum of 0 gives 1, so LayOutCells can divide by the width even without prototypes.
int ImposterRenderTexture::AtlasWidthFor(float sum)
{
    const float rounded = std::floor(sum + 0.5f);
    int lower = 1;
    while (lower * 2 <= rounded && lower < kMaxAtlasWidth)
        lower *= 2;
    if (lower >= kMaxAtlasWidth)
        return kMaxAtlasWidth;
    const int upper = lower * 2;
    return rounded - float(lower) < float(upper) - rounded ? lower : upper;
}

// Aspects above 1 are cut to 1, so no tree gets more than a square share. Aspects 0.5 and 2 give
// the sum 129 + 257 = 386 and the width 512; the first cell then starts at 1/512 and the second at
// 128/386 + 1/512.
void ImposterRenderTexture::LayOutCells(const float* aspects, size_t count, dynamic_array<Vector4f>& cells,
                                        int& width)
{
    float sum = 0.0f;
    for (size_t i = 0; i < count; ++i)
        sum += std::min(aspects[i], 1.0f) * float(kCellHeight) + 1.0f;
    width = AtlasWidthFor(sum);
    const float g = 1.0f / float(width);
    float total = 0.0f;
    cells.clear();
    for (size_t i = 0; i < count; ++i)
    {
        // The extra texel per tree is in the sum but not in the share, so the shares add up to
        // slightly less than 1 (384/386 for the example above).
        const float share = std::min(aspects[i], 1.0f) * float(kCellHeight) / sum;
        cells.push_back(Vector4f(g + total, 0.0f, share - 2.0f * g, 1.0f));
        total += share;
    }
}

// The second factor is a smoothstep over 40 to 90 degrees of tilt, up or down, and never falls
// below 0.1. At 65 degrees t is 0.5 and stays 0.5; at 45 degrees the curve gives 0.028, so 0.1 is
// returned.
Vector2f ImposterRenderTexture::TiltFactorsFor(float pitch)
{
    float degrees = pitch * (180.0f / kPi);
    // Brings a downward wrapped pitch back to a small negative angle: 350 degrees becomes -10.
    if (degrees > 90.0f)
        degrees -= 360.0f;
    const float first = 1.0f - std::cos(degrees * (kPi / 180.0f));
    float t = 0.0f;
    if (std::fabs(degrees) >= 40.0f)
    {
        t = std::clamp((std::fabs(degrees) - 40.0f) / 50.0f, 0.0f, 1.0f);
        t = 3.0f * t * t - 2.0f * t * t * t;
    }
    return Vector2f(first, t > 0.1f ? t : 0.1f);
}

// The infinite start angles fail the isfinite test in Update, so the first call draws whatever
// angles it is given.
ImposterRenderTexture::ImposterRenderTexture(TreeDatabase& database)
    : m_Database(database), m_Cells(kMemTerrain),
      m_Angles(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity())
{
    dynamic_array<float> aspects(kMemTempAlloc);
    for (const TreePrototypeRenderData& record : database.GetRenderData())
        aspects.push_back(record.billboardAspect);
    LayOutCells(aspects.data(), aspects.size(), m_Cells, m_AtlasWidth);
    // A virtual call during construction runs this class's own version, even when a derived class
    // overrides it.
    CreateTextures(m_AtlasWidth, kCellHeight);

    GameObject& go = CreateGameObjectWithHideFlags("Imposter Camera", true, kImposterHideFlags, "Camera", nullptr);
    Camera& camera = *go.QueryComponent<Camera>();
    m_Camera = camera.GetInstanceID();
    camera.SetTargetTexture(GetCurrentTexture());
    camera.SetClearFlags(kClearSolidColor);
    // Alpha 0 marks the texels that no tree covers.
    camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    camera.SetOrthographic(true);
    camera.SetCullingMask(0);
    // Drawn by hand only.
    camera.SetEnabled(false);
    if (IsWorldPlaying())
        GetSceneManager().DontDestroyOnLoad(go);
}

Camera* ImposterRenderTexture::GetCamera() const
{
    return object_cast<Camera>(Object::IDToPointer(m_Camera));
}

ImposterRenderTexture::~ImposterRenderTexture()
{
    if (Camera* camera = GetCamera())
        DestroyObjectHighLevel(camera->GetGameObjectPtr());
    DestroyObjectHighLevel(m_Texture);
    DestroyObjectHighLevel(m_MipMappedTexture);
}

void ImposterRenderTexture::CreateTextures(int width, int height)
{
    m_Texture = MakeTexture(width, height, false);
    m_MipMappedTexture = MakeTexture(width, height, true);
}

RenderTexture* ImposterRenderTexture::GetCurrentTexture() const
{
    return m_MipMappedCurrent ? m_MipMappedTexture : m_Texture;
}

void ImposterRenderTexture::SetCurrent(bool mipMapped)
{
    m_MipMappedCurrent = mipMapped;
    if (Camera* camera = GetCamera())
        camera->SetTargetTexture(GetCurrentTexture());
}

// After a drawing, sixteen still calls raise the counter to 16, and the next call draws the
// mip-mapped version with whatever angles it receives. Further still calls draw nothing; the first
// moved one resets the counter and returns to the plain texture.
bool ImposterRenderTexture::Update(const Vector2f& angles)
{
    ProfilerMarkerScope scope(s_UpdateMarker);
    const bool device = HasGfxDevice();
    if (device)
        GetGfxDevice().BeginProfileEvent(&s_UpdateMarker);
    bool changed = false;
    if (m_StableFrames >= kStableFrames && !m_MipMappedCurrent)
    {
        // Settled: the picture once more, with its mip chain.
        SetCurrent(true);
        Draw(angles);
        changed = true;
    }
    else
    {
        RenderTexture* current = GetCurrentTexture();
        // m_Angles holds the angles of the last drawing, not of the last call, so a slow drift
        // adds up until it reaches the threshold and forces a redraw.
        const bool still = current != nullptr && current->IsCreated() && std::isfinite(m_Angles.x) &&
                           std::isfinite(m_Angles.y) &&
                           std::fabs(AngleDifference(angles.x, m_Angles.x)) < kStillAngle &&
                           std::fabs(AngleDifference(angles.y, m_Angles.y)) < kStillAngle;
        if (still)
            ++m_StableFrames;
        else
        {
            m_StableFrames = 0;
            if (m_MipMappedCurrent)
                SetCurrent(false);
            Draw(angles);
            changed = true;
        }
    }
    if (device)
        GetGfxDevice().EndProfileEvent(&s_UpdateMarker);
    return changed;
}

void ImposterRenderTexture::Draw(const Vector2f& angles)
{
    m_Angles = angles;
    Camera* camera = GetCamera();
    if (camera == nullptr)
        return;
    Transform& transform = *camera->GetGameObject().QueryComponent<Transform>();
    transform.SetLocalRotation(EulerToQuaternion(Vector3f(angles.x, angles.y, 0.0f)));
    // Read once the rotation is set and before DrawPrototypes moves the camera from tree to tree;
    // the rotation is what all cells share.
    m_CameraToWorld = camera->GetCameraToWorldMatrix();
    DrawPrototypes(*camera);
}

// Clears the whole atlas once, then draws the trees one by one into their viewports. The early
// return comes before any state is changed, so there is nothing to restore on that path.
void ImposterRenderTexture::DrawPrototypes(Camera& camera)
{
    if (!HasGfxDevice() || GetCurrentTexture() == nullptr || !GetCurrentTexture()->IsCreated())
        return;
    RenderManager& manager = GetRenderManager();
    Camera* previous = manager.GetCurrentCamera();
    manager.SetCurrentCamera(&camera);
    Transform& transform = *camera.GetGameObject().QueryComponent<Transform>();
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetClearFlags(kClearSolidColor);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->ApplyRenderSettings();
    ShaderPassContext& context = GetGlobalPassContext();
    camera.SetupRender(context, nullptr, Camera::kRenderFlagSetRenderTarget);
    camera.Clear(kClearSolidColor, camera.GetBackgroundColor(), false, false, camera.GetCameraRect());

    const dynamic_array<TreePrototypeRenderData>& records = m_Database.GetRenderData();
    // The cells were laid out at construction, so a prototype added to the database later has no
    // cell and is not drawn.
    for (size_t p = 0; p < records.size() && p < m_Cells.size(); ++p)
    {
        const TreePrototypeRenderData& record = records[p];
        PPtr<Mesh> meshReference;
        meshReference.SetInstanceID(record.mesh);
        Mesh* mesh = meshReference;
        bool anyMaterial = false;
        for (const PPtr<Material>& material : record.billboardMaterials)
            anyMaterial = anyMaterial || static_cast<Material*>(material) != nullptr;
        if (mesh == nullptr || !anyMaterial)
            continue;
        const float h = record.billboardHeight, c = record.billboardTop, w = record.billboardWidth;
        // Puts the camera at the tree's middle, then backs it off along its view direction. With h
        // 10, w 6 and c 10 the middle is at height 5 and the camera stands 32 units away.
        transform.SetPosition(Vector3f(0.0f, c - h * 0.5f, 0.0f));
        const Vector3f forward = transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
        transform.SetPosition(Vector3f(0.0f, c - h * 0.5f, 0.0f) - forward * (2.0f * (h + w)));
        const Vector4f& cell = m_Cells[p];
        // The cells share one texture, so the clear flags are turned off to keep the trees already
        // drawn.
        camera.SetClearFlags(kClearNothing);
        camera.SetNormalizedViewportRect(Rectf(cell.x, cell.y, cell.z, cell.w));
        // The aspect must be cut to 1 just as in LayOutCells. It is set explicitly because fitting
        // the cells to a power-of-two width stretches them, so a cell's texel shape can differ
        // from the tree's.
        camera.SetAspect(std::min(record.billboardAspect, 1.0f));
        // This is half the visible height. A tree with h 4 and w 8 gets 4, so at aspect 1 the view
        // is 8 by 8 and holds its full width.
        camera.SetOrthographicSize(std::max(h, w) * 0.5f);
        camera.SetupRender(context, nullptr, Camera::kRenderFlagSetRenderTarget);
        for (size_t i = 0; i < record.billboardMaterials.size(); ++i)
        {
            Material* material = record.billboardMaterials[i];
            // Material i draws submesh i, so materials beyond the submesh count have nothing to
            // draw.
            if (material == nullptr || int32_t(i) >= int32_t(mesh->GetSubMeshCount()))
                continue;
            Shader* shader = material->GetShader();
            const int32_t subShader = shader ? shader->GetActiveSubShaderIndex() : 0;
            for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
            {
                const int32_t channels = material->SetPass(pass, context, subShader);
                if (channels < 0)
                    continue;
                DrawUtil::DrawMesh(uint32_t(channels), *mesh, Matrix4x4f::identity, int32_t(i), 0);
            }
        }
    }
    camera.SetClearFlags(kClearSolidColor);
    manager.SetCurrentCamera(previous);
}
