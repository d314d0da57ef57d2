#pragma once
// A material binds a shader to property values, keywords, tag overrides and drawing options. It keeps two
// forms of its properties: the saved ones (what its file stores, in the space the user set them in) and the
// runtime form in a reference-counted SharedMaterialData: a property sheet built from the shader's defaults
// and the saved values, the enabled keywords, tag overrides, disabled passes and two state hashes.
//
// Render nodes and batches take references to the shared data and read it later, possibly on job threads.
// Every change of the material first makes the data its own (copy on write), so a holder always sees the
// state of the moment it took its reference. Materials change on the main thread only; jobs use only
// AcquireSharedMaterialDataIfReady, GetSharedMaterialDataIfReady and IsSharedMaterialDataReady, which never
// build or change anything.
//
//   Material* material = Material::CreateMaterial(shader, 0);
//   material->SetColor(colorID, ColorRGBAf(1, 0, 0, 1));
//   material->SetPass(0, GetGlobalPassContext(), shader->GetActiveSubShaderIndex());
//   ... draw ...

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/ShaderState.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ZorvaPropertySheet.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class GenericSlowGarbageCollector;
class Shader;
class ShaderPass;
class ShaderPassContext;
class SubProgram;
class Texture;

// Hide flags of the engine's own default materials: hidden, never saved, never unloaded.
constexpr uint32_t kHideAndDontSave = 61;

class SharedMaterialData : public ThreadSharedObject<SharedMaterialData>
{
public:
    enum Flags : uint8_t
    {
        // The sheet holds the shader's properties.
        kBuilt = 1u << 0,
        kInstancingEnabled = 1u << 1,
        kHashesStale = 1u << 2,
    };
    typedef std::pair<ShaderTagID, ShaderTagID> TagOverride;

    explicit SharedMaterialData(MemLabelId label);
    // A deep copy with one reference.
    SharedMaterialData(MemLabelId label, const SharedMaterialData& other);
    ~SharedMaterialData() override;
    // Allocated under the label, with one reference.
    template <class... Args> static SharedMaterialData* Create(MemLabelId label, Args&&... args)
    {
        return SharedObjectFactory<SharedMaterialData>::Create(label, std::forward<Args>(args)...);
    }

    bool IsBuilt() const { return (m_Flags & kBuilt) != 0; }
    bool HashesStale() const { return (m_Flags & kHashesStale) != 0; }
    const ShaderPropertySheet& GetProperties() const { return m_Properties; }
    uint32_t GetStateHash() const { return m_StateHash; }
    // The value id of a tag's override; 0 when the tag has none.
    ShaderTagID FindTagOverride(ShaderTagID tag) const;

    // Not owned: the shader whose defaults the sheet was built from.
    Shader* m_Shader = nullptr;
    ShaderPropertySheet m_Properties;
    ShaderKeywordSet m_Keywords;
    // 0 when the shader has no shadow-caster pass.
    uint32_t m_ShadowCasterHash = 0;
    // Of the render-state values the shader takes from properties.
    uint32_t m_StateHash = 0;
    uint8_t m_Flags = 0;
    InstanceID m_OwnerMaterial = kInstanceIDNone;
    dynamic_array<ShaderTagID> m_DisabledPasses;
    // Sorted by tag id, one entry per tag.
    dynamic_array<TagOverride> m_TagOverrides;
};

class Material : public NamedObject
{
    ZORVA_DECLARE_OBJECT(Material, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Material(MemLabelId label, ObjectCreationMode mode);
    ~Material() override;

    // The pre-destroy clean-up: the shared data is marked not built (so that holders can no longer acquire
    // it as ready) and dropped.
    void PrepareDestroy() override;
    // After loading or creation: keywords applied, the sheet built again.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // Creation and defaults.
    static Material* NewMaterialObject(MemLabelId label = kMemBaseObject);
    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    static Material* CreateMaterialFrom(Material& source, uint32_t hideFlags);
    // The renderer's own copy of a material (the render pipeline's default for none).
    static Material* GetInstantiatedMaterial(Material* material, const Object& renderer, bool quiet);
    static Material* GetDefaultMaterial();
    static Material* GetStencilWriteMaterial();
    static Material* GetDefaultPipelineMaterial();
    // Made when graphics start; none before.
    static Material* GetEmptyMaterial();

    // Shader, queue and passes.
    // The error shader when none is set.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    void SetShader(Shader* shader);
    int32_t GetActualRenderQueue() const;
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    int32_t GetPassCount() const;
    // Applies one pass of a sub-shader for drawing; the pass's vertex channels, -1 when nothing was applied.
    int32_t SetPass(int32_t passIndex, ShaderPassContext& context, int32_t subShaderIndex);
    // The same with the global pass context and the active sub-shader.
    int32_t SetPass(int32_t passIndex);
    int32_t SetPassWithShader(ShaderPass& pass, ShaderPassContext& context, Shader* shader, int32_t passIndex,
                              SubProgram* chosen[kShaderProgramSlots] = nullptr);
    bool GetEnableInstancing() const { return m_EnableInstancingVariants; }
    void SetEnableInstancing(bool enable);
    bool GetDoubleSidedGI() const { return m_DoubleSidedGI; }
    void SetDoubleSidedGI(bool enable) { m_DoubleSidedGI = enable; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    InstanceID GetOwnerRenderer() const { return m_OwnerRenderer; }
    // An empty value removes the override.
    void SetTag(const char* tag, const char* value);
    // A value id above 0 sets or replaces the override; 0 or less removes it.
    void SetTagByID(ShaderTagID tag, ShaderTagID value);

    // Properties by FastPropertyName id. Setters update the saved entry when there is one (never adding
    // one) and write the runtime sheet.
    void SetFloat(int32_t name, float value);
    void SetColor(int32_t name, const ColorRGBAf& color);
    void SetColorComponent(int32_t name, int32_t component, float value);
    void SetVector(int32_t name, const Vector4f& value);
    void SetMatrix(int32_t name, const Matrix4x4f& matrix);
    void SetFloatArray(int32_t name, const float* values, int32_t count);
    void SetVectorArray(int32_t name, const Vector4f* values, int32_t count);
    void SetMatrixArray(int32_t name, const Matrix4x4f* values, int32_t count);
    void SetBuffer(int32_t name, uint32_t buffer);
    void SetTexture(int32_t name, Texture* texture);
    void SetSecondaryTexture(int32_t name, Texture& texture);
    void SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScale(int32_t name, const Vector2f& scale);
    void SetTextureOffset(int32_t name, const Vector2f& offset);
    // Components 0, 1 scale x, y; 2, 3 offset x, y.
    void SetTextureScaleOrOffsetComponent(int32_t name, int32_t component, float value);

    // Getters build first; a working shader that lacks the property logs, a material without one answers
    // the default quietly.
    float GetFloat(int32_t name);
    ColorRGBAf GetColor(int32_t name);
    Texture* GetTexture(int32_t name);
    // (scale x, y, offset x, y).
    Vector4f GetTextureScaleAndOffset(int32_t name);
    bool HasProperty(int32_t name);
    void CopyPropertiesFromMaterial(Material& source);
    void CopySettingsFrom(Material& source);
    const ZorvaPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    ZorvaPropertySheet& GetSavedProperties() { return m_SavedProperties; }

    // Keywords, resolved in the keyword space of the material's shader; nothing happens without one.
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    bool IsKeywordEnabled(const char* name);
    void SetShaderKeywords(const dynamic_array<core::string>& names);
    void SetShaderKeywordString(const char* text);
    const core::string& GetShaderKeywordString() const { return m_ShaderKeywords; }
    // Sorted names; empty without a shader.
    dynamic_array<core::string> GetShaderKeywords() const;
    void SetKeywordSet(const ShaderKeywordSet& keywords);
    const ShaderKeywordSet& GetKeywordSet();

    // Shared data for drawing. Main thread: builds when needed and takes one reference.
    SharedMaterialData* AcquireSharedMaterialData();
    // Any thread: one reference when the data is built with fresh hashes, else none.
    SharedMaterialData* AcquireSharedMaterialDataIfReady() const;
    // Any thread: as AcquireSharedMaterialDataIfReady without the reference, for callers that add it later
    // while the material keeps the data alive.
    SharedMaterialData* GetSharedMaterialDataIfReady() const;
    bool IsSharedMaterialDataReady() const;
    // Makes the shared data the material's own, copying it while others hold it.
    void UnshareMaterialData();
    // Builds the sheet from the shader (the error shader when none is set); false when that shader has no
    // runtime form.
    bool BuildProperties();
    void UpdateStateHashes();

    // Makes the data private, empties the sheet and frees its storage; the next use builds again.
    void ClearProperties();
    // CRC-32 of the drawing state and the saved values.
    uint32_t ComputeCRC() const;
    size_t GetRuntimeMemorySize() const;
    // Marks the shader and the saved textures for the unused-asset collection.
    void MarkReferencedObjects(GenericSlowGarbageCollector& collector) const;

    // A shader is going: materials built from it take the error shader. With none (shaders were rebuilt),
    // materials whose data records no shader take the error shader.
    static void OnShaderDestroyed(Shader* shader);
    // Graphics shutdown: every live material clears its properties.
    static void ClearPropertiesOfAllMaterials();

private:
    SharedMaterialData& EnsureSharedData();
    // Builds when the data is not built or records no shader.
    void EnsureBuilt();
    void OnPropertyChanged(int32_t name);
    void OnKeywordsChanged();
    void ApplyKeywordString();
    // The set shader, without the error shader's stand-in.
    Shader* GetAssignedShader() const;
    bool HasWorkingShader() const;
    // The sheet, made private, built first when needed.
    ShaderPropertySheet& WritableProperties();
    void ReportMissingProperty(const char* format, int32_t name) const;
    template <class Apply> void SetTextureProperty(int32_t name, Texture* texture, Apply apply);

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;
    // The renderer this material was instantiated for; 0 for a shared material. Not stored.
    InstanceID m_OwnerRenderer = kInstanceIDNone;
    ZorvaPropertySheet m_SavedProperties;
    // Enabled keyword names, separated by single spaces.
    core::string m_ShaderKeywords;
    bool m_EnableInstancingVariants = false;
    bool m_DoubleSidedGI = false;
    uint32_t m_LightmapFlags = 4;
    SharedMaterialData* m_SharedMaterialData = nullptr;
};
