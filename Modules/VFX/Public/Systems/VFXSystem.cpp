/*
 * Creates a system from its asset description through a per-type function table, and carries the
 * owner's evaluated values, GPU buffers and baked texture into compute shaders and materials.
 * Creation passes through the type's optional validate function, then the index checks, then the
 * type's create function, and a failure on the way gives null. Binding turns a mapping's
 * expression index into a value type and a position in the owner's value container, and the type
 * picks the setter. The function table and the interned names are shared by all systems, while the
 * processor caches sit in the asset's task descriptions.
 */
#include "Modules/VFX/Public/Systems/VFXSystem.h"

#include "Modules/VFX/Public/Systems/VFXMeshSystem.h"
#include "Modules/VFX/Public/Systems/VFXParticleSystem.h"
#include "Modules/VFX/Public/Systems/VFXSpawnerSystem.h"
#include "Modules/VFX/Public/VFXManagerProperties.h"
#include "Modules/VFX/Public/VFXValueContainer.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <cstring>

namespace
{
namespace vfxsystem
{
const char* const kSystemSource = "./Modules/VFX/Public/Systems/VFXSystem.cpp";
constexpr int32_t kSystemTypeCount = 3;

// The table is built on the first call, so it is ready even for a caller that runs during static
// initialization. Callers get the live array, and a write through it takes effect for the next
// creation.
VFXSystemTypeFunctions* Types()
{
    // The position is the type number that VFXSystemDesc::type is looked up by: 0 spawner, 1
    // particle, 2 mesh. Reordering the initializers would create the wrong kind of system.
    static VFXSystemTypeFunctions types[kSystemTypeCount] = {
        GetVFXSpawnerSystemFunctions(), GetVFXParticleSystemFunctions(), GetVFXMeshSystemFunctions()};
    return types;
}

struct SystemNames
{
    FastPropertyName bakedTexture{"bakedTexture"};
    FastPropertyName cameraPosition{"cameraPosition"};
    FastPropertyName sortPriority{"sortPriority"};
    FastPropertyName mesh{"mesh"};
    FastPropertyName subMeshMask{"subMeshMask"};
};
const SystemNames& Names()
{
    static const SystemNames names;
    return names;
}

// A single bad mapping refuses the whole list. Valid indices run from 0 to count - 1, so with a
// count of 4 both -1 and 4 are logged and refused, while an empty list passes whatever the count.
bool CheckMappings(uint32_t systemIndex, const dynamic_array<VFXMapping>& mappings, const char* what, size_t count)
{
    for (const VFXMapping& mapping : mappings)
        if (mapping.index < 0 || size_t(mapping.index) >= count)
        {
            DebugStringToFilePrintf(kSystemSource, __LINE__, kLogModeError,
                                    "System %u maps %s to %s %d of %u; the system is not created", systemIndex,
                                    mapping.nameId.GetName(), what, mapping.index, uint32_t(count));
            return false;
        }
    return true;
}

// Every index the description and its tasks map lies inside its list.
bool CheckDesc(const VisualEffectAsset& asset, uint32_t systemIndex, const VFXSystemDesc& desc)
{
    // The same buffer index means different lists by type: a spawner maps the asset's CPU buffers,
    // the other types its GPU buffers. Testing against the wrong list would let an index through
    // that lies outside the one used later.
    const char* bufferKind = desc.type == kVFXSpawnerSystem ? "CPU buffer" : "GPU buffer";
    const size_t buffers =
        desc.type == kVFXSpawnerSystem ? asset.GetCPUBufferDescs().size() : asset.GetGPUBufferDescs().size();
    const size_t expressions = asset.GetInfos().m_Expressions.m_Expressions.size();
    if (!CheckMappings(systemIndex, desc.buffers, bufferKind, buffers) ||
        !CheckMappings(systemIndex, desc.values, "expression", expressions))
        return false;
    for (const VFXTaskDesc& task : desc.tasks)
    {
        if (!CheckMappings(systemIndex, task.buffers, bufferKind, buffers) ||
            !CheckMappings(systemIndex, task.values, "expression", expressions))
            return false;
        // Only these two parameters hold expression indices that are checked here. Others can
        // carry a plain number in the index field, as "sortPriority" does in MakeRenderEntry, so a
        // range check on all of them would refuse valid descriptions.
        for (const VFXMapping& param : task.params)
            if ((param.nameId == Names().mesh || param.nameId == Names().subMeshMask) &&
                (param.index < 0 || size_t(param.index) >= expressions))
            {
                DebugStringToFilePrintf(kSystemSource, __LINE__, kLogModeError,
                                        "System %u maps %s to expression %d of %u; the system is not created",
                                        systemIndex, param.nameId.GetName(), param.index, uint32_t(expressions));
                return false;
            }
    }
    return true;
}

void LogInvalidValueType(int32_t type)
{
    DebugStringToFilePrintf(kSystemSource, __LINE__, kLogModeError, "Invalid value type: %d", type);
}

// Relies on the texture types being consecutive in the enumeration, from Texture2D to
// TextureCubeArray; a type inserted between them counts as a texture.
bool IsTextureType(int32_t type)
{
    return type >= kVFXValueTexture2D && type <= kVFXValueTextureCubeArray;
}
} // namespace vfxsystem
} // namespace

using namespace vfxsystem;

int32_t GetVFXBakedTextureName()
{
    return Names().bakedTexture.index;
}
int32_t GetVFXCameraPositionName()
{
    return Names().cameraPosition.index;
}
int32_t GetVFXSortPriorityName()
{
    return Names().sortPriority.index;
}

// The previous entry is copied before the overwrite, so a caller can put it back later. A type
// outside the table changes nothing and returns a set of null functions.
VFXSystemTypeFunctions SetVFXSystemTypeFunctions(int32_t type, const VFXSystemTypeFunctions& functions)
{
    if (type < 0 || type >= kSystemTypeCount)
        return VFXSystemTypeFunctions();
    const VFXSystemTypeFunctions previous = Types()[type];
    Types()[type] = functions;
    return previous;
}

// The pointer leads into the live table, so functions set later show through a pointer obtained
// earlier.
const VFXSystemTypeFunctions* GetVFXSystemTypeFunctions(int32_t type)
{
    return type >= 0 && type < kSystemTypeCount ? &Types()[type] : nullptr;
}

VFXSystem* CreateSystem(VisualEffect& component, uint32_t systemIndex)
{
    // Interns the names up front, before the checks and the new system make use of them.
    Names();
    VisualEffectAsset* asset = component.GetAsset();
    if (asset == nullptr || systemIndex >= asset->GetSystemDescs().size())
        return nullptr;
    // ResolveProcessor keeps a processor for as long as its task's cache is non-null, so the reset
    // has to come before the new system resolves anything. The descriptions belong to the asset,
    // so this reaches other components playing it too.
    asset->ResetTaskCaches();
    const VFXSystemDesc& desc = asset->GetSystemDescs()[systemIndex];
    const VFXSystemTypeFunctions* functions = GetVFXSystemTypeFunctions(desc.type);
    if (functions == nullptr)
    {
        DebugStringToFilePrintf(kSystemSource, __LINE__, kLogModeError, "Invalid system type: %d", desc.type);
        return nullptr;
    }
    // A validate function runs before CheckDesc, so it can meet indices outside their lists and
    // must test each one before using it.
    if (functions->validate != nullptr && !functions->validate(component, systemIndex))
        return nullptr;
    // The missing create function is tested last, so a type that cannot be created yet still
    // reports its bad mappings.
    if (!CheckDesc(*asset, systemIndex, desc) || functions->create == nullptr)
        return nullptr;
    return functions->create(component, systemIndex);
}

// The label is read through the system's owner, so the owner must still be alive when its systems
// are destroyed. Null is accepted and does nothing.
void DestroySystem(VFXSystem* system)
{
    if (system != nullptr)
        ZORVA_DELETE(system, system->GetMemoryLabel());
}

MemLabelId VFXSystem::GetMemoryLabel() const
{
    return m_Owner->GetMemoryLabel();
}

// Looked up through the owner's asset on every call and without a test: the owner must still have
// an asset with a description at this index. The reference points into the asset's list.
const VFXSystemDesc& VFXSystem::GetDesc() const
{
    return m_Owner->GetAsset()->GetSystemDescs()[m_SystemIndex];
}

ComputeBuffer* VFXSystem::GetGPUBuffer(uint32_t i) const
{
    const dynamic_array<ComputeBuffer*>& buffers = m_Owner->GetGPUBuffers();
    return i < buffers.size() ? buffers[i] : nullptr;
}

// Unlike GetGPUBuffer this does not test the index, so pass only one already known to lie inside
// the asset's list.
const VFXGPUBufferDesc& VFXSystem::GetGPUBufferDesc(uint32_t i) const
{
    return m_Owner->GetAsset()->GetGPUBufferDescs()[i];
}

// The type is worked out from the expression's operation and data rather than stored with the
// mapping. When the result is false, type and valueIndex are left unset, so callers must not read
// them.
bool VFXSystem::FindMappedValue(const VFXMapping& mapping, int32_t& type, int32_t& valueIndex) const
{
    const dynamic_array<VFXExpressionContainer::Expression>& expressions =
        m_Owner->GetAsset()->GetInfos().m_Expressions.m_Expressions;
    if (mapping.index < 0 || size_t(mapping.index) >= expressions.size())
        return false;
    const VFXExpressionContainer::Expression& expression = expressions[mapping.index];
    type = VFXExpressionContainer::FindResultType(expression.op, expression.data);
    valueIndex = expression.valueIndex;
    return true;
}

uint32_t* VFXSystem::GetValue(uint32_t expressionIndex) const
{
    VFXMapping mapping;
    // An index too large for int32_t becomes -1, which FindMappedValue refuses; 0xFFFFFFFF
    // therefore ends in null like any other index outside the expressions.
    mapping.index = expressionIndex > uint32_t(INT32_MAX) ? -1 : int32_t(expressionIndex);
    int32_t type, v;
    if (!FindMappedValue(mapping, type, v))
        return nullptr;
    const uint32_t size = VFXValueContainer::FindValueTypeSize(type);
    VFXValueContainer& values = m_Owner->GetValueContainer();
    // A type whose size is 0 must still have one word at its position. The pointer returned below
    // leads into the container's own storage and holds only while that storage stays in place.
    if (!values.HasWords(v, size == 0 ? 1 : size))
        return nullptr;
    return values.GetWords().data() + v;
}

// Loading is the fallback for a reference that is set but does not resolve to an object yet. An
// unset reference gives null without trying to load.
Object* VFXSystem::LoadProcessor(const VFXTaskDesc& task)
{
    if (Object* processor = task.processor.Dereference())
        return processor;
    return task.processor.IsNull() ? nullptr : LoadObjectByInstanceID(task.processor.GetInstanceID());
}

Object* VFXSystem::ResolveProcessor(const VFXTaskDesc& task) const
{
    // The description is const to its readers, yet the cache inside it is filled on first use. A
    // failed load leaves it null, so the next call tries again.
    if (task.processorCache == nullptr)
        const_cast<VFXTaskDesc&>(task).processorCache = LoadProcessor(task);
    return task.processorCache;
}

// The type's size is a lower bound, not an exact match: a reader asking for 3 words accepts a
// 4-word value and gets null for a 2-word one. Only the requested words have to lie in the
// container.
uint32_t* VFXSystem::GetValue(uint32_t expressionIndex, uint32_t words) const
{
    VFXMapping mapping;
    mapping.index = expressionIndex > uint32_t(INT32_MAX) ? -1 : int32_t(expressionIndex);
    int32_t type, v;
    if (!FindMappedValue(mapping, type, v) || VFXValueContainer::FindValueTypeSize(type) < words)
        return nullptr;
    VFXValueContainer& values = m_Owner->GetValueContainer();
    return values.HasWords(v, words) ? values.GetWords().data() + v : nullptr;
}

// For an object value the position is handed to GetObject instead of being read as words. The
// value type is not tested here; the cast decides whether the object is a mesh.
Mesh* VFXSystem::GetMeshValue(uint32_t expressionIndex) const
{
    VFXMapping mapping;
    mapping.index = expressionIndex > uint32_t(INT32_MAX) ? -1 : int32_t(expressionIndex);
    int32_t type, v;
    if (!FindMappedValue(mapping, type, v))
        return nullptr;
    return object_cast<Mesh>(m_Owner->GetValueContainer().GetObject(v));
}

// The cache holds a plain Object, shared with GetShader, so the cast is done on each call.
ComputeShader* VFXSystem::GetComputeShader(const VFXTaskDesc& task) const
{
    return object_cast<ComputeShader>(ResolveProcessor(task));
}

Shader* VFXSystem::GetShader(const VFXTaskDesc& task) const
{
    return object_cast<Shader>(ResolveProcessor(task));
}

void VFXSystem::SetComputeValues(ComputeShader& shader, int32_t kernel, const dynamic_array<VFXMapping>& values) const
{
    VFXValueContainer& container = m_Owner->GetValueContainer();
    for (const VFXMapping& mapping : values)
    {
        int32_t type, v;
        if (!FindMappedValue(mapping, type, v))
            continue;
        // Float to Uint32 are consecutive in the enumeration and travel as raw words. The setter
        // takes bytes, hence 4 * size: a three-word value passes 12. A value that does not lie
        // wholly in the container is skipped.
        if ((type >= kVFXValueFloat && type <= kVFXValueUint32) || type == kVFXValueMatrix4x4)
        {
            const uint32_t size = VFXValueContainer::FindValueTypeSize(type);
            if (container.HasWords(v, size))
                shader.SetValue(mapping.nameId.index, 4 * size, container.GetWords().data() + v);
        }
        else if (IsTextureType(type))
        {
            const int32_t dimension = VFXValueContainer::GetTextureDimension(type);
            const Texture* texture = object_cast<Texture>(container.GetObject(v));
            // A texture of another dimension than the value type's counts as none. The default of
            // the expected dimension then takes its place, so the kernel's slot is still given a
            // texture of the right kind.
            TextureID id = texture != nullptr && texture->GetDimension() == dimension ? texture->GetTextureID() : 0;
            if (id == 0)
                id = GetDefaultTextureID(dimension);
            shader.SetTexture(kernel, mapping.nameId.index, id, dimension, 0);
        }
        else if (type == kVFXValueBoolean)
        {
            // Only the low byte of the word holds the boolean: 0x00000100 reads as false and
            // 0x00000101 as true. A value outside the container is sent as 0, where a numeric one
            // would be skipped.
            const uint32_t word = container.HasWords(v, 1) && (container.GetWords()[v] & 0xFFu) != 0 ? 1u : 0u;
            shader.SetValue(mapping.nameId.index, 4, &word);
        }
        else
            LogInvalidValueType(type);
    }
}

void VFXSystem::SetComputeBuffers(ComputeShader& shader, int32_t kernel, const dynamic_array<VFXMapping>& buffers) const
{
    for (const VFXMapping& mapping : buffers)
    {
        // A mapping without a usable GPU buffer is passed on as null instead of being skipped, so
        // each mapped name gets its call.
        const ComputeBuffer* buffer = mapping.index >= 0 ? GetGPUBuffer(uint32_t(mapping.index)) : nullptr;
        vfxproperties::SetKernelBuffer(shader, kernel, mapping.nameId.index,
                                       buffer != nullptr && buffer->GetBuffer() != nullptr ? buffer : nullptr);
    }
}

// Binds to kernel 0 only. Without a baked texture the ID is 0; no default texture is substituted
// as SetComputeValues does.
void VFXSystem::SetComputeBakedTexture(ComputeShader& shader) const
{
    const Texture2D* baked = m_Owner->GetBakedTexture();
    shader.SetTexture(0, GetVFXBakedTextureName(), baked != nullptr ? baked->GetTextureID() : 0u, kTexDim2D, 0);
}

// The bindings are made on the shader object, which several tasks may share, so dispatch before
// preparing another task. Extra values such as the camera position can be set on the returned
// shader in between.
ComputeShader* VFXSystem::PrepareComputeTask(const VFXTaskDesc& task) const
{
    ComputeShader* shader = GetComputeShader(task);
    if (shader == nullptr)
        return nullptr;
    SetComputeValues(*shader, 0, task.values);
    SetComputeBuffers(*shader, 0, task.buffers);
    SetComputeBakedTexture(*shader);
    return shader;
}

// Kernel 0 runs with size.x by size.y groups and a depth of 1. A task without a compute shader
// dispatches nothing.
void VFXSystem::DispatchTask(const VFXTaskDesc& task, VFXDispatchSize size) const
{
    if (ComputeShader* shader = PrepareComputeTask(task))
        shader->Dispatch(0, size.x, size.y, 1);
}

void VFXSystem::DispatchTaskIndirect(const VFXTaskDesc& task, ComputeBuffer& arguments, uint32_t byteOffset) const
{
    if (ComputeShader* shader = PrepareComputeTask(task))
        shader->DispatchIndirect(0, arguments.GetBuffer(), byteOffset);
}

void VFXSystem::SetCameraPosition(ComputeShader& shader)
{
    VFXManager* manager = GetVFXManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    Transform* transform = camera != nullptr && camera->GetGameObjectPtr() != nullptr
                               ? camera->GetGameObject().QueryComponent<Transform>()
                               : nullptr;
    // Without a current camera or its transform nothing is written, so the shader keeps whatever
    // position it was given before.
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    // The address of x stands for the whole vector: 12 bytes cover x, y and z lying one after
    // another.
    shader.SetValue(GetVFXCameraPositionName(), sizeof(float) * 3, &position.x);
}

void VFXSystem::SetMaterialBakedTexture(Material& material) const
{
    material.SetTexture(GetVFXBakedTextureName(), m_Owner->GetBakedTexture());
}

void VFXSystem::SetMaterialBuffers(Material& material, const dynamic_array<VFXMapping>& buffers) const
{
    for (const VFXMapping& mapping : buffers)
    {
        const ComputeBuffer* buffer = mapping.index >= 0 ? GetGPUBuffer(uint32_t(mapping.index)) : nullptr;
        // A missing buffer is set as ID 0 instead of leaving the property untouched.
        material.SetBuffer(mapping.nameId.index,
                           buffer != nullptr && buffer->GetBuffer() != nullptr ? buffer->GetID() : 0u);
    }
}

void VFXSystem::SetMaterialValues(Material& material, const dynamic_array<VFXMapping>& values) const
{
    VFXValueContainer& container = m_Owner->GetValueContainer();
    // Every setter builds the properties once; building them again here would drop what the caller set before.
    for (const VFXMapping& mapping : values)
    {
        int32_t type, v;
        if (!FindMappedValue(mapping, type, v))
            continue;
        const int32_t name = mapping.nameId.index;
        const uint32_t size = VFXValueContainer::FindValueTypeSize(type);
        // A value that does not lie wholly in the container leaves the material's property as it
        // was. A type of size 0 goes on to the switch.
        if (size != 0 && !container.HasWords(v, size))
            continue;
        const uint32_t* words = container.GetWords().data() + v;
        switch (type)
        {
        case kVFXValueFloat:
        case kVFXValueInt32:
        case kVFXValueUint32:
        {
            // The bits travel unchanged: the shader reads an integer where the material holds a float.
            float value;
            std::memcpy(&value, words, sizeof(value));
            material.SetFloat(name, value);
            break;
        }
        case kVFXValueBoolean:
        {
            // True is stored as the bit pattern 1, not as 1.0f (0x3F800000), so a shader that
            // reads the property as an integer sees 1. As in SetComputeValues, only the low byte
            // counts.
            const uint32_t bit = (words[0] & 0xFFu) != 0 ? 1u : 0u;
            float value;
            std::memcpy(&value, &bit, sizeof(value));
            material.SetFloat(name, value);
            break;
        }
        case kVFXValueFloat2:
        case kVFXValueFloat3:
        case kVFXValueFloat4:
        {
            // Components the type lacks stay zero: a two-component value (3, 5) is set as (3, 5,
            // 0, 0).
            float vector[4] = {0, 0, 0, 0};
            std::memcpy(vector, words, size * sizeof(float));
            material.SetVector(name, Vector4f(vector[0], vector[1], vector[2], vector[3]));
            break;
        }
        case kVFXValueTexture2D:
        case kVFXValueTexture2DArray:
        case kVFXValueTexture3D:
        case kVFXValueTextureCube:
        case kVFXValueTextureCubeArray:
            // The texture goes to the material as found, without the dimension test or the default
            // that SetComputeValues applies.
            material.SetTexture(name, object_cast<Texture>(container.GetObject(v)));
            break;
        case kVFXValueMatrix4x4:
        {
            Matrix4x4f matrix;
            std::memcpy(matrix.GetPtr(), words, sizeof(float) * 16);
            material.SetMatrix(name, matrix);
            break;
        }
        default:
            LogInvalidValueType(type);
            break;
        }
    }
}

VFXRenderEntry VFXSystem::MakeRenderEntry(Material* material, uint32_t taskIndex)
{
    int32_t sortPriority = 0;
    const dynamic_array<VFXTaskDesc>& tasks = GetDesc().tasks;
    if (taskIndex < tasks.size())
        for (const VFXMapping& param : tasks[taskIndex].params)
            if (param.nameId.index == GetVFXSortPriorityName())
            {
                // The index field is itself the priority here, not a position in a list: an index
                // of 3 gives priority 3. The first parameter of that name wins.
                sortPriority = param.index;
                break;
            }
    // The entry refers to the material and to this system without owning them, so it must not be
    // used after either is destroyed.
    return VFXRenderEntry{material, sortPriority, this, taskIndex};
}
