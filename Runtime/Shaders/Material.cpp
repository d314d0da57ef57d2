/*
 * Implements materials: a shader reference, saved property values, keywords and render settings,
 * with a reference-counted block of runtime data that drawing code can hold on to. BuildProperties
 * fills the block's property sheet from the shader's defaults and lays the saved values over them;
 * setters then write the sheet and any saved entry of the same name. The block is copied on write,
 * so methods call UnshareMaterialData before changing it, and holders of the old block keep the
 * values they had. Changes to keywords or to properties that affect device state only mark the
 * hashes stale, and SetPassWithShader or AcquireSharedMaterialData computes them again before use.
 */
#include "Runtime/Shaders/Material.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <type_traits>

namespace
{
namespace materials
{
constexpr uint32_t kHashSeed = 0x8F37154Bu;

// The engine's cached materials, by instance ID: a destroyed one is made again, never used dangling.
PPtr<Material> s_DefaultMaterial;
PPtr<Material> s_StencilWriteMaterial;
PPtr<Material> s_EmptyMaterial;

const char* NameOf(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}

// Asks the live objects first and loads only when the object is not in memory, so a call can cost
// a load.
Texture* ResolveTexture(InstanceID id)
{
    if (id == kInstanceIDNone)
        return nullptr;
    if (Object* live = Object::IDToPointer(id))
        return object_cast<Texture>(live);
    return object_cast<Texture>(LoadObjectByInstanceID(id));
}

Material* Cached(const PPtr<Material>& cached)
{
    return cached.Dereference();
}

// The shader for a default material: by name, else the error shader.
Material* CreateDefault(PPtr<Material>& cache, const char* shaderName)
{
    // As long as the cached material lives, later calls return it. One made with the error shader,
    // because the name was not found, is therefore kept and the name is not looked up again.
    if (Material* material = Cached(cache))
        return material;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        shader = mapper->FindShader(shaderName);
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    // The shader can still be null here, when there is no error shader either. CreateMaterial
    // accepts that and returns a material whose properties are not built.
    Material* material = Material::CreateMaterial(shader, kHideAndDontSave);
    cache = PPtr<Material>(material);
    return material;
}

void OnGraphicsStarted()
{
    // The callback may run again after the material exists; the live one is kept.
    if (Cached(s_EmptyMaterial) != nullptr)
        return;
    // Gets no shader, unlike the materials from CreateDefault.
    Material* material = Material::NewMaterialObject();
    if (material != nullptr)
        material->SetHideFlags(kHideAndDontSave);
    s_EmptyMaterial = PPtr<Material>(material);
}

void InitializeMaterialClass()
{
    GetModuleCallbackRecord().initializedEngineGraphics.Register(&OnGraphicsStarted);
}

void CleanupMaterialClass()
{
    // Must name the same function as the registration. The assignments below clear only the cached
    // references and do not delete the materials.
    GetModuleCallbackRecord().initializedEngineGraphics.Unregister(&OnGraphicsStarted);
    s_DefaultMaterial = PPtr<Material>();
    s_StencilWriteMaterial = PPtr<Material>();
    s_EmptyMaterial = PPtr<Material>();
}

// The list must be sorted by ID, because this is a binary search.
bool Contains(const dynamic_array<int32_t>& sorted, int32_t id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

// The shadow-caster pass's programs and state for a keyword set and the material's values.
uint32_t ComputeShadowCasterHash(ShaderPass& pass, const ShaderKeywordSet& keywords, const ShaderPropertySheet& sheet,
                                 const ShaderPropertySheet* global)
{
    // Stays all null for a pass of another kind, and the pass hash is then computed without chosen
    // programs.
    SubProgram* chosen[kShaderProgramSlots] = {};
    if (pass.GetKind() == kShaderPassNormal)
        pass.GetState().ChooseSubPrograms(keywords, chosen);
    const uint32_t hashes[2] = {ComputePassStateHash(pass, keywords, chosen, &sheet, global),
                                ComputePropertyValuesHash(pass.GetState().GetStateProperties(), &sheet, global)};
    // Folds both hashes, eight bytes together, into one 32-bit value, so a change in either the
    // programs and state or the property values changes the input.
    return XXH32(hashes, sizeof(hashes), kHashSeed);
}

// The CRC of values in memory order.
template <class T> void Feed(uint32_t& crc, const T& value)
{
    // A type that owns heap memory, such as a string, would feed its pointers, and equal values
    // would give different CRCs. The assertion rejects such types.
    static_assert(std::is_trivially_copyable_v<T>, "fed as its bytes");
    crc = Crc32Append(crc, &value, sizeof(value));
}
} // namespace materials
} // namespace

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Material, 21, kTypeNoFlags, &materials::InitializeMaterialClass, nullptr,
                                      &materials::CleanupMaterialClass)

// ---- SharedMaterialData

SharedMaterialData::SharedMaterialData(MemLabelId label)
    : ThreadSharedObject<SharedMaterialData>(label), m_Properties(label), m_DisabledPasses(label), m_TagOverrides(label)
{
}

// Copies the contents but starts as a new shared object with its own reference count. Of the flags
// only the three named ones carry over; keeping kHashesStale means that a copy of a stale block is
// still recomputed before use.
SharedMaterialData::SharedMaterialData(MemLabelId label, const SharedMaterialData& other)
    : ThreadSharedObject<SharedMaterialData>(label), m_Shader(other.m_Shader), m_Properties(label, other.m_Properties),
      m_Keywords(other.m_Keywords), m_ShadowCasterHash(other.m_ShadowCasterHash), m_StateHash(other.m_StateHash),
      m_Flags(uint8_t(other.m_Flags & (kBuilt | kInstancingEnabled | kHashesStale))),
      m_OwnerMaterial(other.m_OwnerMaterial), m_DisabledPasses(label), m_TagOverrides(label)
{
    // The lists were constructed with the new label and are filled by element, so their storage is
    // allocated under that label and not the source's.
    m_DisabledPasses.assign(other.m_DisabledPasses.begin(), other.m_DisabledPasses.end());
    m_TagOverrides.assign(other.m_TagOverrides.begin(), other.m_TagOverrides.end());
}

SharedMaterialData::~SharedMaterialData() = default;

// Relies on the overrides being sorted by tag, which SetTagByID and Transfer maintain. A tag
// without an override gives a default ShaderTagID.
ShaderTagID SharedMaterialData::FindTagOverride(ShaderTagID tag) const
{
    const TagOverride* found =
        std::lower_bound(m_TagOverrides.begin(), m_TagOverrides.end(), tag,
                         [](const TagOverride& entry, ShaderTagID key) { return entry.first < key; });
    return found != m_TagOverrides.end() && found->first == tag ? found->second : ShaderTagID();
}

// ---- Construction, destruction and the object operations

Material::Material(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_ShaderKeywords(kMemString)
{
}

Material::~Material()
{
    // Gives up only this material's reference; the block lives on while drawing code holds
    // another. After PrepareDestroy the pointer is already null.
    if (m_SharedMaterialData != nullptr)
        m_SharedMaterialData->Release();
}

// Creates the block on first need. A reference taken from here goes out of date as soon as
// UnshareMaterialData replaces the block, so take it after unsharing when you mean to write.
SharedMaterialData& Material::EnsureSharedData()
{
    if (m_SharedMaterialData == nullptr)
        m_SharedMaterialData = SharedMaterialData::Create(kMemMaterial);
    return *m_SharedMaterialData;
}

// The copy-on-write step. A count of 1 means that this material is the only holder and may write
// in place; with 2 or more it moves to a private copy and the others keep the old block.
void Material::UnshareMaterialData()
{
    if (m_SharedMaterialData == nullptr || m_SharedMaterialData->GetRefCount() == 1)
        return;
    SharedMaterialData* old = m_SharedMaterialData;
    // The copy is made before the old reference is released, because another holder could let go
    // meanwhile and the release could then free the source.
    m_SharedMaterialData = SharedMaterialData::Create(kMemMaterial, *old);
    old->Release();
}

void Material::PrepareDestroy()
{
    Super::PrepareDestroy();
    if (m_SharedMaterialData == nullptr)
        return;
    // Cleared in the block itself, without unsharing, so that other holders also see that it is no
    // longer built.
    m_SharedMaterialData->m_Flags &= uint8_t(~SharedMaterialData::kBuilt);
    m_SharedMaterialData->Release();
    m_SharedMaterialData = nullptr;
}

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    EnsureSharedData();
    // Also unshares the block, which is what allows the direct writes to the sheet and flags
    // below.
    ApplyKeywordString();
    m_SharedMaterialData->m_Properties.Clear(false);
    m_SharedMaterialData->m_Flags &= uint8_t(~SharedMaterialData::kBuilt);
    // The flag must match the stored setting before BuildProperties runs, because the
    // shadow-caster hash computed there depends on it.
    if (m_EnableInstancingVariants)
        m_SharedMaterialData->m_Flags |= SharedMaterialData::kInstancingEnabled;
    else
        m_SharedMaterialData->m_Flags &= uint8_t(~SharedMaterialData::kInstancingEnabled);
    BuildProperties();
}

void Material::Reset()
{
    Super::Reset();
    EnsureSharedData();
    UnshareMaterialData();
    SharedMaterialData& data = *m_SharedMaterialData;
    data.m_Properties.Clear(false);
    data.m_Flags &= uint8_t(~SharedMaterialData::kBuilt);
    // With the saved values gone, the rebuild in SetShader starts from the shader's defaults
    // alone.
    m_SavedProperties.Clear();
    Shader* shader = GetAssignedShader();
    data.m_Shader = shader;
    m_Shader = PPtr<Shader>(shader);
    m_EnableInstancingVariants = false;
    m_DoubleSidedGI = false;
    // Without an assigned shader or an error shader there is nothing to build from. If only the
    // error shader exists, SetShader is called with null and BuildProperties falls back to it.
    if (shader == nullptr && Shader::GetErrorShader() == nullptr)
        return;
    SetShader(shader);
}

// ---- Creation and defaults

Material* Material::NewMaterialObject(MemLabelId label)
{
    return CreateObjectFromCode<Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, label);
}

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Material* material = NewMaterialObject();
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    // Set before the calls below, since ApplyKeywordString and BuildProperties both find the
    // shader through this reference.
    material->m_Shader = PPtr<Shader>(shader);
    material->EnsureSharedData();
    material->UnshareMaterialData();
    // BuildProperties stores the shader too, but it returns early when the shader has no runtime
    // form. Setting it here records the shader in that case as well.
    material->m_SharedMaterialData->m_Shader = shader;
    material->ApplyKeywordString();
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialFrom(Material& source, uint32_t hideFlags)
{
    Material* material = NewMaterialObject();
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.MergeMissingFrom(source.m_SavedProperties);
    material->ApplyKeywordString();
    material->BuildProperties();
    // The source's keyword string arrives only with this call, which parses it and marks the
    // hashes stale. The hashes from the build above are therefore computed again at the next use.
    material->CopySettingsFrom(source);
    return material;
}

Material* Material::GetInstantiatedMaterial(Material* material, const Object& renderer, bool quiet)
{
    if (material == nullptr)
        material = GetDefaultPipelineMaterial();
    if (material == nullptr)
        return nullptr;
    // The material is already this renderer's own instance. Returning it makes repeated calls
    // yield one instance instead of a chain of copies.
    if (material->m_OwnerRenderer == renderer.GetInstanceID())
        return material;
    // Only reports; the instance is still made.
    if (!quiet && !IsWorldPlaying())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          renderer.GetInstanceID());
    // Makes sure that the block copied below has a filled property sheet.
    material->EnsureBuilt();
    Material* instance = NewMaterialObject();
    if (instance == nullptr)
        return nullptr;
    core::string name(material->GetName(), kMemTempAlloc);
    // A material named Red becomes Red (Instance), and instantiating that one for another renderer
    // gives Red (Instance) (Instance).
    name += " (Instance)";
    instance->SetName(name.c_str());
    instance->m_Shader = material->m_Shader;
    instance->m_OwnerRenderer = renderer.GetInstanceID();
    // The new object may already have a block of its own. It is released first, as the pointer is
    // about to be overwritten.
    if (instance->m_SharedMaterialData != nullptr)
        instance->m_SharedMaterialData->Release();
    // A private copy from the start, so writes to the instance do not reach the source. The owner
    // ID copied with it is replaced on the next line.
    instance->m_SharedMaterialData = SharedMaterialData::Create(kMemMaterial, material->EnsureSharedData());
    instance->m_SharedMaterialData->m_OwnerMaterial = instance->GetInstanceID();
    instance->CopySettingsFrom(*material);
    // Assigned after CopySettingsFrom, which may build the instance and add saved entries. The
    // assignment replaces those, so the instance ends with exactly the source's saved values.
    instance->m_SavedProperties = material->m_SavedProperties;
    return instance;
}

Material* Material::GetDefaultMaterial()
{
    return materials::CreateDefault(materials::s_DefaultMaterial, "Standard");
}

Material* Material::GetStencilWriteMaterial()
{
    return materials::CreateDefault(materials::s_StencilWriteMaterial, "Hidden/Internal-StencilWrite");
}

Material* Material::GetDefaultPipelineMaterial()
{
    // The active render pipeline's own default comes first, and the built-in one is used when it
    // offers none.
    if (Material* pipeline = GetRenderPipelineDefaultMaterial(0))
        return pipeline;
    return GetDefaultMaterial();
}

// Null until the graphics-start callback has made the material, and again after class cleanup.
Material* Material::GetEmptyMaterial()
{
    return materials::Cached(materials::s_EmptyMaterial);
}

// ---- Shader, queue and passes

Shader* Material::GetAssignedShader() const
{
    return ResolveShaderReference(m_Shader.GetInstanceID());
}

// Falls back to the error shader, so a material with a lost shader still draws something. The
// result can still be null when the error shader itself is not available.
Shader* Material::GetShader() const
{
    Shader* shader = GetAssignedShader();
    return shader != nullptr ? shader : Shader::GetErrorShader();
}

// Compares the runtime form as well as the shader object, because a shader with its own object can
// still carry the error shader's implementation.
bool Material::HasWorkingShader() const
{
    Shader* shader = GetAssignedShader();
    return shader != nullptr && shader != Shader::GetCachedErrorShader() && shader->GetShaderImpl() != nullptr &&
           shader->GetShaderImpl() != Shader::GetErrorShaderImpl();
}

// Keeps the saved values, so properties that both shaders share survive the change. The queue
// returns to -1, which makes GetActualRenderQueue ask the new shader.
void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    m_CustomRenderQueue = -1;
    SetTag("RenderType", "");
    // Keyword sets are read through the shader's own maps, so the names are parsed again for the
    // new shader. This comes before the build because the hashes depend on the keywords.
    ApplyKeywordString();
    BuildProperties();
}

int32_t Material::GetActualRenderQueue() const
{
    // Only a negative value means that no queue was set, so 0 is a valid custom queue.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    return impl != nullptr ? impl->GetQueue() : kDefaultRenderQueue;
}

// Counts the passes of the active sub-shader only, the one that SetPass with a single argument
// uses.
int32_t Material::GetPassCount() const
{
    Shader* shader = GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr || impl->GetSubShaderCount() == 0)
        return 0;
    return impl->GetActiveSubShader().GetPassCount();
}

// Takes the sub-shader explicitly, so a pass outside the active one can be applied. An index out
// of range, or a shader without a runtime form, gives -1 and leaves the context untouched.
int32_t Material::SetPass(int32_t passIndex, ShaderPassContext& context, int32_t subShaderIndex)
{
    Shader* shader = GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr || subShaderIndex < 0 || subShaderIndex >= impl->GetSubShaderCount())
        return -1;
    const SubShader& subShader = impl->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return -1;
    return SetPassWithShader(*subShader.GetPass(passIndex), context, shader, passIndex, nullptr);
}

int32_t Material::SetPass(int32_t passIndex)
{
    Shader* shader = GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    // The pointer is tested here because the call below goes on to use the context by reference.
    if (impl == nullptr || impl->GetSubShaderCount() == 0 || GetGlobalPassContextPtr() == nullptr)
        return -1;
    return SetPass(passIndex, GetGlobalPassContext(), impl->GetActiveSubShaderIndex());
}

int32_t Material::SetPassWithShader(ShaderPass& pass, ShaderPassContext& context, Shader*, int32_t,
                                    SubProgram* chosen[kShaderProgramSlots])
{
    if (!HasGfxDevice())
        return -1;
    // The material's keywords join the context's for this call only. If the context has A and the
    // material B, the pass is applied with A and B, and afterwards the context has A again.
    const ShaderKeywordSet previous = context.m_Keywords;
    context.m_Keywords |= EnsureSharedData().m_Keywords;
    EnsureBuilt();
    // Must follow EnsureBuilt: a build can mark the hashes stale again when it sets the shader's
    // own textures.
    if (m_SharedMaterialData->HashesStale())
        UpdateStateHashes();
    const int32_t result = ShaderPass::ApplyWithMaterialData(*m_SharedMaterialData, context, pass, chosen);
    context.m_Keywords = previous;
    return result;
}

// The member is the setting that is stored, and the flag is its copy in the block for drawing.
// AwakeFromLoad derives the flag from the member again.
void Material::SetEnableInstancing(bool enable)
{
    m_EnableInstancingVariants = enable;
    UnshareMaterialData();
    SharedMaterialData& data = EnsureSharedData();
    if (enable)
        data.m_Flags |= SharedMaterialData::kInstancingEnabled;
    else
        data.m_Flags &= uint8_t(~SharedMaterialData::kInstancingEnabled);
}

void Material::SetTag(const char* tag, const char* value)
{
    // A null tag or value is treated as an empty string.
    SetTagByID(GetShaderTagID(tag != nullptr ? tag : ""), GetShaderTagID(value != nullptr ? value : ""));
}

void Material::SetTagByID(ShaderTagID tag, ShaderTagID value)
{
    EnsureSharedData();
    UnshareMaterialData();
    dynamic_array<SharedMaterialData::TagOverride>& overrides = m_SharedMaterialData->m_TagOverrides;
    // Finds the place that keeps the list sorted, which FindTagOverride needs. With tags 3 and 7
    // present, tag 5 is inserted before 7.
    SharedMaterialData::TagOverride* found = std::lower_bound(
        overrides.begin(), overrides.end(), tag,
        [](const SharedMaterialData::TagOverride& entry, ShaderTagID key) { return entry.first < key; });
    const bool present = found != overrides.end() && found->first == tag;
    // A value ID of 0 or less means no override, so an existing entry is removed and a missing one
    // is not added.
    if (value.id > 0)
    {
        if (present)
            found->second = value;
        else
            overrides.insert(found, std::make_pair(tag, value));
    }
    else if (present)
        overrides.erase(found);
}

// ---- Building and hashes

void Material::EnsureBuilt()
{
    SharedMaterialData& data = EnsureSharedData();
    // The shader is tested besides the flag because OnShaderDestroyed can leave a built block with
    // a null shader.
    if (!data.IsBuilt() || data.m_Shader == nullptr)
        BuildProperties();
}

// Returns false, with the block and the saved values unchanged, when neither the assigned shader
// nor the error shader can supply a runtime form.
bool Material::BuildProperties()
{
    Shader* shader = GetAssignedShader();
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    if (shader == nullptr || shader->GetShaderImpl() == nullptr)
        return false;
    const ShaderImpl& impl = *shader->GetShaderImpl();
    EnsureSharedData();
    UnshareMaterialData();
    SharedMaterialData& data = *m_SharedMaterialData;
    if (const ShaderPropertySheet* defaults = impl.GetDefaultProperties())
    {
        // Replaces the whole sheet, so values that were set only there are dropped by a rebuild.
        // The next line gives the saved properties entries for what the shader defines and they
        // lack.
        data.m_Properties = *defaults;
        m_SavedProperties.AddNewShaderProperties(*defaults);
    }
    else
        data.m_Properties.Clear(true);
    // Has to come after the defaults, which would otherwise overwrite the saved values. A default
    // of 0.5 with a saved 0.8 ends as 0.8.
    m_SavedProperties.AssignDefinedPropertiesTo(data.m_Properties);
    data.m_Shader = shader;
    // Must be set before the two steps below. UpdateStateHashes leaves zeros for a block that is
    // not built, and SetTexture calls EnsureBuilt, which would start this build again without end.
    data.m_Flags |= SharedMaterialData::kBuilt;
    data.m_OwnerMaterial = GetInstanceID();
    UpdateStateHashes();
    // The shader's own textures win over saved ones of the same names.
    for (const Shader::TextureMap::value_type& entry : shader->GetNonModifiableTextures())
        SetTexture(GetPropertyID(entry.first.c_str()), materials::ResolveTexture(entry.second.instanceID));
    return true;
}

// Recomputes the hash of the shadow-caster pass and the hash of the property values that device
// state depends on, then prepares the state objects of the passes.
void Material::UpdateStateHashes()
{
    EnsureSharedData();
    UnshareMaterialData();
    SharedMaterialData& data = *m_SharedMaterialData;
    // Cleared before the early returns, so a block without a usable shader ends with both hashes 0
    // and is not recomputed at each use.
    data.m_Flags &= uint8_t(~SharedMaterialData::kHashesStale);
    data.m_ShadowCasterHash = 0;
    data.m_StateHash = 0;
    Shader* shader = data.m_Shader;
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr || !data.IsBuilt())
        return;
    ShaderPassContext* context = GetGlobalPassContextPtr();
    // Global properties take part only when a global pass context exists; the hash functions are
    // given null otherwise.
    const ShaderPropertySheet* global = context != nullptr ? &context->m_Properties : nullptr;
    if (ShaderPass* caster = shader->GetShadowCasterPass())
    {
        // A copy, so that the instancing keywords enabled below do not become part of the
        // material's own set.
        ShaderKeywordSet keywords = data.m_Keywords;
        if (IsInstancingSupported())
        {
            // Ordinary instancing is preferred. The procedural variant is tried when instancing is
            // off for this material, and also when it is on but the caster has no such variant.
            if ((data.m_Flags & SharedMaterialData::kInstancingEnabled) != 0 && caster->HasInstancingVariant())
                keywords.Enable(kKeywordInstancingOn);
            else if (caster->HasProceduralInstancingVariant())
                keywords.Enable(kKeywordProceduralInstancingOn);
        }
        data.m_ShadowCasterHash = materials::ComputeShadowCasterHash(*caster, keywords, data.m_Properties, global);
    }
    // Must be computed before the loop below, which passes it to CacheStates together with the
    // values it was made from.
    data.m_StateHash = ComputePropertyValuesHash(impl->GetStateProperties(), &data.m_Properties, global);
    // Device state objects exist only with a device.
    if (!HasGfxDevice())
        return;
    // Covers all sub-shaders and not just the active one, since SetPass can be asked for any of
    // them.
    for (int32_t s = 0; s < impl->GetSubShaderCount(); ++s)
    {
        const SubShader& subShader = impl->GetSubShader(s);
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
            if (subShader.GetPass(p)->GetKind() == kShaderPassNormal)
                subShader.GetPass(p)->GetState().CacheStates(data.m_StateHash, &data.m_Properties, global);
    }
}

void Material::OnPropertyChanged(int32_t name)
{
    SharedMaterialData& data = EnsureSharedData();
    // A block that is not built gets fresh hashes from its build, so there is nothing to mark.
    if (data.m_Shader == nullptr || !data.IsBuilt())
        return;
    UnshareMaterialData();
    const Shader* shader = m_SharedMaterialData->m_Shader;
    const ShaderImpl* impl = shader->GetShaderImpl();
    // The caster's dependencies are sorted and searched by halves; the state properties are
    // searched one by one. A property in neither list leaves the hashes valid.
    const bool affectsState =
        materials::Contains(shader->GetShadowCasterDependencies(), name) ||
        (impl != nullptr && std::find(impl->GetStateProperties().begin(), impl->GetStateProperties().end(), name) !=
                                impl->GetStateProperties().end());
    // Only marks them, so many property changes in a row cost one recomputation at the next use.
    if (affectsState)
        m_SharedMaterialData->m_Flags |= SharedMaterialData::kHashesStale;
}

// ---- Properties

ShaderPropertySheet& Material::WritableProperties()
{
    // The order matters: the build comes first because it may fill or replace the block, and the
    // sheet returned must belong to the final one. Do not keep the reference across calls that can
    // unshare.
    EnsureBuilt();
    UnshareMaterialData();
    return m_SharedMaterialData->m_Properties;
}

void Material::SetFloat(int32_t name, float value)
{
    // A saved entry is updated but not created, so a name the saved properties lack lives only in
    // the sheet. The update comes before WritableProperties because that call may build the sheet
    // from the saved values.
    ZorvaPropertySheet::FloatMap::iterator saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    WritableProperties().SetFloat(name, value);
    OnPropertyChanged(name);
}

void Material::SetColor(int32_t name, const ColorRGBAf& color)
{
    ZorvaPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    // The sheet has no separate colour type: colours are stored as vectors, and GetColor looks
    // them up as such.
    WritableProperties().SetVector(name, color.GetPtr());
    OnPropertyChanged(name);
}

void Material::SetColorComponent(int32_t name, int32_t component, float value)
{
    // Guards the index into the saved colour below. Other components are ignored without a
    // message.
    if (component < 0 || component > 3)
        return;
    ZorvaPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second[component] = value;
    const float missing[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    WritableProperties().SetVectorComponent(name, component, missing, 0, value);
    OnPropertyChanged(name);
}

// Writes the sheet only. The saved values are not touched, so a later rebuild does not keep this
// one; the matrix, array and buffer setters below work the same way.
void Material::SetVector(int32_t name, const Vector4f& value)
{
    const float vector[4] = {value.x, value.y, value.z, value.w};
    WritableProperties().SetVector(name, vector);
    OnPropertyChanged(name);
}

void Material::SetMatrix(int32_t name, const Matrix4x4f& matrix)
{
    WritableProperties().SetMatrix(name, matrix);
    OnPropertyChanged(name);
}

void Material::SetFloatArray(int32_t name, const float* values, int32_t count)
{
    WritableProperties().SetArrayProperty(name, kShaderPropFloat, values, count);
    OnPropertyChanged(name);
}

void Material::SetVectorArray(int32_t name, const Vector4f* values, int32_t count)
{
    WritableProperties().SetArrayProperty(name, kShaderPropVector, values, count);
    OnPropertyChanged(name);
}

void Material::SetMatrixArray(int32_t name, const Matrix4x4f* values, int32_t count)
{
    WritableProperties().SetArrayProperty(name, kShaderPropMatrix, values, count);
    OnPropertyChanged(name);
}

void Material::SetBuffer(int32_t name, uint32_t buffer)
{
    WritableProperties().SetBuffer(name, buffer);
    OnPropertyChanged(name);
}

// The common part of the two texture setters: it updates a saved reference, readies the sheet and
// reports the change, while the function passed in decides how the texture enters the sheet.
template <class Apply> void Material::SetTextureProperty(int32_t name, Texture* texture, Apply apply)
{
    ZorvaPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture);
    ShaderPropertySheet& sheet = WritableProperties();
    Shader* shader = GetAssignedShader();
    // Only a shader with a runtime form gives the texture its place in the sheet.
    if (shader != nullptr && shader->GetShaderImpl() != nullptr)
    {
        TexturePropertyKey key(name);
        apply(sheet, key);
    }
    OnPropertyChanged(name);
}

void Material::SetTexture(int32_t name, Texture* texture)
{
    SetTextureProperty(name, texture,
                       [texture](ShaderPropertySheet& sheet, TexturePropertyKey& key)
                       { sheet.SetTexture(key, texture); });
}

void Material::SetSecondaryTexture(int32_t name, Texture& texture)
{
    Texture* pointer = &texture;
    SetTextureProperty(name, pointer,
                       [pointer](ShaderPropertySheet& sheet, TexturePropertyKey& key)
                       {
                           // A texture whose secondary ID is 0 leaves the sheet as it is.
                           if (pointer->GetSecondaryTextureID() != 0)
                               sheet.SetTextureSecondaryID(key, pointer);
                       });
}

void Material::SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    ZorvaPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    // Unlike the texture itself, scale and offset are written to the sheet without asking for a
    // shader with a runtime form.
    TexturePropertyKey key(name);
    const float s[2] = {scale.x, scale.y};
    const float o[2] = {offset.x, offset.y};
    WritableProperties().SetTextureScaleOffsetByName(key, s, o);
    OnPropertyChanged(name);
}

void Material::SetTextureScale(int32_t name, const Vector2f& scale)
{
    // Reads the current four values to keep the half that is not being set. With (1, 1, 0.5, 0)
    // and a new scale of (2, 2) the result is (2, 2, 0.5, 0).
    const Vector4f current = GetTextureScaleAndOffset(name);
    SetTextureScaleAndOffset(name, scale, Vector2f(current.z, current.w));
}

void Material::SetTextureOffset(int32_t name, const Vector2f& offset)
{
    const Vector4f current = GetTextureScaleAndOffset(name);
    SetTextureScaleAndOffset(name, Vector2f(current.x, current.y), offset);
}

void Material::SetTextureScaleOrOffsetComponent(int32_t name, int32_t component, float value)
{
    if (component < 0 || component > 3)
        return;
    ZorvaPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Components 0 and 1 are the scale's x and y, 2 and 3 the offset's. Component 3 therefore
        // selects the offset and, being odd, its y.
        Vector2f& pair = component < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (component % 2 == 0 ? pair.x : pair.y) = value;
    }
    TexturePropertyKey key(name);
    WritableProperties().SetTextureScaleOffsetComponent(key, component, value);
    OnPropertyChanged(name);
}

// The format must take exactly one string, the property name.
void Material::ReportMissingProperty(const char* format, int32_t name) const
{
    // With the error shader in place most lookups would miss, so messages are held back to keep
    // the log readable.
    if (!HasWorkingShader())
        return;
    char message[512];
    // snprintf cuts a long property name at the buffer's end and still terminates the text.
    std::snprintf(message, sizeof(message), format, materials::NameOf(name));
    ErrorStringObject(message, GetInstanceID());
}

float Material::GetFloat(int32_t name)
{
    EnsureBuilt();
    const ShaderPropertySheet& sheet = m_SharedMaterialData->m_Properties;
    // Looks in the built sheet and not in the saved values, so values set without a saved entry
    // are found too. A negative index means that the sheet has no float of this name.
    const int32_t index = sheet.FindPropertyIndex(name, kShaderPropFloat);
    if (index >= 0)
        return sheet.GetFloat(index);
    ReportMissingProperty("Material doesn't have a float or range property '%s'", name);
    return 0.0f;
}

ColorRGBAf Material::GetColor(int32_t name)
{
    EnsureBuilt();
    const ShaderPropertySheet& sheet = m_SharedMaterialData->m_Properties;
    const int32_t index = sheet.FindPropertyIndex(name, kShaderPropVector);
    if (index >= 0)
    {
        float value[4];
        sheet.GetVector(index, value);
        return ColorRGBAf(value[0], value[1], value[2], value[3]);
    }
    ReportMissingProperty("Material doesn't have a color property '%s'", name);
    return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

Texture* Material::GetTexture(int32_t name)
{
    EnsureBuilt();
    // Reads the saved reference and not the sheet, so only names with a saved entry are found.
    // Resolving it may load the texture.
    ZorvaPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        return materials::ResolveTexture(saved->second.m_Texture.GetInstanceID());
    ReportMissingProperty("Material doesn't have a texture property '%s'", name);
    return nullptr;
}

// Looks in the sheet first and the saved entry second, and otherwise reports the name. The result
// is laid out as scale x, scale y, offset x, offset y.
Vector4f Material::GetTextureScaleAndOffset(int32_t name)
{
    EnsureBuilt();
    const ShaderPropertySheet& sheet = m_SharedMaterialData->m_Properties;
    const int32_t offset = sheet.FindPropertyOffset(name, kShaderPropTexture);
    if (offset >= 0)
    {
        // The texture property records where its scale and offset vector lies. A value of -1 means
        // that it has none, which reads as scale 1 and offset 0.
        const int32_t st = sheet.ValueAt<ShaderTextureProperty>(uint32_t(offset))->companions[kTextureCompanionST];
        if (st == -1)
            return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        // The companion number counts from the first vector of the sheet: if vectors begin at
        // property 4 and the number is 2, the values are those of property 6.
        const float* value = sheet.ValueAt<float>(sheet.GetValueOffset(sheet.GetTypeBegin(kShaderPropVector) + st));
        return Vector4f(value[0], value[1], value[2], value[3]);
    }
    ZorvaPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        return Vector4f(saved->second.m_Scale.x, saved->second.m_Scale.y, saved->second.m_Offset.x,
                        saved->second.m_Offset.y);
    ReportMissingProperty("Material doesn't have a texture property '%s'", name);
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

bool Material::HasProperty(int32_t name)
{
    EnsureBuilt();
    return m_SharedMaterialData->m_Properties.HasProperty(name);
}

// Takes over keywords, queue, lightmap and instancing settings, tag overrides and disabled passes.
// Shader and property values stay as they are, so callers copy those themselves.
void Material::CopySettingsFrom(Material& source)
{
    EnsureBuilt();
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_EnableInstancingVariants = source.m_EnableInstancingVariants;
    m_DoubleSidedGI = source.m_DoubleSidedGI;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    m_LightmapFlags = source.m_LightmapFlags;
    // Unshared before either reference is taken, since both materials might otherwise be looking
    // at the same block.
    UnshareMaterialData();
    const SharedMaterialData& from = source.EnsureSharedData();
    SharedMaterialData& data = *m_SharedMaterialData;
    // After unsharing, the blocks are the same only if a material is copied onto itself. Assigning
    // a list from its own elements must be avoided then.
    if (&from != &data)
    {
        data.m_TagOverrides.assign(from.m_TagOverrides.begin(), from.m_TagOverrides.end());
        data.m_DisabledPasses.assign(from.m_DisabledPasses.begin(), from.m_DisabledPasses.end());
        // Takes just the instancing bit from the source. The built and stale bits describe this
        // material's own block and must not be overwritten.
        data.m_Flags = uint8_t((data.m_Flags & ~SharedMaterialData::kInstancingEnabled) |
                               (from.m_Flags & SharedMaterialData::kInstancingEnabled));
    }
    // The copied names are parsed with this material's shader, whose keyword maps may differ from
    // the source's. The call also marks the hashes stale.
    ApplyKeywordString();
}

void Material::CopyPropertiesFromMaterial(Material& source)
{
    if (&source == this)
        return;
    m_SavedProperties = source.m_SavedProperties;
    EnsureSharedData();
    UnshareMaterialData();
    // The source may not have been built yet, and its sheet is copied on the next line.
    source.EnsureBuilt();
    m_SharedMaterialData->m_Properties = source.m_SharedMaterialData->m_Properties;
    // Marked as built so that EnsureBuilt in CopySettingsFrom keeps the sheet just copied,
    // provided the block has a shader. The stale hashes are dealt with at the next use.
    m_SharedMaterialData->m_Flags |= SharedMaterialData::kBuilt;
    CopySettingsFrom(source);
}

// ---- Keywords

void Material::EnableKeyword(const char* name)
{
    EnsureSharedData();
    UnshareMaterialData();
    Shader* shader = GetAssignedShader();
    if (shader == nullptr || name == nullptr)
        return;
    // The text form and the hashes are touched only when the maps return true.
    if (shader->GetKeywordMaps().EnableKeyword(m_SharedMaterialData->m_Keywords, name))
        OnKeywordsChanged();
}

void Material::DisableKeyword(const char* name)
{
    EnsureSharedData();
    UnshareMaterialData();
    Shader* shader = GetAssignedShader();
    if (shader == nullptr || name == nullptr)
        return;
    if (shader->GetKeywordMaps().DisableKeyword(m_SharedMaterialData->m_Keywords, name))
        OnKeywordsChanged();
}

bool Material::IsKeywordEnabled(const char* name)
{
    Shader* shader = GetAssignedShader();
    if (shader == nullptr || name == nullptr)
        return false;
    return shader->GetKeywordMaps().IsKeywordEnabled(EnsureSharedData().m_Keywords, name);
}

// An equal set returns before the block is unshared, which avoids a needless copy and a
// recomputation of the hashes.
void Material::SetKeywordSet(const ShaderKeywordSet& keywords)
{
    if (EnsureSharedData().m_Keywords == keywords)
        return;
    UnshareMaterialData();
    m_SharedMaterialData->m_Keywords = keywords;
    OnKeywordsChanged();
}

const ShaderKeywordSet& Material::GetKeywordSet()
{
    return EnsureSharedData().m_Keywords;
}

void Material::SetShaderKeywordString(const char* text)
{
    Shader* shader = GetAssignedShader();
    if (shader == nullptr)
        return;
    // Parsed into a fresh set that replaces the old one, so keywords that the text does not name
    // are switched off.
    ShaderKeywordSet keywords;
    shader->GetKeywordMaps().ParseKeywordString(text != nullptr ? text : "", keywords);
    SetKeywordSet(keywords);
}

void Material::SetShaderKeywords(const dynamic_array<core::string>& names)
{
    // Joins the names with single spaces into the form that the parser takes: A and B become the
    // text A B.
    core::string text(kMemTempAlloc);
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            text += ' ';
        text += names[i];
    }
    SetShaderKeywordString(text.c_str());
}

dynamic_array<core::string> Material::GetShaderKeywords() const
{
    dynamic_array<core::string> names(kMemTempAlloc);
    Shader* shader = GetAssignedShader();
    // Being const, this does not create a block; without one, or without a shader, the list is
    // empty.
    if (shader != nullptr && m_SharedMaterialData != nullptr)
        shader->GetKeywordMaps().GetKeywordNames(m_SharedMaterialData->m_Keywords, names);
    return names;
}

// Writes the set back into m_ShaderKeywords, the form that is stored and parsed again later.
// Callers must have unshared the block already, because the flag is written without another check.
void Material::OnKeywordsChanged()
{
    SharedMaterialData& data = EnsureSharedData();
    if (Shader* shader = GetAssignedShader())
        shader->GetKeywordMaps().KeywordSetToString(data.m_Keywords, m_ShaderKeywords);
    data.m_Flags |= SharedMaterialData::kHashesStale;
}

// The reverse of OnKeywordsChanged: the text is the source and the set is derived from it. Without
// a shader the set stays as it was, but the hashes are still marked stale.
void Material::ApplyKeywordString()
{
    EnsureSharedData();
    UnshareMaterialData();
    if (Shader* shader = GetAssignedShader())
        shader->GetKeywordMaps().ParseKeywordString(m_ShaderKeywords.c_str(), m_SharedMaterialData->m_Keywords);
    m_SharedMaterialData->m_Flags |= SharedMaterialData::kHashesStale;
}

// ---- Shared data for drawing

SharedMaterialData* Material::AcquireSharedMaterialData()
{
    // Build first and hashes second, so that the block handed out is complete for drawing.
    EnsureBuilt();
    if (m_SharedMaterialData->HashesStale())
        UpdateStateHashes();
    // The caller owns this reference and must release it. While it is held the count is above 1,
    // so the material's next write goes to a copy and leaves this block's values alone.
    m_SharedMaterialData->AddRef();
    return m_SharedMaterialData;
}

SharedMaterialData* Material::AcquireSharedMaterialDataIfReady() const
{
    // Builds nothing: a material that needs a build or new hashes gives null. Otherwise the caller
    // receives a reference to release.
    SharedMaterialData* data = GetSharedMaterialDataIfReady();
    if (data != nullptr)
        data->AddRef();
    return data;
}

// Adds no reference, so the pointer is good only while the material keeps this block.
SharedMaterialData* Material::GetSharedMaterialDataIfReady() const
{
    return IsSharedMaterialDataReady() ? m_SharedMaterialData : nullptr;
}

bool Material::IsSharedMaterialDataReady() const
{
    return m_SharedMaterialData != nullptr && m_SharedMaterialData->IsBuilt() && !m_SharedMaterialData->HashesStale();
}

// ---- Others

void Material::ClearProperties()
{
    EnsureSharedData();
    UnshareMaterialData();
    m_SharedMaterialData->m_Properties.Clear(false);
    // The next EnsureBuilt fills the sheet again from the shader's defaults and the saved values.
    // Values that were only in the sheet are gone.
    m_SharedMaterialData->m_Flags &= uint8_t(~SharedMaterialData::kBuilt);
}

// Feeds the stored settings in a fixed order, so changing that order changes the result for all
// materials. Shader and textures go in as instance IDs; a change to a texture's content does not
// show.
uint32_t Material::ComputeCRC() const
{
    uint32_t crc = Crc32Begin();
    materials::Feed(crc, m_Shader.GetInstanceID());
    materials::Feed(crc, m_CustomRenderQueue);
    materials::Feed(crc, m_EnableInstancingVariants);
    materials::Feed(crc, m_DoubleSidedGI);
    materials::Feed(crc, m_LightmapFlags);
    // A material without a block feeds an empty set, which matches one whose block has no keywords
    // enabled.
    const ShaderKeywordSet keywords =
        m_SharedMaterialData != nullptr ? m_SharedMaterialData->m_Keywords : ShaderKeywordSet();
    materials::Feed(crc, keywords);
    if (m_SharedMaterialData != nullptr)
    {
        for (ShaderTagID pass : m_SharedMaterialData->m_DisabledPasses)
            materials::Feed(crc, pass.id);
        for (const SharedMaterialData::TagOverride& entry : m_SharedMaterialData->m_TagOverrides)
        {
            materials::Feed(crc, entry.first.id);
            materials::Feed(crc, entry.second.id);
        }
    }
    // The saved entries are fed and not the sheet, so a value set without a saved entry does not
    // affect the CRC.
    for (const ZorvaPropertySheet::TexEnvMap::value_type& entry : m_SavedProperties.m_TexEnvs)
    {
        materials::Feed(crc, entry.first);
        materials::Feed(crc, entry.second.m_Scale);
        materials::Feed(crc, entry.second.m_Offset);
        materials::Feed(crc, entry.second.m_Texture.GetInstanceID());
    }
    for (const ZorvaPropertySheet::FloatMap::value_type& entry : m_SavedProperties.m_Floats)
    {
        materials::Feed(crc, entry.first);
        materials::Feed(crc, entry.second);
    }
    for (const ZorvaPropertySheet::ColorMap::value_type& entry : m_SavedProperties.m_Colors)
    {
        materials::Feed(crc, entry.first);
        materials::Feed(crc, entry.second);
    }
    return Crc32End(crc);
}

size_t Material::GetRuntimeMemorySize() const
{
    size_t size = sizeof(Material);
    if (m_SharedMaterialData != nullptr && m_SharedMaterialData->IsBuilt())
    {
        const ShaderPropertySheet& sheet = m_SharedMaterialData->m_Properties;
        // Counts 8 bytes for each property plus the values: 10 properties with 100 value bytes add
        // 180 to the two structure sizes. The saved properties are not included.
        size += sizeof(ShaderPropertySheet) + size_t(sheet.GetPropertyCount()) * 8 + sheet.GetValueByteCount();
    }
    return size;
}

void Material::MarkReferencedObjects(GenericSlowGarbageCollector& collector) const
{
    // Keeps the shader and the saved textures from being collected as unused.
    MarkGarbageCollectionRoot(collector, m_Shader.GetInstanceID());
    for (const ZorvaPropertySheet::TexEnvMap::value_type& entry : m_SavedProperties.m_TexEnvs)
        MarkGarbageCollectionRoot(collector, entry.second.m_Texture.GetInstanceID());
}

void Material::OnShaderDestroyed(Shader* shader)
{
    Shader* errorShader = Shader::GetCachedErrorShader();
    // The error shader itself going leaves no shader to stand in.
    if (errorShader == shader)
        errorShader = nullptr;
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Material>(), found, false);
    for (Object* object : found)
    {
        Material& material = static_cast<Material&>(*object);
        if (material.m_SharedMaterialData == nullptr)
            continue;
        // Done before the shader is compared and replaced, so the new pointer goes into a block
        // that only this material holds.
        material.UnshareMaterialData();
        SharedMaterialData& data = *material.m_SharedMaterialData;
        // A null argument selects the materials that have no shader and gives them the error
        // shader. m_Shader is left alone; if the replacement is null too, EnsureBuilt rebuilds the
        // block at the next use.
        if (shader != nullptr ? data.m_Shader == shader : data.m_Shader == nullptr)
            data.m_Shader = errorShader;
    }
}

void Material::ClearPropertiesOfAllMaterials()
{
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Material>(), found, false);
    for (Object* object : found)
        static_cast<Material*>(object)->ClearProperties();
}

// ---- Stored form

template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(6);
    // A written material carries every property of its shader.
    if constexpr (std::is_same_v<TransferFunction, FastBinaryWrite>)
    {
        // Needed only before a build, because BuildProperties adds the same missing entries
        // itself.
        if (m_SharedMaterialData == nullptr || !m_SharedMaterialData->IsBuilt())
        {
            Shader* shader = GetShader();
            const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
            if (impl != nullptr && impl->GetDefaultProperties() != nullptr)
                m_SavedProperties.AddNewShaderProperties(*impl->GetDefaultProperties());
        }
    }
    Super::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    // Versions 3 and older kept no keyword string.
    if (!(transfer.IsReading() && transfer.IsVersionAtMost(3)))
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_EnableInstancingVariants, "m_EnableInstancingVariants");
    transfer.Transfer(m_DoubleSidedGI, "m_DoubleSidedGI");
    // Brings the stream back to its alignment after the single-byte flags.
    transfer.Align();
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        // The overrides are stored by name; tags the data lacks keep what the material has.
        std::map<core::string, core::string, std::less<core::string>,
                 stl_allocator<std::pair<const core::string, core::string>, kMemMaterialId>>
            tags;
        dynamic_array<core::string> disabled(kMemTempAlloc);
        if (m_SharedMaterialData != nullptr)
        {
            // The map orders the tags by name, so the written order does not depend on the ID
            // values.
            for (const SharedMaterialData::TagOverride& entry : m_SharedMaterialData->m_TagOverrides)
                tags.insert(std::make_pair(GetShaderTagName(entry.first), GetShaderTagName(entry.second)));
            for (ShaderTagID pass : m_SharedMaterialData->m_DisabledPasses)
                disabled.push_back(GetShaderTagName(pass));
        }
        transfer.Transfer(tags, "stringTagMap");
        transfer.Transfer(disabled, "disabledShaderPasses");
        transfer.Align();
        if (transfer.IsReading())
        {
            // The block is made private before its lists are replaced, so other holders keep the
            // old overrides.
            EnsureSharedData();
            UnshareMaterialData();
            SharedMaterialData& data = *m_SharedMaterialData;
            data.m_TagOverrides.clear();
            // An empty value is kept as value id 0.
            for (const std::pair<const core::string, core::string>& entry : tags)
            {
                const SharedMaterialData::TagOverride pair(GetShaderTagID(entry.first), GetShaderTagID(entry.second));
                // The map runs in name order while the list is sorted by tag ID, so each entry
                // needs its own search for its place.
                SharedMaterialData::TagOverride* at = std::lower_bound(
                    data.m_TagOverrides.begin(), data.m_TagOverrides.end(), pair.first,
                    [](const SharedMaterialData::TagOverride& e, ShaderTagID key) { return e.first < key; });
                if (at != data.m_TagOverrides.end() && at->first == pair.first)
                    at->second = pair.second;
                else
                    data.m_TagOverrides.insert(at, pair);
            }
            // Unlike the tags, the passes are appended in stored order, so this list is not sorted
            // by ID.
            data.m_DisabledPasses.clear();
            for (const core::string& name : disabled)
                data.m_DisabledPasses.push_back(GetShaderTagID(name));
        }
    }
    // Reading changes the saved values but not the sheet; AwakeFromLoad clears the sheet and
    // rebuilds it from them.
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Material)
