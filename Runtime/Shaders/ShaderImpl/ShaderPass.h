#pragma once
// One pass of a sub-shader: a normal pass (render state and programs) or a grab pass. Passes are shared by
// reference count between sub-shaders (use-passes and fall-back copies); the last release frees the pass.
// ApplyPass puts the best program variant for the wanted keywords and the pass's render state on the device.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderImpl/ShaderState.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cstdint>

class SerializedPass;
class Shader;
class GrabPassStorage;
class ShaderPassContext;
class SharedMaterialData;
struct GfxTextureBinding;

enum ShaderPassKind : int32_t
{
    kShaderPassNormal = 0,
    kShaderPassGrab = 2,
};

// Pass flag bits.
enum : uint32_t
{
    kPassFlagSoftVegetation = 1u << 0,
    kPassFlagOnlyDirectional = 1u << 1,
};

class ShaderPass
{
public:
    explicit ShaderPass(int32_t kind);
    // Only Release destroys a pass.
    ~ShaderPass() = default;
    ShaderPass(const ShaderPass&) = delete;
    ShaderPass& operator=(const ShaderPass&) = delete;

    void AddRef() { ++m_RefCount; }
    // Frees the pass with its state and programs when the last reference goes.
    void Release();
    int32_t GetRefCount() const { return m_RefCount; }

    // Null when the pass is not built (deferred-only on a device without deferred shading).
    static ShaderPass* BuildNormalPass(const SerializedPass& serialized, Shader* owner);
    static ShaderPass* BuildGrabPass(const SerializedPass& serialized);

    // Supported on this device; the shader name goes into the messages.
    bool IsSupported(const char* shaderName) const;
    // From "REQUIREOPTIONS" and "PASSFLAGS".
    void ComputePassFlags();

    // Applies the pass: programs of the variant for the context's keywords with their parameters, then the
    // render state. Answers the vertex variant's device channels (-1 for none, for grab and other kinds).
    // The six chosen variants go to chosen when it is given. A grab pass grabs (through the camera's grab
    // storage when one is given).
    static int32_t ApplyPass(ShaderPass& pass, uint32_t stateKey, const ShaderPropertySheet* material,
                             ShaderPassContext& context, const ShaderDeviceStates* stateOverride,
                             SubProgram* chosen[kShaderProgramSlots], GrabPassStorage* grabs = nullptr);
    // ApplyPass with a material's shared data: its property-state hash and its sheet.
    static int32_t ApplyWithMaterialData(const SharedMaterialData& data, ShaderPassContext& context, ShaderPass& pass,
                                         SubProgram* chosen[kShaderProgramSlots], GrabPassStorage* grabs = nullptr);

    int32_t GetKind() const { return m_Kind; }
    ShaderState& GetState() { return m_State; }
    const ShaderState& GetState() const { return m_State; }
    const core::string& GetName() const { return m_Name; }
    void SetName(const core::string& name) { m_Name = name; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    ShaderTagMap& GetTags() { return m_Tags; }
    // The value id of a tag; 0 when absent.
    ShaderTagID GetTag(ShaderTagID name) const;
    int32_t GetPassType() const { return m_PassType; }
    uint32_t GetPassFlags() const { return m_PassFlags; }
    int32_t GetGrabTextureName() const { return m_GrabTextureName; }
    bool HasInstancingVariant() const { return m_HasInstancingVariant; }
    bool HasProceduralInstancingVariant() const { return m_HasProceduralInstancingVariant; }

private:
    int32_t m_Kind;
    ShaderState m_State;
    core::string m_Name;
    int32_t m_RefCount = 1;
    ShaderTagMap m_Tags;
    // -1: the default "_GrabTexture".
    int32_t m_GrabTextureName = -1;
    int32_t m_PassType = 0;
    uint32_t m_PassFlags = 0;
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;
};

// A texture whose multisampling differs from what its sampler expects is replaced by the default texture of
// its dimension (logged). Bit 8 of the binding's flags: the texture is multisampled. True when replaced.
bool ValidateTextureMultisampling(GfxTextureBinding& binding, bool samplerMultisampled);

// Hashes for callers that group draws by state: the pass, the wanted keywords and the parameter values of the
// chosen variants of slots 1 to 5; and the first 32 bits of the resolved value of each listed property.
uint32_t ComputePassStateHash(const ShaderPass& pass, const ShaderKeywordSet& keywords,
                              SubProgram* const chosen[kShaderProgramSlots], const ShaderPropertySheet* material,
                              const ShaderPropertySheet* global);
uint32_t ComputePropertyValuesHash(const dynamic_array<int32_t>& properties, const ShaderPropertySheet* material,
                                   const ShaderPropertySheet* global);

// Writes the time vectors ("_Time" and the others) into the device's built-in values; a negative time takes
// the time manager's.
void SetShaderTimeParameters(float time);
