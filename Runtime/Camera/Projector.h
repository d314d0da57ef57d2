#pragma once
// Projects a material onto every renderer inside its frustum. While enabled it is listed by the render
// manager under its material's render queue; when a camera's render-node queue is built it appends one node
// (kind 2, its render queue in the layer field) after the renderers' nodes, and drawing that node draws each
// receiving node's geometry again with the projector's material and the three projector matrices.
//
// Render loops draw a projector node with DrawProjectorNode when their pass reaches its render queue.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Camera;
class Material;
class PageAllocatorBlock;
class RenderNodeQueue;
class ShaderPassContext;
class SharedMaterialData;

// The per-type data of a projector node, in the queue's scratch memory.
struct ProjectorRenderData
{
    // One reference, dropped by the node's cleanup.
    SharedMaterialData* sharedMaterialData;
    Matrix4x4f projectorMatrix;
    Matrix4x4f distanceMatrix;
    Matrix4x4f clipMatrix;
    Matrix4x4f viewProjection;
    // Not counted.
    Material* material;
    int32_t subShaderIndex;
    int32_t passCount;
    int32_t receiverCount;
    int32_t* receivers;
};

class Projector : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Projector, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Projector(MemLabelId label, ObjectCreationMode mode);
    ~Projector() override;

    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;

    float GetNearClipPlane() const { return m_NearClipPlane; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    float GetFieldOfView() const { return m_FieldOfView; }
    float GetAspectRatio() const { return m_AspectRatio; }
    bool GetOrthographic() const { return m_Orthographic; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    void SetIgnoreLayers(uint32_t mask) { m_IgnoreLayers = mask; }
    Material* GetMaterial() const;
    // Lists the projector again under the new material's queue while it is enabled.
    void SetMaterial(Material* material);

    // The render queue the manager lists it under: the material's, with 2000 and no material both 2501.
    int32_t GetManagerRenderQueue() const;
    // Fills node nodeIndex of the queue from the receivers among its first receiverEnd nodes; 1 when it did.
    // With a camera, the projector must pass its culling mask.
    static int32_t AddRenderNode(int32_t renderQueue, uint32_t nodeIndex, Projector& projector, RenderNodeQueue& queue,
                                 int32_t receiverEnd, PageAllocatorBlock& allocator, const Camera* camera);
    static void CalculateMatrices(Projector& projector, Material& material, ProjectorRenderData& data);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    uint32_t m_IgnoreLayers;
    PPtr<Material> m_Material;
};

// The render-node queue's projector step: a node for every listed projector that has receivers among the
// first nodeCount nodes, written from nodeCount on. Answers the number written.
int32_t AppendProjectorRenderNodes(RenderNodeQueue& queue, int32_t nodeCount, PageAllocatorBlock& allocator);
// Draws a projector node's receivers again with its material.
void DrawProjectorNode(const RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& context);
