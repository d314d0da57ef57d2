#pragma once
// The built-in render loop's front door. DoRenderLoop turns a camera's render-node queue into two flat lists
// of render objects (one per material slot of every visible node), split at queue 2500 into opaque and
// transparent, draws the opaque list with the loop of the camera's rendering path, then the skybox, the
// opaque image effects and the transparent list, in that fixed order.
//
// The per-render RenderLoopContext lives in temporary job memory and is counted: the graphics jobs of the
// loops hold references to it and read the camera only through what it copied.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class Camera;
class CullResults;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class ShaderPassContext;
class SharedMaterialData;
struct PreparedRenderData;
struct RenderLoopContext;

// A replacement shader and the tag that picks its sub-shader; no shader: each material's own.
struct ReplacementPair
{
    Shader* shader = nullptr;
    ShaderTagID tag;
};

// The sub-shader of the material's shader (its active one), or with a replacement shader the first of its
// sub-shaders whose value of the tag is the material's (the material's override, else its shader's active
// sub-shader's); -1 when there is none. A replacement without a tag draws with its first sub-shader.
int32_t FindReplacementSubShader(Shader* materialShader, const ReplacementPair& replacement,
                                 const SharedMaterialData& material);

// One (visible node, material slot) of a camera's render.
struct RenderObjectEntry
{
    Shader* shader;
    // The material's instance ID in bits 20-31, the 20-bit hash of the slot's custom sheet below.
    uint32_t sortKey;
    uint32_t nodeIndex;
    int16_t renderQueue;
    uint16_t subMeshIndex;
    // -1 until the loop that draws the entry has chosen one.
    int16_t subShaderIndex;
    int32_t rendererPriority;
    // The material slot, shifted left by one.
    uint16_t materialIndexBits;
    // Larger is nearer to the camera (or lower along the custom axis).
    float sortDistance;
    float viewDepth;
    uint32_t instancingKey;
    uint32_t sortingKey;
    uint32_t sortingGroupWord;

    uint32_t GetMaterialIndex() const { return materialIndexBits >> 1; }
};

// One per camera: the context of the render in progress.
struct RenderLoopHolder
{
    RenderLoopContext* context = nullptr;
    Camera* camera = nullptr;
};

struct RenderLoopContext
{
    MemLabelId memLabel;
    std::atomic<int32_t> refCount{1};
    Camera* camera = nullptr;
    // The camera as the culling saw it.
    Matrix4x4f cullingWorldToCamera;
    Matrix4x4f cullingProjection;
    Matrix4x4f worldToCamera;
    Rectf cameraPixelRect;
    Vector3f cameraPosition;
    Vector3f sortAxis;
    int32_t cameraType = 0;
    // 1 perspective, 2 orthographic, 3 along sortAxis; never 0 after SetupRenderLoopSorting.
    int32_t sortMode = 1;
    bool hasReplacementShader = false;
    // The frame the renderers stamp their transform changes with (motion vectors compare it).
    uint32_t frameCounter = 0;
    // The CameraStackTargetType of the stack being rendered.
    int32_t stackTargetType = 2;
    // One reference held.
    PreparedRenderData* preparedRenderData = nullptr;
    RenderNodeQueue* queue = nullptr;
    dynamic_array<RenderObjectEntry> opaqueObjects;
    dynamic_array<RenderObjectEntry> transparentObjects;
    RenderLoopHolder* holder = nullptr;
    // The camera's grabs, prepared with the passes that use them; emptied after the camera.
    GrabPassStorage grabPasses;

    explicit RenderLoopContext(MemLabelId label) : memLabel(label), opaqueObjects(label), transparentObjects(label) {}
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference drops the prepared render data and frees the context.
    void Release();
};

void CreateRenderLoopContext(Camera& camera, PreparedRenderData& data, RenderLoopHolder& holder);
void ReleaseRenderLoopContext(RenderLoopHolder& holder);
void DoRenderLoop(RenderLoopHolder& holder, int32_t renderingPath, CullResults& results);

void SetupRenderLoopSorting(RenderLoopHolder& holder, bool hasReplacementShader);
// Fills the two lists from the context's queue; the sorting state must be set up.
void BuildRenderObjectLists(RenderLoopContext& context, const CullResults& results);
struct RenderObjectDistance
{
    float sortDistance;
    float viewSpaceZ;
};
RenderObjectDistance ComputeRenderObjectDistance(const RenderLoopContext& context, const Vector3f& point,
                                                 float sortingFudge);
void SetCameraViewProjection(Camera& camera, bool useJitteredProjection);
void RenderCameraImageEffects(RenderLoopHolder& holder, bool opaqueOnly);
// Halos join with their manager; there is nothing to draw without one.
void RenderHalos(CullResults& results, Camera& camera);
// The opaque entries a deferred loop handed back, drawn forward.
void RenderLeftoverForwardObjects(int32_t renderingPath, RenderLoopContext& context, CullResults& results,
                                  bool depthHasOwnBuffer, RenderTexture* depthTexture,
                                  RenderTexture* depthNormalsTexture, dynamic_array<RenderObjectEntry>& leftovers);
void RenderForwardObjectsIntoDepthTextures(RenderLoopContext& context, RenderTexture* depthTexture,
                                           RenderTexture* depthNormalsTexture,
                                           const dynamic_array<RenderObjectEntry>& list, bool depthHasOwnBuffer,
                                           bool skipDepth, bool leftoverCall, ShaderPassContext& passContext);

// The context cameras render with: the global one, or a private one while there is no graphics (cameras
// still cull then).
ShaderPassContext& GetCameraRenderPassContext();
