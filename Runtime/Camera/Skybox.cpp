/*
 * Draws a skybox material around a camera, as six cube faces when the active subshader has exactly
 * six passes and as a sphere otherwise. RenderSkyboxMaterial is the entry point: it saves the
 * device's matrices, sets a projection and a world matrix centred on the camera, writes the sun's
 * vectors, draws, and puts the matrices back. The cube and sphere buffers are built on first use
 * and cached for one device until ReleaseSkyboxGeometry runs or another device appears. The Skybox
 * component itself only stores the material.
 */
#include "Runtime/Camera/Skybox.h"

#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(Skybox, 45, kTypeNoFlags)

template <class TransferFunction> void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Skybox)

Skybox::Skybox(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Skybox::~Skybox() = default;

// A null result is acceptable to RenderSkyboxMaterial, which then draws nothing.
Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox.Dereference();
}

void Skybox::SetMaterial(Material* material)
{
    m_CustomSkybox = PPtr<Material>(material);
}

namespace
{
ProfilerMarker s_RenderSkyboxMarker(kProfilerCategoryRender, "Camera.RenderSkybox");

// Built-in vectors the skybox writes: the main light's direction and colour.
constexpr int32_t kBuiltinLightPosition = 34;
constexpr int32_t kBuiltinLightColor = 35;
// The device's depth precision factor is 1 on every device here.
constexpr float kInfiniteProjectionEpsilon = 1e-6f;

// All four bytes are 255, so the colour reads the same in any channel order.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Six faces of two triangles, three vertices each.
constexpr int32_t kCubeVertexCount = 36;

struct CubeVertex
{
    float position[3];
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(CubeVertex) == 24, "the cube shares the 24-byte format of the draw utilities");

// The field order must match the byte offsets in SphereChannels: position at 0, colour at 12,
// texture coordinate at 16.
struct SphereVertex
{
    float position[3];
    uint32_t color;
    float uv[3];
};
static_assert(sizeof(SphereVertex) == 28, "seven words a vertex");

// Describes SphereVertex to the device. The texture coordinate has three components because it
// carries a direction, not a place on a flat image.
VertexChannelsInfo SphereChannels()
{
    VertexChannelsInfo channels = {};
    channels.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    channels.channels[kVertexChannelColor] = ChannelInfo{0, 12, kVertexFormatUNorm8, 4};
    channels.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 16, kVertexFormatFloat32, 3};
    return channels;
}
StaticMeshVertexFormat s_SphereFormat(SphereChannels());

struct SkyboxGeometry
{
    // The device that made the buffers; a buffer of another device is never used or freed.
    GfxDevice* device = nullptr;
    // Both buffers stay null until first needed, and also when creating them failed, so the next
    // draw tries again.
    GfxBuffer* cube = nullptr;
    GfxBuffer* sphere = nullptr;
    // Stays 0 while there is no sphere buffer, which makes DrawVertices skip the draw.
    int32_t sphereVertexCount = 0;
};
SkyboxGeometry s_Geometry;

// Corners A, B, C, D of each face, drawn as A, B, C, A, C, D.
const float kFaceCorners[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
};
const int32_t kFaceOrder[6] = {0, 1, 2, 0, 2, 3};
// Indexed by corner, like the inner rows of kFaceCorners: A takes (0, 1) and C, diagonally
// opposite, takes (1, 0).
const float kFaceUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

// Returns null when the device cannot create the buffer. Both callers pass temporary storage that
// is gone soon after the call, so the contents must be handed over here.
GfxBuffer* CreateVertexBuffer(GfxDevice& device, const void* data, uint32_t size, uint32_t stride)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = kGfxBufferTargetVertex;
    desc.stride = stride;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, data, 0);
    return buffer;
}

// The geometry of the current device: what another device made is forgotten (that device freed it).
SkyboxGeometry& CurrentGeometry(GfxDevice& device)
{
    // The old device pointer is only compared, never dereferenced, as that device may no longer
    // exist.
    if (s_Geometry.device != &device)
        s_Geometry = SkyboxGeometry{&device, nullptr, nullptr, 0};
    return s_Geometry;
}

GfxBuffer* GetCubeBuffer(GfxDevice& device)
{
    SkyboxGeometry& geometry = CurrentGeometry(device);
    if (geometry.cube == nullptr)
    {
        CubeVertex vertices[kCubeVertexCount];
        for (int32_t face = 0; face < 6; ++face)
        {
            for (int32_t k = 0; k < 6; ++k)
            {
                const int32_t corner = kFaceOrder[k];
                // Each face fills six consecutive vertices, face 2 taking 12 to 17.
                // RenderSkyboxFace relies on this to draw one face by offset.
                CubeVertex& v = vertices[face * 6 + k];
                std::copy(kFaceCorners[face][corner], kFaceCorners[face][corner] + 3, v.position);
                v.color = kWhite;
                v.uv[0] = kFaceUV[corner][0];
                v.uv[1] = kFaceUV[corner][1];
            }
        }
        geometry.cube = CreateVertexBuffer(device, vertices, sizeof(vertices), sizeof(CubeVertex));
    }
    return geometry.cube;
}

GfxBuffer* GetSphereBuffer(GfxDevice& device, int32_t& vertexCount)
{
    SkyboxGeometry& geometry = CurrentGeometry(device);
    if (geometry.sphere == nullptr)
    {
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        BuildSkySphereTriangles(positions);
        dynamic_array<SphereVertex> vertices(kMemTempAlloc);
        // The elements start uninitialised, which is fine because the loop below writes every one.
        vertices.resize_uninitialized(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const Vector3f& p = positions[i];
            // The position doubles as the texture coordinate: on a unit sphere around the origin
            // it is also the direction to sample the sky in.
            vertices[i] = SphereVertex{{p.x, p.y, p.z}, kWhite, {p.x, p.y, p.z}};
        }
        geometry.sphere = CreateVertexBuffer(device, vertices.data(), uint32_t(vertices.size() * sizeof(SphereVertex)),
                                             sizeof(SphereVertex));
        geometry.sphereVertexCount = geometry.sphere != nullptr ? int32_t(vertices.size()) : 0;
    }
    vertexCount = geometry.sphereVertexCount;
    return geometry.sphere;
}

// A pass the material switched off by its light mode.
bool IsPassDisabled(const SharedMaterialData& data, const ShaderPass& pass)
{
    // A pass without a light mode tag can never be switched off this way.
    const ShaderTagID mode = pass.GetTag(shadertag::kLightMode);
    return mode.IsValid() &&
           std::find(data.m_DisabledPasses.begin(), data.m_DisabledPasses.end(), mode) != data.m_DisabledPasses.end();
}

// Draws a range of unindexed triangles. The channels value comes from SetPassWithShader and
// selects the vertex declaration that suits the pass just set, so the pass has to be set first.
void DrawVertices(GfxDevice& device, GfxBuffer* buffer, uint32_t stride, MeshVertexFormat* format, int32_t channels,
                  int32_t firstVertex, int32_t vertexCount)
{
    // A buffer that could not be created ends here, so callers need no check of their own.
    if (buffer == nullptr || format == nullptr || vertexCount == 0)
        return;
    VertexDeclaration* declaration = format->GetVertexDeclaration(device, uint32_t(channels));
    const DrawRange range = {kDrawTopologyTriangles, 0, 0, 0, uint32_t(firstVertex), uint32_t(vertexCount), 0};
    GfxBuffer* streams[1] = {buffer};
    const uint32_t strides[1] = {stride};
    device.DrawBuffers(nullptr, 0, streams, strides, 1, &range, 1, declaration);
}

// The camera's projection with the near plane pulled in and the far plane at infinity.
Matrix4x4f InfiniteSkyProjection(const Camera& camera)
{
    const float nearPlane = 0.01f * camera.GetNear();
    Matrix4x4f projection;
    // An orthographic camera's field of view and aspect are not used. The depth and perspective
    // terms below still apply to it, since parallel rays would show a single sky direction across
    // the whole view.
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        projection =
            camera.CalculateProjection(nearPlane, camera.GetFar(), camera.GetFieldOfView(), camera.GetAspect());
    const float epsilon = kInfiniteProjectionEpsilon;
    // Together these terms map the near plane to depth -1 and infinite distance to 1 - epsilon. A
    // point at view z = -n, n being the near plane, gives -n over a w of n. Without the epsilon,
    // distant sky would land right on the far limit, where rounding could clip it.
    projection.Get(2, 2) = epsilon - 1.0f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = nearPlane * (epsilon - 2.0f);
    return projection;
}

// With no sun the colour is black and the direction (0, 0, -1), so values from an earlier camera
// do not linger. What is written here stays set after the sky is drawn; only the matrices are
// restored.
void SetSunParameters(GfxDevice& device, const Camera& camera)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    ColorRGBAf color(0, 0, 0, 0);
    Vector3f direction(0, 0, -1);
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (const Light* sun = settings != nullptr ? settings->GetSun(camera.GetCullingMask()) : nullptr)
    {
        color = sun->GetLightData().finalColor;
        // Rotating (0, 0, -1) gives the reverse of the transform's forward axis, which points back
        // toward the sun. The w of 0 written below marks a direction rather than a position.
        if (Transform* transform = sun->GetGameObject().GetTransformPtr())
            direction = RotateVectorByQuat(transform->GetRotation(), direction);
    }
    values.SetVector(kBuiltinLightColor, color.r, color.g, color.b, color.a);
    values.SetVector(kBuiltinLightPosition, direction.x, direction.y, direction.z, 0.0f);
    // The vectors were written straight into the device's block, so it has to be flagged as
    // changed by hand.
    values.dirty = 1;
}

// Normalising pushes the point back onto the unit sphere. The inputs must not be opposite points,
// whose sum is zero; the edges split here start at 90 degrees and only get shorter.
Vector3f Midpoint(const Vector3f& a, const Vector3f& b)
{
    return Normalize((a + b) * 0.5f);
}

void PushTriangle(dynamic_array<Vector3f>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// Triangles that reach no higher than the threshold are halved along the two edges of their odd vertex.
void RefineNearHorizon(const dynamic_array<Vector3f>& in, float threshold, dynamic_array<Vector3f>& out)
{
    out.clear();
    // Written as t + 2 < size because size() - 2 would wrap around for an empty array.
    for (size_t t = 0; t + 2 < in.size(); t += 3)
    {
        const Vector3f v[3] = {in[t], in[t + 1], in[t + 2]};
        // One vertex above the threshold, in height or in depth below the horizon, is enough to
        // keep the whole triangle as it is.
        if (std::max({std::fabs(v[0].y), std::fabs(v[1].y), std::fabs(v[2].y)}) > threshold)
        {
            PushTriangle(out, v[0], v[1], v[2]);
            continue;
        }
        int32_t odd = 0;
        // Starting below zero lets a triangle with three equal heights pick vertex 0. Ties keep
        // the earlier vertex.
        float largest = -1.0f;
        for (int32_t i = 0; i < 3; ++i)
        {
            // The odd vertex differs most in height from the other two. Heights 0, 0 and 0.4 give
            // sums 0.4, 0.4 and 0.8, so the third is chosen.
            const float difference = std::fabs(v[i].y - v[(i + 1) % 3].y) + std::fabs(v[i].y - v[(i + 2) % 3].y);
            if (difference > largest)
            {
                largest = difference;
                odd = i;
            }
        }
        // P, Q, R keep the triangle's winding.
        const Vector3f& p = v[odd];
        const Vector3f& q = v[(odd + 1) % 3];
        const Vector3f& r = v[(odd + 2) % 3];
        const Vector3f pq = Midpoint(p, q), pr = Midpoint(p, r);
        // Cuts off the tip at p and leaves the quad pq, q, r, pr.
        PushTriangle(out, p, pq, pr);
        // Splits that quad along its shorter diagonal, pq to r or q to pr, which avoids thin
        // triangles. Either way one triangle becomes three and the edge from q to r stays whole.
        if (SqrMagnitude(pq - r) <= SqrMagnitude(q - pr))
        {
            PushTriangle(out, pq, q, r);
            PushTriangle(out, pq, r, pr);
        }
        else
        {
            PushTriangle(out, pq, q, pr);
            PushTriangle(out, q, r, pr);
        }
    }
}
} // namespace

// Starts from an octahedron of 8 triangles; two rounds of splitting each into four give 32 and
// then 128. The result is a plain triangle list with shared corners repeated, which is why it can
// be drawn without an index buffer.
void BuildSkySphereTriangles(dynamic_array<Vector3f>& positions)
{
    const Vector3f up(0, 1, 0), down(0, -1, 0);
    const Vector3f ring[4] = {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(-1, 0, 0), Vector3f(0, 0, -1)};
    dynamic_array<Vector3f> current(kMemTempAlloc), next(kMemTempAlloc);
    for (int32_t i = 0; i < 4; ++i)
    {
        // The upper and lower halves walk the ring in opposite directions so that all eight
        // triangles wind the same way, with right-hand normals pointing outward.
        PushTriangle(current, up, ring[(i + 1) % 4], ring[i]);
        PushTriangle(current, down, ring[i], ring[(i + 1) % 4]);
    }
    for (int32_t split = 0; split < 2; ++split)
    {
        next.clear();
        for (size_t t = 0; t + 2 < current.size(); t += 3)
        {
            // These references into current stay valid because only next grows inside the loop.
            const Vector3f &a = current[t], &b = current[t + 1], &c = current[t + 2];
            const Vector3f ab = Midpoint(a, b), bc = Midpoint(b, c), ca = Midpoint(c, a);
            // Three corner triangles and the middle one, each listed in the parent's winding.
            PushTriangle(next, a, ab, ca);
            PushTriangle(next, ab, b, bc);
            PushTriangle(next, ca, bc, c);
            PushTriangle(next, ab, bc, ca);
        }
        current.swap(next);
    }
    // The second pass works on the output of the first, so triangles within 0.25 of the horizon
    // plane are cut again. The arrays swap roles, which leaves the final list in current.
    RefineNearHorizon(current, 0.5f, next);
    RefineNearHorizon(next, 0.25f, current);
    positions.assign(current.begin(), current.end());
}

// The face number is both the pass index and the position of the face in the cube buffer, so the
// pass order has to match the rows of kFaceCorners. Matrices and sun vectors must be set
// beforehand, as RenderSkyboxMaterial does.
void RenderSkyboxFace(Material& material, int32_t face, ShaderPassContext& context)
{
    Shader* shader = material.GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr || impl->GetSubShaderCount() == 0)
        return;
    const SubShader& subShader = impl->GetActiveSubShader();
    // Protects a direct call with a face the active subshader has no pass for.
    if (face < 0 || face >= subShader.GetPassCount())
        return;
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* cube = GetCubeBuffer(device);
    ShaderPass& pass = *subShader.GetPass(face);
    SharedMaterialData* data = material.AcquireSharedMaterialData();
    // The shared data is needed only for this check, so the reference is given back before either
    // way out.
    const bool disabled = data != nullptr && IsPassDisabled(*data, pass);
    if (data != nullptr)
        data->Release();
    if (disabled)
        return;
    const int32_t channels = material.SetPassWithShader(pass, context, shader, face);
    // A negative result means the pass could not be set, so there is no channel mask to draw with.
    if (channels < 0)
        return;
    DrawVertices(device, cube, sizeof(CubeVertex), DrawUtil::GetColorTexCoordVertexFormat(), channels, face * 6, 6);
}

void RenderSkyboxSphere(Material& material, ShaderPassContext& context)
{
    Shader* shader = material.GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr || impl->GetSubShaderCount() == 0)
        return;
    const SubShader& subShader = impl->GetActiveSubShader();
    GfxDevice& device = GetGfxDevice();
    // One reference is held across all passes and released after the loop. The loop therefore
    // skips passes with continue; a return inside it would leak the reference.
    SharedMaterialData* data = material.AcquireSharedMaterialData();
    for (int32_t i = 0; i < subShader.GetPassCount(); ++i)
    {
        ShaderPass& pass = *subShader.GetPass(i);
        const int32_t type = pass.GetPassType();
        // Only these three pass types are drawn, so a shader's passes for other purposes do not
        // end up in the sky.
        if (type != kPassAlways && type != kPassVertex && type != kPassForwardBase)
            continue;
        if (data != nullptr && IsPassDisabled(*data, pass))
            continue;
        const int32_t channels = material.SetPassWithShader(pass, context, shader, i);
        if (channels < 0)
            continue;
        int32_t vertexCount = 0;
        // Asked for only when a pass is really drawn, so the sphere is not built for a material
        // whose passes are all skipped. Later passes get the cached buffer.
        GfxBuffer* sphere = GetSphereBuffer(device, vertexCount);
        DrawVertices(device, sphere, sizeof(SphereVertex), s_SphereFormat.GetVertexFormat(), channels, 0, vertexCount);
    }
    if (data != nullptr)
        data->Release();
}

void RenderSkyboxMaterial(Material* material, const Camera& camera, ShaderPassContext& context)
{
    ProfilerMarkerScope scope(s_RenderSkyboxMarker);
    if (material == nullptr || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Saved before anything changes, because the code below overwrites all three and the caller's
    // drawing goes on with them.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    // A stereo eye keeps its own projection unless the VR device has the sky use the per-eye far projection:
    // the sky then sits just inside the far plane, corners included.
    IVRDevice* vr = GetIVRDevice();
    const bool eyeProjection = camera.IsStereoEnabled() && vr != nullptr && !vr->UsesSkyboxStereoProjection();
    // A cube corner lies sqrt(3) times the scale away, and 0.57735026 is 1/sqrt(3). With a far
    // plane of 1000 the scale is about 571.6 and the corners sit at 990, inside the plane. In the
    // other case the far plane is at infinity, so ten times the far distance cannot be clipped by
    // it.
    const float scale = eyeProjection ? 0.99f * camera.GetFar() * 0.57735026f : 10.0f * camera.GetFar();
    Vector3f position(0, 0, 0);
    if (Transform* transform = camera.GetGameObject().GetTransformPtr())
        position = transform->GetPosition();
    Matrix4x4f world;
    // The scale fills the whole matrix, so the translation goes in afterwards. Centring on the
    // camera cancels its movement, and the sky never seems to come closer.
    world.SetScale(Vector3f(scale, scale, scale));
    world.Get(0, 3) = position.x;
    world.Get(1, 3) = position.y;
    world.Get(2, 3) = position.z;
    device.SetProjectionMatrix(eyeProjection ? savedProjection : InfiniteSkyProjection(camera));
    // The view-projection is formed when the view is set.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(world);
    SetSunParameters(device, camera);

    Shader* shader = material->GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    // Exactly six passes mean one per cube face. Any other count, and a missing shader, goes to
    // the sphere path, which does its own checks and draws nothing without a shader.
    if (impl != nullptr && impl->GetSubShaderCount() != 0 && impl->GetActiveSubShader().GetPassCount() == 6)
    {
        for (int32_t face = 0; face < 6; ++face)
            RenderSkyboxFace(*material, face, context);
    }
    else
        RenderSkyboxSphere(*material, context);

    // The projection goes back before the view, for the same reason as above: the other order
    // would leave the combined matrix built from the sky's projection.
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void ReleaseSkyboxGeometry()
{
    // HasGfxDevice is asked before GetGfxDevice, and the buffers are deleted only on the device
    // that made them.
    if (s_Geometry.device != nullptr && HasGfxDevice() && &GetGfxDevice() == s_Geometry.device)
    {
        if (s_Geometry.cube != nullptr)
            s_Geometry.device->DeleteBuffer(s_Geometry.cube);
        if (s_Geometry.sphere != nullptr)
            s_Geometry.device->DeleteBuffer(s_Geometry.sphere);
    }
    // Forgets the pointers in every case, even when nothing was deleted, so the next draw builds
    // new buffers instead of using stale ones.
    s_Geometry = SkyboxGeometry();
}
