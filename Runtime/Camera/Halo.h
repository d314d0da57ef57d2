#pragma once
// Halos: soft glows around points, drawn after a camera's opaque geometry. Every halo of the world (of Halo
// components and of lights with their halo switch on) is an entry of the one HaloManager; a camera's halos are
// written as small triangle fans by geometry jobs, 64 halos a job, and drawn in one call with the light-halo
// material of the graphics settings.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class CullResults;
class Material;
class Transform;
class TransformHierarchyChangeDispatch;
struct TransformAccess;

// Which owner kind watches an entry's transform.
enum HaloSystem : int32_t
{
    kHaloSystemComponent = 0,
    kHaloSystemLight = 1,
};

struct HaloEntry
{
    InstanceID transform;
    Vector3f worldPosition;
    Vector3f viewPosition;
    ColorRGBA32 color;
    float size;
    int32_t handle;
    uint32_t layerMask;
    int32_t system;
};

// One vertex of halo geometry: position, colour, first texture coordinate.
struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(HaloVertex) == 24, "halo vertices are 24 bytes");

constexpr int32_t kHalosPerBatch = 64;
constexpr int32_t kHaloVertexCount = 21;

class HaloManager
{
public:
    // Registers the two hierarchy systems that follow the entries' transforms when they are replaced.
    HaloManager();
    ~HaloManager();
    HaloManager(const HaloManager&) = delete;
    HaloManager& operator=(const HaloManager&) = delete;

    // Appends an entry (handle = the last one's + 1, 1 when empty) without a transform.
    int32_t AddHalo(int32_t system);
    void UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, float size);
    void DeleteHalo(int32_t handle);
    bool HasVisibleHalos(const CullResults& results) const;
    // Draws the halos for the current camera with its view matrix; answers the vertex count of each batch.
    void RenderHalos(const CullResults& results, const Matrix4x4f& view, uint32_t cullingMask,
                     const Vector3f& cameraPosition, bool worldSpace, dynamic_array<uint32_t>* batchVertices = nullptr);

    const dynamic_array<HaloEntry>& GetEntries() const { return m_Entries; }
    const HaloEntry* FindEntry(int32_t handle) const;

    // The light-halo material of the graphics settings; null when it cannot be made.
    Material* GetHaloMaterial();
    void ReleaseHaloMaterial();

    // Replaced transforms: each one's Halo component and light take the transform now at their place.
    void OnTransformsReplaced(const TransformAccess* accesses, uint32_t count);
    int32_t GetHierarchySystem(int32_t system) const { return m_HierarchySystems[system]; }

private:
    // The entry's system follows the new transform instead of the old one.
    void SetTransform(HaloEntry& entry, Transform* transform);

    int32_t m_HierarchySystems[2] = {-1, -1};
    TransformHierarchyChangeDispatch* m_Dispatch = nullptr;
    dynamic_array<HaloEntry> m_Entries{kMemRenderer};
    // By instance ID: the shutdown destroys every object before the managers go.
    PPtr<Material> m_Material;
};

HaloManager& GetHaloManager();
HaloManager* GetHaloManagerPtr();
// With the render manager.
void CreateHaloManager();
void DestroyHaloManager();

// The 21 strip vertices of one halo for the colour already faded.
void BuildHaloVertices(const HaloEntry& halo, const Vector3f& cameraPosition, bool worldSpace,
                       HaloVertex out[kHaloVertexCount]);
// The colour at the halo's view depth: faded towards the near limit, then to linear in linear colour space.
ColorRGBA32 HaloColorAtDepth(ColorRGBA32 color, float viewDepth, float size, bool linear);

class Halo : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Halo, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Halo(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    int32_t GetHandle() const { return m_Handle; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void Refresh();

    ColorRGBA32 m_Color;
    float m_Size;
    int32_t m_Handle = 0;
};

// A component of old scenes with an enable flag only.
class HaloLayer : public Behaviour
{
    ZORVA_DECLARE_OBJECT(HaloLayer, Behaviour)
public:
    HaloLayer(MemLabelId label, ObjectCreationMode mode);

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
