#pragma once
// The base of the systems a playing effect runs, one per system description of its asset (spawners, particle
// systems, mesh systems), and the factory that makes them by the description's type. The helpers bind the
// component's evaluated values, GPU buffers and baked texture to compute shaders (always kernel 0) and
// materials, and describe a system's outputs to the effect's renderer. A system allocates under its owner's
// memory label, itself included.
//
// The factory checks every index the description maps (buffers, values, the "mesh" and "subMeshMask"
// parameters) against its list before a system sees it, so the helpers index buffers and values checked once.

#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXSystemDesc.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ComputeBuffer;
class ComputeShader;
class Material;
class Mesh;
class Shader;
class VFXEventAttribute;
class VFXFrameBatch;
class VFXSystem;
class VisualEffect;
struct VFXEvaluationContext;
struct VFXGPUBufferDesc;

// The hide flags of the materials the systems make for their outputs.
constexpr uint32_t kVFXOutputMaterialHideFlags = 63;

// One output of a system for the renderer: 32 bytes.
struct VFXRenderEntry
{
    Material* material;
    int32_t sortPriority;
    VFXSystem* system;
    uint32_t taskIndex;
};

// What the renderer calls to draw an output: the function with its user data and the vertex channels of the
// current shader pass.
typedef void (*VFXDrawFunction)(void* userData, uint32_t channels);
struct VFXRenderCallback
{
    VFXDrawFunction draw = nullptr;
    uint32_t reserved = 0;
    void* userData = nullptr;
};

class VFXSystem
{
public:
    VFXSystem(VisualEffect& owner, uint32_t systemIndex) : m_Owner(&owner), m_SystemIndex(systemIndex) {}
    virtual ~VFXSystem() = default;

    // Back to the initial state.
    virtual void Reset() = 0;
    // Records the frame's work into the batch.
    virtual void Update(const VFXEvaluationContext& context, VFXFrameBatch& batch) = 0;
    // Appends one entry per output.
    virtual void GetOutputs(dynamic_array<VFXRenderEntry>&) {}
    virtual VFXRenderCallback GetRenderCallback(Material*, uint32_t) { return VFXRenderCallback(); }
    virtual void Hook1() {}
    virtual void Hook2() {}
    // Grows the box by the system's bounds.
    virtual void ComputeBounds(MinMaxAABB&) const {}

    VisualEffect& GetOwner() const { return *m_Owner; }
    uint32_t GetSystemIndex() const { return m_SystemIndex; }
    MemLabelId GetMemoryLabel() const;

    const VFXSystemDesc& GetDesc() const;
    ComputeBuffer* GetGPUBuffer(uint32_t i) const;
    const VFXGPUBufferDesc& GetGPUBufferDesc(uint32_t i) const;
    // The words of the expression's value in the owner's value container; null outside them.
    uint32_t* GetValue(uint32_t expressionIndex) const;
    // The same when at least `words` words lie there: a value of a smaller type than the reader expects is none.
    uint32_t* GetValue(uint32_t expressionIndex, uint32_t words) const;
    // The mesh an object value of the expression holds, or null.
    Mesh* GetMeshValue(uint32_t expressionIndex) const;
    // The task's processor as a compute shader or a shader, or null; the object is cached in the task.
    ComputeShader* GetComputeShader(const VFXTaskDesc& task) const;
    Shader* GetShader(const VFXTaskDesc& task) const;

    void SetComputeValues(ComputeShader& shader, int32_t kernel, const dynamic_array<VFXMapping>& values) const;
    void SetComputeBuffers(ComputeShader& shader, int32_t kernel, const dynamic_array<VFXMapping>& buffers) const;
    void SetComputeBakedTexture(ComputeShader& shader) const;
    // The task's shader with its values, buffers and the baked texture bound; null without one.
    ComputeShader* PrepareComputeTask(const VFXTaskDesc& task) const;
    void DispatchTask(const VFXTaskDesc& task, VFXDispatchSize size) const;
    void DispatchTaskIndirect(const VFXTaskDesc& task, ComputeBuffer& arguments, uint32_t byteOffset) const;
    // "cameraPosition": the world position of the camera the manager processes; nothing outside a camera.
    static void SetCameraPosition(ComputeShader& shader);

    void SetMaterialBakedTexture(Material& material) const;
    void SetMaterialBuffers(Material& material, const dynamic_array<VFXMapping>& buffers) const;
    void SetMaterialValues(Material& material, const dynamic_array<VFXMapping>& values) const;

    // The task's entry, sorted by its "sortPriority" parameter (0 without one).
    VFXRenderEntry MakeRenderEntry(Material* material, uint32_t taskIndex);

    // The task's kernel shader or shader, loaded when nothing has loaded it yet (a built-in shader the scene's
    // preloaded objects do not use); null without one.
    static Object* LoadProcessor(const VFXTaskDesc& task);

private:
    Object* ResolveProcessor(const VFXTaskDesc& task) const;
    // The value type and first value word of the mapping's expression; false outside the expressions.
    bool FindMappedValue(const VFXMapping& mapping, int32_t& type, int32_t& valueIndex) const;

    VisualEffect* m_Owner;
    uint32_t m_SystemIndex;
};

// What each system type supplies: its creation, and for the types that events start and stop (spawners) the
// play and stop operations. A type with no creation yet makes no system.
struct VFXSystemTypeFunctions
{
    VFXSystem* (*create)(VisualEffect& component, uint32_t systemIndex) = nullptr;
    void (*play)(VFXSystem& system, const VFXEvaluationContext& context, const VFXEventAttribute* attribute) = nullptr;
    void (*stop)(VFXSystem& system, const VFXEvaluationContext& context, const VFXEventAttribute* attribute) = nullptr;
    // Run before the factory's own checks of the description's indices, so that a type reports in its own words.
    bool (*validate)(VisualEffect& component, uint32_t systemIndex) = nullptr;
};
// Types 0 spawner (supplied from the start), 1 particle, 2 mesh; the previous functions are returned.
VFXSystemTypeFunctions SetVFXSystemTypeFunctions(int32_t type, const VFXSystemTypeFunctions& functions);
// The functions of a valid type; null for any other.
const VFXSystemTypeFunctions* GetVFXSystemTypeFunctions(int32_t type);

// A new system for the asset's description at systemIndex, owned by the caller, or null: "Invalid system type:
// %d" for a type other than 0 to 2, an error for a mapping outside its list, nothing for a type not supplied.
VFXSystem* CreateSystem(VisualEffect& component, uint32_t systemIndex);
// Destroys and frees a system under its owner's label.
void DestroySystem(VFXSystem* system);

// The names the helpers bind, interned on the first system creation.
int32_t GetVFXBakedTextureName();
int32_t GetVFXCameraPositionName();
int32_t GetVFXSortPriorityName();
