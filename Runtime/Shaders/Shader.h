#pragma once
// The shader asset. It is read in its parsed form with the compiled programs of one platform (decompressed
// from the stored blob while it is read), built into its runtime form when it is awoken, and then keeps only
// the runtime form. A shader that cannot run on the device uses the built-in error shader's runtime form.
// The built-in error and clear shaders are loaded on demand from the built-in resources.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderBatchingData.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class IDecompressor;
class SerializedShader;
class ShaderImpl;
class ShaderPass;
class ShaderPropertySheet;

// A reference to a texture asset as shaders store it ("PPtr<Texture>").
struct ShaderTextureReference
{
    InstanceID instanceID = kInstanceIDNone;

    static const char* GetTypeString() { return "PPtr<Texture>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(instanceID); }
};

class Shader : public NamedObject
{
    ZORVA_DECLARE_OBJECT(Shader, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    typedef dynamic_array<PPtr<Shader>> DependencyList;
    typedef std::map<core::string, ShaderTextureReference, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, ShaderTextureReference>, kMemShaderId>>
        TextureMap;

    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    // Parses the shader (EnsureParsed).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // After the read: a shader still on the error shader's runtime form is flagged for parsing.
    void PostRead() override;
    // Frees the runtime form (unless it is the error shader's) and the parsed form.
    void PrepareDestroy() override;
    const char* GetName() const override { return GetNameString().c_str(); }
    void SetName(const char* name) override;
    // The parsed form's name while it exists and is not empty, else the shader's own.
    const core::string& GetNameString() const;

    // Parses now when flagged or without a runtime form.
    void EnsureParsed();
    ShaderImpl* GetShaderImpl() const { return m_Impl; }
    bool IsSupported() const;
    int32_t GetActiveSubShaderIndex() const;
    ShaderPass* GetShadowCasterPass(int32_t subShaderIndex, int32_t& passIndex) const;
    // The first pass over all sub-shaders whose "LIGHTMODE" is "SHADOWCASTER", or null; and the sorted ids
    // of the properties it reads (its variants' parameters and its render state).
    ShaderPass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    const dynamic_array<int32_t>& GetShadowCasterDependencies() const { return m_ShadowCasterDependencies; }
    int32_t FindSubShaderWithTag(ShaderTagID name, ShaderTagID value) const;
    Shader* GetDependency(const char* name);
    ShaderPropertySheet* CreateDefaultPropertiesCopy(MemLabelId label) const;
    // The bytes of entry `index` of the decompressed blob; false (null, 0) when there is no such entry or it
    // does not lie inside the blob.
    bool GetSubProgramBlob(uint32_t index, const uint8_t*& data, uint32_t& size) const;
    ShaderKeywordSpace& GetKeywordMaps() { return m_KeywordSpace; }

    // The parsed form while it exists (null once parsed).
    SerializedShader* GetParsedForm() const { return m_ParsedForm; }
    const dynamic_array<uint8_t>& GetDecompressedBlob() const { return m_DecompressedBlob; }
    DependencyList& GetDependencies() { return m_Dependencies; }
    const TextureMap& GetNonModifiableTextures() const { return m_NonModifiableTextures; }
    TextureMap& GetNonModifiableTextures() { return m_NonModifiableTextures; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }
    const ShaderBatchingData& GetBatchingData() const { return m_Batching; }

    static Shader* GetErrorShader();
    static Shader* GetCachedErrorShader();
    static ShaderImpl* GetErrorShaderImpl();
    static Shader* GetClearShader();
    static void UnloadBuiltinShaders();
    static int32_t GetGlobalMaximumLOD();
    static void QueueErrorCheck(const Shader* shader);
    static void QueueErrorCheck(InstanceID instanceID);
    // Once per frame: shaders whose passes failed drop what cannot run, or switch to the error shader.
    static void HandleShaderErrors();

private:
    void Parse();
    void PostParse();
    void FindShadowCasterPass();
    void ReleaseParsedForm();
    template <class TransferFunction> void TransferPlatformBlob(TransferFunction& transfer);

    ShaderImpl* m_Impl;
    ShaderPass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    dynamic_array<int32_t> m_ShadowCasterDependencies;
    core::string m_ShaderName;
    dynamic_array<uint8_t> m_DecompressedBlob;
    DependencyList m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParsing = false;
    SerializedShader* m_ParsedForm;
    ShaderBatchingData m_Batching;
    TextureMap m_NonModifiableTextures;
    ShaderKeywordSpace m_KeywordSpace;
};

// The shader of an instance ID: the live object, else loaded from its file; null when there is none.
Shader* ResolveShaderReference(InstanceID instanceID);

// The shader compiler platform of a device renderer (ids 0 to 23).
uint32_t GetShaderCompilerPlatform(int32_t renderer);
// The entry of the running device's platform in a blob table; 0 (logged) when it is missing, 0 silently on
// the null device.
uint32_t ChooseShaderPlatformIndex(const dynamic_array<uint32_t>& platforms);
// Decompresses one entry into destination, sized exactly to the decompressed length. Nothing happens for an
// empty entry or a compressed range outside the blob; a failed decompression leaves destination empty.
void DecompressShaderPlatformBlob(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob,
                                  dynamic_array<uint8_t>& destination, uint32_t decompressedLength,
                                  uint32_t compressedLength, uint32_t offset);
