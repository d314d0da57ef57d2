/*
 * Fades lens flares by line of sight and draws them as textured quads strung along the line from
 * the flare through the screen centre. LensFlare components and lights hold a handle to a record
 * in the one FlareManager, and a FlareLayer registers its camera, which gets a fade value for
 * every record. RenderFlares first steps those fades with ray casts, then copies the records still
 * showing into one temporary block, from which geometry jobs build the quads, and draws them
 * grouped by texture. Handles index both the records and the fades, so the two must keep the same
 * length.
 */
#include "Runtime/Camera/Flare.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
namespace flare_detail
{
// Created on the first GetFlareManager or by CreateFlareManager; GetFlareManagerPtr leaves it
// alone and may return null.
FlareManager* s_Manager;

constexpr int32_t kFlaresPerVisibilityJob = 10;

// worldPoint is a position, or for a directional flare the direction its light travels. fade
// points into the camera's fade vector, which must not grow while a pass runs; each item has an
// element of its own, so jobs write without locking.
struct VisibilityItem
{
    Vector3f viewport;
    Vector3f worldPoint;
    bool directional;
    uint32_t ignoreLayers;
    float fadeSpeed;
    float* fade;
};

struct VisibilityBatch
{
    VisibilityItem items[kFlaresPerVisibilityJob];
    int32_t count;
};

// Read by all jobs of one pass. It and the batches live on the stack of UpdateVisibility, which
// waits for the jobs before returning.
struct VisibilityPass
{
    VisibilityBatch* batches;
    float farClip;
    Vector3f cameraPosition;
    const GameObject* sceneOf;
    float deltaTime;
    IRaycast* raycast;
    IPhysics2D* physics2D;
    PhysicsSceneHandle2D scene2D;
};

bool Inside01(float value)
{
    // Both ends are excluded, so a point exactly on the screen's edge counts as outside, as does
    // not-a-number.
    return value > 0.0f && value < 1.0f;
}

// Decides between 0 and 1 for each flare of a batch, then moves its stored fade towards that
// value. A flare off the screen casts no ray and simply fades out.
void VisibilityJob(void* data, unsigned index)
{
    const VisibilityPass& pass = *static_cast<const VisibilityPass*>(data);
    const VisibilityBatch& batch = pass.batches[index];
    for (int32_t i = 0; i < batch.count; ++i)
    {
        const VisibilityItem& item = batch.items[i];
        float visible = 0.0f;
        Vector3f direction;
        float distance;
        bool onScreen;
        if (item.directional)
        {
            // Only x and y: behind the camera the point projects like its mirror image in front.
            onScreen = Inside01(item.viewport.x) && Inside01(item.viewport.y);
            // The light travels along worldPoint, so its source lies the opposite way; a fixed ray
            // length stands in for a distance it does not have.
            direction = -item.worldPoint;
            distance = 10000.0f;
        }
        else
        {
            onScreen = item.viewport.z < pass.farClip && Inside01(item.viewport.x) && Inside01(item.viewport.y);
            direction = item.worldPoint - pass.cameraPosition;
            distance = Magnitude(direction);
        }
        if (onScreen)
        {
            visible = 1.0f;
            const float length = Magnitude(direction);
            // A flare exactly at the camera has no direction, so a fixed axis replaces the
            // division by zero; its ray has length 0 anyway.
            const Ray ray(pass.cameraPosition, length > 0.0f ? direction / length : Vector3f(0, 0, 1));
            // The ray hits the layers that are not ignored: 6, bits 1 and 2, lets it pass through
            // those two layers.
            const uint32_t mask = ~item.ignoreLayers;
            RaycastHitObjects hit;
            RaycastHit2D hit2D{};
            // Without a game object there is no scene to cast in, and a flare on screen stays
            // visible. The 2D ray is cast when the 3D one has hit nothing.
            if (pass.sceneOf != nullptr)
            {
                if (pass.raycast != nullptr && pass.raycast->Raycast(*pass.sceneOf, ray, distance, mask, 0, hit))
                    visible = 0.0f;
                else if (pass.physics2D != nullptr && pass.physics2D->GetRayIntersection(pass.scene2D, ray, mask,
                                                                                         hit2D, distance))
                    visible = 0.0f;
            }
        }
        *item.fade = StepFlareFade(*item.fade, visible, item.fadeSpeed, pass.deltaTime);
    }
}

// The job block: header, the device's records, then the geometry inputs and their elements.
struct FlareJobHeader
{
    FlareGeometryInput* inputs;
};
// Rounded up to a multiple of 64: a header of 8 bytes takes (8 + 63) / 64 * 64 = 64.
constexpr size_t kHeaderSize = (sizeof(FlareJobHeader) + 63) / 64 * 64;

FlareJobHeader* HeaderOf(void* records)
{
    // The geometry callbacks receive just the records pointer, so the header is found by stepping
    // back the fixed distance at which RenderFlares placed it.
    return reinterpret_cast<FlareJobHeader*>(static_cast<uint8_t*>(records) - kHeaderSize);
}

void FillFlareGeometry(void* records, unsigned index)
{
    const DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(records)[index];
    // A record without mapped buffers has nowhere to write, so its flare is skipped.
    if (record.vertexData == nullptr || record.indexData == nullptr)
        return;
    BuildFlareGeometry(HeaderOf(records)->inputs[index], static_cast<FlareVertex*>(record.vertexData),
                       static_cast<uint16_t*>(record.indexData));
}

void FreeFlareJob(void* records)
{
    // The block starts at the header, not at the records, so this is the pointer to free; the
    // inputs and copied elements go with it.
    ZORVA_FREE(kMemTempJobAlloc, HeaderOf(records));
}

// Not-a-number (from damaged data) gives 0.
uint8_t ToByte(float value)
{
    // Rounds to the nearest byte after clamping: 0.5 gives 127.5 + 0.5 = 128, and anything above 1
    // gives 255.
    return value > 0.0f ? uint8_t(std::min(value, 1.0f) * 255.0f + 0.5f) : 0;
}

// The layout's rectangle of an image, x from the left and y from the top, as fractions.
void FlareImageRect(int32_t layout, uint32_t image, float& x0, float& y0, float& x1, float& y1)
{
    // Capped before the cast, so a huge index cannot turn negative and yield a negative row or
    // column.
    const int32_t k = int32_t(std::min<uint32_t>(image, 0x7FFFFFFFu));
    if ((layout == 0 || layout == 1) && k == 0)
    {
        x0 = 0, y0 = 0, x1 = 1, y1 = 0.5f;
        return;
    }
    if (layout == 0)
    {
        // Images 1 to 4 share the lower half in two columns and two rows. Image 4 has c = 1 and r
        // = 1, so x 0.5 to 1 and y 0.75 to 1.
        const int32_t c = (k - 1) % 2, r = (k - 1) / 2;
        x0 = 0.5f * float(c), x1 = 0.5f * float(c + 1), y0 = 0.5f + 0.25f * float(r), y1 = 0.5f + 0.25f * float(r + 1);
        return;
    }
    if (layout == 1)
    {
        // Images 1 and 2 are stacked in the lower left quarter. From 3 on they are half as wide
        // and high and fill the lower right: image 10 has c = 1 and r = 3, so x 0.75 to 1 and y
        // 0.875 to 1.
        if (k <= 2)
        {
            x0 = 0, x1 = 0.5f, y0 = k == 1 ? 0.5f : 0.75f, y1 = y0 + 0.25f;
            return;
        }
        const int32_t c = (k - 3) % 2, r = (k - 3) / 2;
        x0 = 0.5f + 0.25f * float(c), x1 = 0.5f + 0.25f * float(c + 1);
        y0 = 0.5f + 0.125f * float(r), y1 = 0.5f + 0.125f * float(r + 1);
        return;
    }
    // A grid of t x t; layouts below 2 from damaged data would give no grid at all and count as one image.
    const int32_t t = std::max(layout - 1, 1);
    // Images run row by row. Layout 3 is a grid of 2 x 2, where image 3 is column 1, row 1,
    // covering 0.5 to 1 both ways.
    const int32_t c = k % t, r = k / t;
    x0 = float(c) / float(t), x1 = float(c + 1) / float(t), y0 = float(r) / float(t), y1 = float(r + 1) / float(t);
}
} // namespace flare_detail
} // namespace

using namespace flare_detail;

// ---------------------------------------------------------------------------------------------------------------
// Geometry

float StepFlareFade(float fade, float visible, float speed, float deltaTime)
{
    // A flare appears at the full speed and vanishes at half of it. With speed 3 and 0.1 seconds
    // the step is 0.3: a fade of 0.5 rises to 0.8 or falls to 0.35. The limits keep the result
    // from overshooting 0 or 1.
    const float step = speed * deltaTime;
    if (visible > fade)
        return std::min(fade + step, 1.0f);
    if (visible < fade)
        return std::max(fade - step * 0.5f, 0.0f);
    return fade;
}

void FlareImageUV(int32_t layout, uint32_t image, float halfTexelX, float halfTexelY, float& uLeft, float& vTop,
                  float& uRight, float& vBottom)
{
    // The rectangle is drawn in by half a texel so that filtering at a quad's edge does not pick
    // up the neighbouring image.
    float x0, y0, x1, y1;
    FlareImageRect(layout, image, x0, y0, x1, y1);
    // The large images of layout 1 touch the texture's left and top edges: only their far sides shrink.
    if (!(layout == 1 && image <= 2))
    {
        x0 += halfTexelX;
        y0 += halfTexelY;
    }
    x1 -= halfTexelX;
    y1 -= halfTexelY;
    // The layout counts y from the top and texture v from the bottom, hence the flip. Image 0 of
    // layout 0 without any inset runs from vTop 1 to vBottom 0.5.
    uLeft = x0, uRight = x1, vTop = 1.0f - y0, vBottom = 1.0f - y1;
}

// Finds two unit axes, a and b, square to the line from the quad's centre to the camera, so that a
// world-space quad faces the viewer. Returns the centre in world space.
static Vector3f FlareStereoAxes(const Matrix4x4f& view, const Vector3f& centre, bool rotate, Vector3f& a, Vector3f& b)
{
    Matrix4x4f inverse;
    view.InvertFull(inverse);
    const Vector3f w = inverse.MultiplyPoint3(centre);
    const Vector3f toCamera = inverse.GetPosition() - w;
    const float distance = Magnitude(toCamera);
    const Vector3f up(inverse.Get(0, 1), inverse.Get(1, 1), inverse.Get(2, 1));
    // Fails when the centre lies at the camera or when the hint runs along the line of sight, as
    // the cross product then has no usable direction. The negated comparison also turns away
    // not-a-number.
    auto attempt = [&](const Vector3f& hint)
    {
        if (distance < 1e-5f)
            return false;
        const Vector3f f = toCamera / distance;
        const Vector3f side = Cross(hint, f);
        const float length = Magnitude(side);
        if (!(length > 1e-6f))
            return false;
        a = side / length;
        b = Cross(f, a);
        return std::fabs(Magnitude(b) - 1.0f) <= 1e-6f;
    };
    // A rotating element takes its axes from world up, or from world x when looking straight along
    // up; the others use the camera's own up. If no hint works, the plain world axes still give a
    // valid quad.
    if (!attempt(rotate ? Vector3f(0, 1, 0) : up) && !attempt(rotate ? Vector3f(1, 0, 0) : up))
    {
        a = Vector3f(1, 0, 0);
        b = Vector3f(0, 1, 0);
    }
    return w;
}

void BuildFlareGeometry(const FlareGeometryInput& input, FlareVertex* vertices, uint16_t* indices)
{
    // Vertex numbers start again at 0 for each flare, and the draw range adds the flare's base
    // vertex. Sixteen bits reach 16384 elements in one flare, whose last vertex is 65535.
    for (uint32_t q = 0; q < input.elementCount; ++q)
    {
        const uint16_t base = uint16_t(4 * q);
        const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                  base, uint16_t(base + 2), uint16_t(base + 3)};
        std::memcpy(indices + 6 * q, quad, sizeof(quad));
    }
    // A directional flare is transformed as a direction, so moving the camera does not shift it,
    // and is then placed at a set distance in front of the source's direction.
    const Vector3f p = input.directional ? input.view.MultiplyVector3(-input.worldPoint * input.directionalDistance)
                                         : input.view.MultiplyPoint3(input.worldPoint);
    const float z = p.z;
    const float length = std::sqrt(p.x * p.x + p.y * p.y);
    // Unit direction from the screen centre to the flare, used to turn rotating elements. At the
    // centre itself there is none, so x is taken.
    const float nx = length > 1e-5f ? p.x / length : 1.0f, ny = length > 1e-5f ? p.y / length : 0.0f;
    float b = input.intensity;
    if (input.useFog)
        b *= 1.0f - CalcExp2FogFactor(z, input.fogDensity);
    if (input.elementCount == 0)
        return;
    // Colours are scaled by the gamma form of the intensity, while the size of zooming elements
    // uses b as it is.
    const float g = LinearToGammaSpace(b);
    for (uint32_t q = 0; q < input.elementCount; ++q)
    {
        const FlareElement& element = input.elements[q];
        float uL, vT, uR, vB;
        FlareImageUV(input.textureLayout, element.m_ImageIndex, input.halfTexelX, input.halfTexelY, uL, vT, uR, vB);
        // The size grows with the depth, so an element keeps its size on screen: size 5 has a half
        // extent of 0.5 at depth 10 and 1 at depth 20. A negative z makes s negative too; the mono
        // corner at -hx, -hy then lies to the upper right, where uR and vT belong.
        const float s = z * element.m_Size * (element.m_Zoom ? b * 0.01f : 0.01f);
        // The four corners are quarter turns of (hx, hy), so a rotating quad points a corner along
        // the line to the screen centre. The factor 1.4, about the square root of 2, keeps its
        // half diagonal equal to that of an upright quad.
        const float hx = element.m_Rotate ? nx * 1.4f * s : s, hy = element.m_Rotate ? ny * 1.4f * s : s;
        ColorRGBAf c = element.m_Color;
        // An element with its own colour is dimmed by the intensity in every case; one that takes
        // the light's colour is dimmed only with m_Fade set and otherwise stays at full strength
        // until its fade reaches 0.
        if (element.m_UseLightColor)
        {
            c = ColorRGBAf(c.r * input.color.r, c.g * input.color.g, c.b * input.color.b, c.a * input.color.a);
            if (element.m_Fade)
                c = ColorRGBAf(c.r * g, c.g * g, c.b * g, c.a * g);
        }
        else
            c = ColorRGBAf(c.r * g, c.g * g, c.b * g, c.a * g);
        ColorRGBA32 color(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        // The channels are converted from their rounded bytes. Alpha is coverage rather than
        // colour and keeps its value.
        if (input.linear)
            color =
                ColorRGBA32(ToByte(GammaToLinearSpace(color.r / 255.0f)), ToByte(GammaToLinearSpace(color.g / 255.0f)),
                            ToByte(GammaToLinearSpace(color.b / 255.0f)), color.a);
        // Position 0 lies on the flare, 1 at the screen centre and larger values on the opposite
        // side: (4, 2) at 1.5 gives (-2, -1).
        const Vector3f centre(p.x * (1.0f - element.m_Position), p.y * (1.0f - element.m_Position), z);
        FlareVertex* out = vertices + 4 * q;
        if (input.stereo)
        {
            Vector3f a, b;
            // The centre is in camera space but both eyes share this geometry, so the stereo
            // corners are laid out in world space and each eye applies its own view.
            const Vector3f w = FlareStereoAxes(input.view, centre, element.m_Rotate, a, b);
            out[0] = FlareVertex{w - a * hx - b * hy, color, uL, vT};
            out[1] = FlareVertex{w + a * hy - b * hx, color, uR, vT};
            out[2] = FlareVertex{w + a * hx + b * hy, color, uR, vB};
            out[3] = FlareVertex{w - a * hy + b * hx, color, uL, vB};
            continue;
        }
        out[0] = FlareVertex{centre + Vector3f(-hx, -hy, 0), color, uR, vT};
        out[1] = FlareVertex{centre + Vector3f(hy, -hx, 0), color, uL, vT};
        out[2] = FlareVertex{centre + Vector3f(hx, hy, 0), color, uL, vB};
        out[3] = FlareVertex{centre + Vector3f(-hy, hx, 0), color, uR, vB};
    }
}

// ---------------------------------------------------------------------------------------------------------------
// FlareManager

FlareManager& GetFlareManager()
{
    if (s_Manager == nullptr)
        CreateFlareManager();
    return *s_Manager;
}

FlareManager* GetFlareManagerPtr()
{
    return s_Manager;
}

void CreateFlareManager()
{
    if (s_Manager == nullptr)
        s_Manager = new FlareManager();
}

void DestroyFlareManager()
{
    // The destructor does not touch the material, so it has to be released before the manager is
    // deleted.
    if (s_Manager != nullptr)
        s_Manager->ReleaseFlareMaterial();
    delete s_Manager;
    s_Manager = nullptr;
}

namespace
{
void OnFlareTransformsReplaced(const TransformAccess* accesses, uint32_t count)
{
    // A change reported when there is no manager is ignored rather than creating one.
    if (FlareManager* manager = GetFlareManagerPtr())
        manager->OnTransformsReplaced(accesses, count);
}
} // namespace

FlareManager::FlareManager() : m_Dispatch(TransformHierarchyChangeDispatch::Get())
{
    if (m_Dispatch == nullptr)
        return;
    // One system serves each transformSystem value of the records, 0 and 1, and SetTransform uses
    // that value as the index here.
    for (int32_t system = 0; system < 2; ++system)
        m_HierarchySystems[system] = m_Dispatch->RegisterSystem(
            Format("s_HierarchySystemFlareTransformReplacement%d", system).c_str(),
            TransformHierarchyChangeDispatch::kInterestedInTransformReplacement, &OnFlareTransformsReplaced);
}

FlareManager::~FlareManager()
{
    // A dispatch made again since (tests) holds other systems in these slots.
    if (m_Dispatch == nullptr || m_Dispatch != TransformHierarchyChangeDispatch::Get())
        return;
    for (int32_t& handle : m_HierarchySystems)
        m_Dispatch->UnregisterSystem(handle);
}

void FlareManager::SetTransform(FlareRecord& record, Transform* transform)
{
    // The old transform is looked up by id, so one destroyed in the meantime comes back as null
    // and not as a stale pointer. A transformSystem above kFlareSystemLight registers no interest.
    Transform* old = object_cast<Transform>(Object::IDToPointer(record.transform));
    if (record.transformSystem <= kFlareSystemLight)
        TransformHierarchyChangeDispatch::MoveSystemInterest(m_HierarchySystems[record.transformSystem], old,
                                                             transform);
    record.transform = transform != nullptr ? transform->GetInstanceID() : kInstanceIDNone;
}

void FlareManager::OnTransformsReplaced(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // The change names a slot in a hierarchy; the Transform now in that slot leads to the game
        // object and to the flares that must follow it.
        Transform* transform = accesses[i].hierarchy->mainThreadOnlyTransformPointers[accesses[i].index];
        GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (go == nullptr)
            continue;
        const LensFlare* lens = go->QueryComponent<LensFlare>();
        const Light* light = go->QueryComponent<Light>();
        // One object may carry both a lens flare and a light, so both handles are tried. A missing
        // component gives -1, and a handle that is out of range or released is passed over.
        for (int32_t handle :
             {lens != nullptr ? lens->GetHandle() : -1, light != nullptr ? light->GetFlareHandle() : -1})
            if (handle >= 0 && size_t(handle) < m_Records.size() && m_Records[size_t(handle)].inUse)
                SetTransform(m_Records[size_t(handle)], transform);
    }
}

int32_t FlareManager::AddFlare(uint32_t transformSystem)
{
    // Released slots are used again before the list grows. Their fades return to 0 for every
    // camera, so a new flare does not appear with its predecessor's brightness.
    for (size_t i = 0; i < m_Records.size(); ++i)
        if (!m_Records[i].inUse)
        {
            m_Records[i].inUse = true;
            for (auto& entry : m_CameraFades)
                entry.second[i] = 0.0f;
            return int32_t(i);
        }
    m_Records.push_back(FlareRecord{ColorRGBAf(1, 1, 1, 1), Vector3f(0, 0, 0), kInstanceIDNone, kInstanceIDNone,
                                    0xFFFFFFFFu, 0.0f, 3.0f, transformSystem, false, true});
    // Each camera's fades grow with the records; UpdateVisibility and RenderFlares index them by
    // record without a check.
    for (auto& entry : m_CameraFades)
        entry.second.push_back(0.0f);
    return int32_t(m_Records.size() - 1);
}

void FlareManager::UpdateFlare(int32_t index, Flare* flare, Transform* transform, bool directional,
                               const ColorRGBAf& color, uint32_t ignoreLayers, float brightness, float fadeSpeed)
{
    // Handle -1, held by components that are not registered, ends here without effect.
    if (index < 0 || size_t(index) >= m_Records.size())
        return;
    FlareRecord& record = m_Records[size_t(index)];
    record.inUse = true;
    record.flare = flare != nullptr ? flare->GetInstanceID() : kInstanceIDNone;
    SetTransform(record, transform);
    record.directional = directional;
    record.color = color;
    record.ignoreLayers = ignoreLayers;
    record.brightness = brightness;
    record.fadeSpeed = fadeSpeed;
}

void FlareManager::ReleaseFlare(int32_t index)
{
    if (index < 0 || size_t(index) >= m_Records.size())
        return;
    // The interest in the transform is given up before the slot is freed. The record itself stays
    // in the list, because erasing it would shift the handles of later flares.
    SetTransform(m_Records[size_t(index)], nullptr);
    m_Records[size_t(index)].inUse = false;
}

void FlareManager::AddCamera(Camera& camera)
{
    // Starts every flare at 0 so that it fades in; adding a camera again resets its fades.
    m_CameraFades[camera.GetInstanceID()] = std::vector<float>(m_Records.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    m_CameraFades.erase(camera.GetInstanceID());
}

const std::vector<float>* FlareManager::GetFades(const Camera& camera) const
{
    const auto found = m_CameraFades.find(camera.GetInstanceID());
    return found != m_CameraFades.end() ? &found->second : nullptr;
}

void FlareManager::UpdateVisibility(Camera& camera)
{
    const auto found = m_CameraFades.find(camera.GetInstanceID());
    // A camera that was not added has no fades to update, so it costs no rays.
    if (found == m_CameraFades.end())
        return;
    std::vector<float>& fades = found->second;
    Transform* cameraTransform =
        camera.GetGameObjectPtr() != nullptr ? camera.GetGameObject().GetTransformPtr() : nullptr;
    const Vector3f cameraPosition = cameraTransform != nullptr ? cameraTransform->GetPosition() : Vector3f(0, 0, 0);

    std::vector<VisibilityBatch> batches;
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        FlareRecord& record = m_Records[i];
        if (!record.inUse)
            continue;
        Transform* transform = object_cast<Transform>(Object::IDToPointer(record.transform));
        // When the transform is gone the last known point stays in use.
        if (transform != nullptr)
            record.worldPoint =
                record.directional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->GetPosition();
        // For a directional flare the projected point lies one unit from the camera along the
        // light's direction, which is all that matters for its place on the screen.
        const Vector3f viewport =
            camera.WorldToViewportPoint(record.directional ? cameraPosition + record.worldPoint : record.worldPoint);
        // A batch is started whenever the last one holds ten: 23 flares give batches of 10, 10 and
        // 3.
        if (batches.empty() || batches.back().count == kFlaresPerVisibilityJob)
            batches.push_back(VisibilityBatch{{}, 0});
        batches.back().items[batches.back().count++] = VisibilityItem{
            viewport, record.worldPoint, record.directional, record.ignoreLayers, record.fadeSpeed, &fades[i]};
    }
    if (batches.empty())
        return;
    // Outside play, or without a time manager, the time step is 1: at a speed of 3 a fade then
    // reaches 0 or 1 in a single update.
    TimeManager* time = GetTimeManagerPtr();
    VisibilityPass pass{batches.data(),
                        camera.GetFar(),
                        cameraPosition,
                        camera.GetGameObjectPtr(),
                        IsWorldPlaying() && time != nullptr ? time->GetDeltaTime() : 1.0f,
                        GetIRaycast(),
                        GetIPhysics2D(),
                        0};
    if (pass.physics2D != nullptr && pass.sceneOf != nullptr)
        pass.scene2D = pass.physics2D->GetPhysicsSceneHandle(*pass.sceneOf);
    // The rays are cast from jobs: each physics module syncs its transforms once here and not by itself
    // during the pass.
    IPhysics* physics = GetIPhysics();
    IPhysics2D* physics2D = pass.physics2D;
    const bool autoSync = physics != nullptr && physics->GetAutoSyncTransforms();
    const bool autoSync2D = physics2D != nullptr && physics2D->GetAutoSyncTransforms();
    if (autoSync)
        physics->SyncTransforms();
    if (physics2D != nullptr)
        physics2D->AutoSyncTransforms();
    if (physics != nullptr)
        physics->SetAutoSyncTransforms(false);
    if (physics2D != nullptr)
        physics2D->SetAutoSyncTransforms(false);
    // A single batch runs on this thread. Several go to the job queue and are waited for here,
    // since they use the local pass and batches.
    if (JobQueueExists() && batches.size() > 1)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &VisibilityJob, &pass, unsigned(batches.size()));
        CompleteFence(fence);
    }
    else
        for (size_t b = 0; b < batches.size(); ++b)
            VisibilityJob(&pass, unsigned(b));
    // Automatic syncing returns to its earlier setting once the last ray has been cast.
    if (physics != nullptr)
        physics->SetAutoSyncTransforms(autoSync);
    if (physics2D != nullptr)
        physics2D->SetAutoSyncTransforms(autoSync2D);
}

Material* FlareManager::GetFlareMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    Material* material = m_Material;
    // The material left by the call is stored, so the next frame starts from it. Null is returned
    // when it has no shader, and RenderFlares then draws nothing.
    GraphicsSettings::PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Shader,
                                                   material, 1);
    m_Material = PPtr<Material>(material);
    return material != nullptr && material->GetShader() != nullptr ? material : nullptr;
}

void FlareManager::ReleaseFlareMaterial()
{
    if (Material* material = m_Material)
        DestroyObjectHighLevel(material);
    // Cleared as well as destroyed, so a later GetFlareMaterial starts from no material.
    m_Material = PPtr<Material>();
}

int32_t FlareManager::RenderFlares(Camera& camera, const Matrix4x4f& view)
{
    Material* material = GetFlareMaterial();
    MeshVertexFormat* format = DrawUtil::GetColorTexCoordVertexFormat();
    if (material == nullptr || format == nullptr || !HasGfxDevice())
        return 0;
    const RenderSettings* settings = GetRenderSettingsPtr();
    const float fogDensity = settings != nullptr && settings->GetFog() ? settings->GetFogDensity() : 0.0f;
    const float directionalDistance = camera.GetNear() * 2.0f;
    // The fades advance by one step for each call that gets this far, so rendering the same camera
    // twice in a frame fades twice as fast.
    UpdateVisibility(camera);
    const std::vector<float>* fades = GetFades(camera);
    if (m_Records.empty() || fades == nullptr)
        return 0;

    struct Collected
    {
        const FlareRecord* record;
        Flare* flare;
        Texture* texture;
        float fade;
    };
    // The entries point into m_Records, so no flare may be added until this function is done with
    // them.
    std::vector<Collected> collected;
    uint32_t elementTotal = 0;
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        const FlareRecord& record = m_Records[i];
        // The negated test skips a fade that is not a number as well as one of 0.
        if (!record.inUse || !((*fades)[i] > 0.0f))
            continue;
        Flare* flare = object_cast<Flare>(Object::IDToPointer(record.flare));
        Texture* texture = flare != nullptr ? flare->GetTexture() : nullptr;
        if (texture == nullptr)
            continue;
        collected.push_back(Collected{&record, flare, texture, (*fades)[i]});
        elementTotal += uint32_t(flare->GetElements().size());
    }
    if (collected.empty() || elementTotal == 0)
        return 0;

    const size_t count = collected.size();
    // One allocation holds header, records, inputs and copied elements in that order, so a single
    // free releases it all. The pointers below are placed by the same sums.
    const size_t bytes = kHeaderSize + count * sizeof(DynamicVBOGeometryJobRecord) +
                         count * sizeof(FlareGeometryInput) + elementTotal * sizeof(FlareElement);
    uint8_t* block = static_cast<uint8_t*>(ZORVA_MALLOC(kMemTempJobAlloc, bytes));
    FlareJobHeader* header = new (block) FlareJobHeader{nullptr};
    DynamicVBOGeometryJobRecord* records = reinterpret_cast<DynamicVBOGeometryJobRecord*>(block + kHeaderSize);
    header->inputs = reinterpret_cast<FlareGeometryInput*>(records + count);
    FlareElement* elements = reinterpret_cast<FlareElement*>(header->inputs + count);
    const bool linear = GetActiveColorSpace() == 1;
    const bool stereo = camera.IsStereoEnabled();
    for (size_t i = 0; i < count; ++i)
    {
        const Collected& c = collected[i];
        const std::vector<FlareElement>& source = c.flare->GetElements();
        // The jobs read these copies, not the Flare objects, so they do not depend on the assets'
        // element lists.
        std::copy(source.begin(), source.end(), elements);
        // A texture reporting no size counts as one texel, which avoids a division by zero; a
        // width of 256 gives a half texel of 0.5 / 256.
        const float width = float(std::max(c.texture->GetDataWidth(), 1));
        const float height = float(std::max(c.texture->GetDataHeight(), 1));
        header->inputs[i] = FlareGeometryInput{view,
                                               c.record->brightness * c.fade,
                                               c.record->color,
                                               c.flare->GetTextureLayout(),
                                               fogDensity,
                                               directionalDistance,
                                               c.record->directional,
                                               c.flare->GetUseFog(),
                                               linear,
                                               c.record->worldPoint,
                                               0.5f / width,
                                               0.5f / height,
                                               elements,
                                               uint32_t(source.size()),
                                               stereo};
        // Four vertices and six 16-bit indices per element. The buffer pointers start as null, the
        // state FillFlareGeometry checks for.
        records[i] = DynamicVBOGeometryJobRecord{
            nullptr, nullptr, int32_t(4 * source.size()), int32_t(6 * source.size()), int32_t(sizeof(FlareVertex)), 2};
        elements += source.size();
    }

    GfxDevice& device = GetGfxDevice();
    // The device's dynamic buffer owns the thread buffers reserved below and releases them with the device.
    if (device.GetDynamicVBO() == nullptr)
    {
        // Nothing has been scheduled yet, so the block is still this function's to free; after
        // scheduling, that falls to the callback passed with the job.
        FreeFlareJob(records);
        return 0;
    }
    // All flares share one vertex and one index chunk, sized for the sum of their elements.
    DynamicBufferHandle vertexChunk =
        BeginDynamicBufferWrite(device, kDynamicBufferVertex, 4 * elementTotal, uint32_t(sizeof(FlareVertex)));
    DynamicBufferHandle indexChunk = BeginDynamicBufferWrite(device, kDynamicBufferIndex, 6 * elementTotal, 2);
    uint32_t fence = AllocateGeometryJobFenceNumber();
    device.ScheduleDynamicVBOGeometryJobs(fence, &FillFlareGeometry, &FreeFlareJob, nullptr, records, int32_t(count),
                                          &vertexChunk, &indexChunk);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Camera-space quads draw through an identity view; a stereo camera's world-space ones through the eye's.
    if (!stereo)
        device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    static const int32_t kFlareTexture = GetPropertyID("_FlareTexture");
    std::vector<DrawRange> ranges;
    int32_t channels = -1, draws = 0;
    // Draws the ranges gathered under the current pass. They are thrown away, not drawn, when the
    // pass gave no vertex channels.
    auto flush = [&]()
    {
        if (!ranges.empty() && channels >= 0)
        {
            device.DrawDynamicGeometry(vertexChunk, uint32_t(sizeof(FlareVertex)), indexChunk, 0, fence, ranges.data(),
                                       int32_t(ranges.size()),
                                       format->GetVertexDeclaration(device, uint32_t(channels)));
            ++draws;
        }
        ranges.clear();
    };
    Texture* previous = nullptr;
    uint32_t elementsBefore = 0;
    for (const Collected& c : collected)
    {
        // The waiting ranges belong to the previous texture, so they are drawn before the material
        // changes. Only neighbours are merged: textures A, A, B, A take three draws.
        if (c.texture != previous)
        {
            flush();
            material->SetTexture(kFlareTexture, c.texture);
            channels = material->SetPass(0);
            previous = c.texture;
        }
        const uint32_t n = uint32_t(c.flare->GetElements().size());
        // Offsets count the elements before this flare: after 3 of them the indices start at byte
        // 3 * 6 * 2 = 36 and the base vertex is 12.
        ranges.push_back(DrawRange{0, 12 * elementsBefore, 6 * n, 4 * elementsBefore, 0, 4 * n, 0});
        elementsBefore += n;
    }
    flush();
    // A pass that could not be applied leaves the job to complete here.
    device.CompleteGeometryJob(fence);
    // The saved matrices go back last, after the final draw has used the temporary ones.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    return draws;
}

// ---------------------------------------------------------------------------------------------------------------
// Flare asset

template <class TransferFunction> void FlareElement::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order in the serialized data, so a field moved here no
    // longer matches stored assets. The four flags are followed by an alignment.
    transfer.Transfer(m_ImageIndex, "m_ImageIndex");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
    transfer.Align();
}

ZORVA_IMPLEMENT_OBJECT(Flare, 121, kTypeNoFlags)

template <class TransferFunction> void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture");
    transfer.Transfer(m_TextureLayout, "m_TextureLayout");
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Align();
    transfer.Transfer(m_UseFog, "m_UseFog");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Flare)

Flare::Flare(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

void Flare::Reset()
{
    Super::Reset();
    // A new asset has one default element, so it can draw as soon as a texture is set.
    m_Elements.assign(1, FlareElement());
    m_TextureLayout = 0;
    m_UseFog = true;
}

Texture* Flare::GetTexture() const
{
    return m_FlareTexture;
}

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = PPtr<Texture>(texture);
}

// ---------------------------------------------------------------------------------------------------------------
// LensFlare

ZORVA_IMPLEMENT_OBJECT(LensFlare, 123, kTypeNoFlags)

template <class TransferFunction> void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    transfer.TransferWithTypeString(m_IgnoreLayers, "m_IgnoreLayers", "BitField");
    transfer.Transfer(m_Directional, "m_Directional");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(LensFlare)

LensFlare::LensFlare(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void LensFlare::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    m_IgnoreLayers = 6;
    m_Directional = false;
}

void LensFlare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // With the lowest bit of the mode set no refresh is done here; AddToManager does its own when
    // it registers the flare.
    if ((mode & 1) == 0)
        Refresh();
}

void LensFlare::Refresh()
{
    // Without a handle the component is not registered: setters merely store their value, and the
    // next AddToManager passes everything on.
    if (m_Handle == -1)
        return;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    GetFlareManager().UpdateFlare(m_Handle, m_Flare, transform, m_Directional, m_Color, m_IgnoreLayers, m_Brightness,
                                  m_FadeSpeed);
}

void LensFlare::AddToManager()
{
    // The handle must be stored before the refresh, which returns at once while it is -1.
    m_Handle = GetFlareManager().AddFlare(kFlareSystemLensFlare);
    Refresh();
}

void LensFlare::RemoveFromManager()
{
    GetFlareManager().ReleaseFlare(m_Handle);
    // Forgetting the handle keeps later setters from writing to a slot that may by then belong to
    // another flare.
    m_Handle = -1;
}

void LensFlare::SetFlare(Flare* flare)
{
    m_Flare = PPtr<Flare>(flare);
    Refresh();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    Refresh();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    Refresh();
}

void LensFlare::SetFadeSpeed(float speed)
{
    m_FadeSpeed = speed;
    Refresh();
}

void LensFlare::SetIgnoreLayers(uint32_t layers)
{
    m_IgnoreLayers = layers;
    Refresh();
}

void LensFlare::SetDirectional(bool directional)
{
    m_Directional = directional;
    Refresh();
}

// ---------------------------------------------------------------------------------------------------------------
// FlareLayer

ZORVA_IMPLEMENT_OBJECT(FlareLayer, 124, kTypeNoFlags)

template <class TransferFunction> void FlareLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(FlareLayer)

FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void FlareLayer::AddToManager()
{
    // The layer works through the camera on its own game object; without one it does nothing.
    if (Camera* camera = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Camera>() : nullptr)
        GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    // This discards the camera's fades, so flares fade in from 0 when the layer is added again.
    if (Camera* camera = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Camera>() : nullptr)
        GetFlareManager().RemoveCamera(*camera);
}
