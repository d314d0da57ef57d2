/*
 * Carries a shader from its serialized form to a runnable one and falls back to a shared error
 * form when that fails. Transfer reads the parsed form and unpacks the blob of one platform,
 * PostRead flags the object, and AwakeFromLoad runs Parse and then PostParse, which looks up the
 * shadow caster pass. Several shaders can point at the same s_ErrorShaderImpl, so runtime forms
 * are freed through DestroyImpl, which spares it, and UnloadBuiltinShaders deletes it separately.
 * Shaders that fail later are queued by instance ID and handled together in HandleShaderErrors.
 */
#include "Runtime/Shaders/Shader.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
namespace shaderasset
{
const char* const kSourceFile = "./Runtime/Shaders/Shader";
const char* const kErrorShaderName = "Internal-ErrorShader.shader";
const char* const kClearShaderName = "Internal-Clear.shader";

Shader* s_ErrorShader = nullptr;
// Taken from the error shader's m_Impl and shared by the shaders that fall back to it. Comparing
// m_Impl with this pointer is how the code tells that a shader is on the fallback.
ShaderImpl* s_ErrorShaderImpl = nullptr;
Shader* s_ClearShader = nullptr;
// Holds instance IDs rather than pointers, so an entry stays harmless when its shader is destroyed
// before HandleShaderErrors runs.
dynamic_array<InstanceID>* s_ErrorCheckList = nullptr;
int32_t s_GlobalMaximumLOD = INT_MAX;
bool s_GlobalMaximumLODSet = false;

// Renderer id to shader compiler platform.
const uint32_t kCompilerPlatforms[24] = {21, 21, 4, 21, 21, 21, 21, 21, 5,  21, 21, 9,
                                         21, 11, 12, 21, 14, 15, 4, 21, 21, 18, 19, 20};

// LZ4 expands a block by at most this factor; a larger stated length cannot be a real entry.
constexpr uint64_t kMaxLz4Expansion = 255;

// The constructor calls this while no error form exists yet. The flag keeps later calls from
// resetting the limit until UnloadBuiltinShaders clears it.
void SetUpGlobalMaximumLODOnce()
{
    if (s_GlobalMaximumLODSet)
        return;
    s_GlobalMaximumLOD = INT_MAX;
    s_GlobalMaximumLODSet = true;
}

void InitializeShaderClass()
{
    if (s_ErrorCheckList == nullptr)
        s_ErrorCheckList = ZORVA_NEW(dynamic_array<InstanceID>, kMemShader)(kMemShader);
}

void CleanupShaderClass()
{
    ZORVA_DELETE(s_ErrorCheckList, kMemShader);
    s_ErrorCheckList = nullptr;
}

// Takes the pointer by reference so that the owner's field is null afterwards, whether or not
// anything was freed. The shared error form is only let go, because other shaders may still use
// it.
void DestroyImpl(ShaderImpl*& impl)
{
    if (impl != nullptr && impl != s_ErrorShaderImpl)
        ZORVA_DELETE(impl, kMemShader);
    impl = nullptr;
}

int32_t RealRenderer()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr ? device->GetRenderer() : kGfxRendererNull;
}
} // namespace shaderasset
} // namespace

using namespace shaderasset;

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Shader, 48, kTypeNoFlags, &InitializeShaderClass, nullptr, &CleanupShaderClass)

Shader* ResolveShaderReference(InstanceID instanceID)
{
    // The live object is tried first, so a load happens only for an ID that has no object in
    // memory.
    if (instanceID == kInstanceIDNone)
        return nullptr;
    if (Object* live = Object::IDToPointer(instanceID))
        return object_cast<Shader>(live);
    return object_cast<Shader>(LoadObjectByInstanceID(instanceID));
}

uint32_t GetShaderCompilerPlatform(int32_t renderer)
{
    // An id outside the table gets 21, the same value the table holds for many of its renderers.
    if (renderer < 0 || renderer >= 24)
        return 21;
    return kCompilerPlatforms[renderer];
}

uint32_t ChooseShaderPlatformIndex(const dynamic_array<uint32_t>& platforms)
{
    // The index returned is a position in the platform list, not a platform number: with platforms
    // {4, 9, 18} and 9 wanted, the result is 1. Because 0 also stands for a missing platform,
    // callers cannot tell that case from a match on the first entry.
    const int32_t renderer = RealRenderer();
    if (renderer == kGfxRendererNull)
        return 0;
    const uint32_t wanted = GetShaderCompilerPlatform(renderer);
    for (size_t i = 0; i < platforms.size(); ++i)
        if (platforms[i] == wanted)
            return (uint32_t)i;
    DebugStringToFilePrintf(kSourceFile, __LINE__, kLogModeError,
                            "Desired shader compiler platform %u is not available in shader blob", wanted);
    return 0;
}

void DecompressShaderPlatformBlob(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob,
                                  dynamic_array<uint8_t>& destination, uint32_t decompressedLength,
                                  uint32_t compressedLength, uint32_t offset)
{
    // An early return leaves destination as it was; only a decompression that was started and
    // failed clears it.
    if (compressedLength == 0 || decompressedLength == 0 || offset >= compressedBlob.size())
        return;
    // The compressed range must lie inside the blob, and the stated length must be one LZ4 can produce.
    if ((uint64_t)offset + compressedLength > compressedBlob.size() ||
        (uint64_t)decompressedLength > (uint64_t)compressedLength * kMaxLz4Expansion + 16)
        return;
    // The sums above are done in 64 bits so that they cannot wrap. For 100 compressed bytes the
    // largest accepted length is 100 * 255 + 16 = 25516, which keeps a corrupt length from causing
    // a huge allocation here.
    destination.resize_uninitialized(decompressedLength, true);
    size_t sourceSize = compressedLength;
    size_t produced = decompressedLength;
    const bool ok = decompressor.Decompress(compressedBlob.data() + offset, sourceSize, destination.data(), produced);
    // A blob that did not decompress whole must never be read as an entry table.
    if (!ok || produced != decompressedLength)
    {
        destination.clear();
        destination.shrink_to_fit();
    }
}

Shader::Shader(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Impl(s_ErrorShaderImpl), m_ShadowCasterDependencies(kMemShader),
      m_ShaderName(kMemString), m_DecompressedBlob(kMemDynamicArray), m_Dependencies(kMemShader), m_ParsedForm(nullptr),
      m_KeywordSpace(GetShaderGlobalKeywordMap())
{
    // The object starts on the error form, if one is loaded, and stays there until PostRead and
    // Parse replace it.
    if (m_Impl == nullptr)
        SetUpGlobalMaximumLODOnce();
    m_ParsedForm = ZORVA_NEW(SerializedShader, kMemShader)();
    // An object made off the main thread skips this step, and gets it later through EnsureParsed
    // when it is awoken.
    if (mode != kCreateObjectFromNonMainThread)
        PostParse();
}

Shader::~Shader()
{
    // The static pointers do not keep these shaders alive, so a destroyed one has to be forgotten
    // here.
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
    // The clear shader is found again after it was destroyed, never used dangling.
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
}

template <class TransferFunction> void Shader::TransferPlatformBlob(TransferFunction& transfer)
{
    // The lists are parallel: position i in each describes the same platform entry. They live in
    // temporary memory because only the one decompressed entry is kept in m_DecompressedBlob.
    dynamic_array<uint32_t> platforms(kMemTempAlloc), offsets(kMemTempAlloc), compressedLengths(kMemTempAlloc),
        decompressedLengths(kMemTempAlloc);
    dynamic_array<uint8_t> compressedBlob(kMemTempAlloc);
    // Compiled programs are never written: a written shader carries five empty lists.
    transfer.Transfer(platforms, "platforms");
    // The order of the fields and the alignment after each list are part of the stored format, so
    // both must stay the same for reading and writing.
    transfer.Align();
    transfer.Transfer(offsets, "offsets");
    transfer.Align();
    transfer.Transfer(compressedLengths, "compressedLengths");
    transfer.Align();
    transfer.Transfer(decompressedLengths, "decompressedLengths");
    transfer.Align();
    transfer.Transfer(compressedBlob, "compressedBlob");
    transfer.Align();
    if (!transfer.IsReading() || platforms.empty())
        return;
    IDecompressor* decompressor = CreateDecompressor(kCompressionKindLz4HC, kMemTempAlloc);
    const uint32_t index = ChooseShaderPlatformIndex(platforms);
    // The four lists describe the entries together: the shortest bounds them.
    const size_t entries =
        std::min(std::min(platforms.size(), offsets.size()), std::min(compressedLengths.size(), decompressedLengths.size()));
    // The index was found in platforms alone, so it is checked again against the shortest list
    // before the other three are read. With three platforms but two offsets, index 2 is skipped
    // and the blob stays as it was.
    if (decompressor != nullptr && index < entries)
        DecompressShaderPlatformBlob(*decompressor, compressedBlob, m_DecompressedBlob, decompressedLengths[index],
                                     compressedLengths[index], offsets[index]);
    ZORVA_DELETE(decompressor, kMemTempAlloc);
}

template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Parse releases the parsed form, so a shader that was already built has nothing left to
    // write. An empty form is written in its place.
    if (transfer.IsWriting() && m_ParsedForm == nullptr)
    {
        DebugStringToFilePrintf(kSourceFile, __LINE__, kLogModeError,
                                "Trying to clone shader (%s) at runtime.\nAs we unload shader source data after "
                                "loading it, we cannot create a copy, so error shader will be used instead.",
                                GetName());
        m_ParsedForm = ZORVA_NEW(SerializedShader, kMemShader)();
    }
    if (transfer.IsReading() && m_ParsedForm == nullptr)
        m_ParsedForm = ZORVA_NEW(SerializedShader, kMemShader)();
    // Names are turned into indices before the form is written and resolved again after it is
    // read. Both steps use this shader's own keyword space, so they must stay on either side of
    // the form's transfer.
    if (transfer.IsWriting())
        m_ParsedForm->BuildNameIndices(m_KeywordSpace);
    if (m_ParsedForm != nullptr)
        transfer.Transfer(*m_ParsedForm, "m_ParsedForm");
    else
    {
        // The type tree and the remap pass of a parsed shader: an empty form shows the layout.
        SerializedShader empty;
        transfer.Transfer(empty, "m_ParsedForm");
    }
    if (transfer.IsReading())
        m_ParsedForm->ResolveNameIndices(m_KeywordSpace);
    TransferPlatformBlob(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Align();
    transfer.Transfer(m_NonModifiableTextures, "m_NonModifiableTextures");
    // A written shader is marked as baked whatever its current state, while m_ShaderIsBaked itself
    // changes only on reading. The value goes through a byte that is declared as bool in the type
    // tree.
    uint8_t baked = transfer.IsWriting() || m_ShaderIsBaked ? 1 : 0;
    transfer.TransferWithTypeString(baked, "m_ShaderIsBaked", "bool");
    transfer.Align();
    if (transfer.IsReading())
        m_ShaderIsBaked = baked != 0;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Shader)

const core::string& Shader::GetNameString() const
{
    if (m_ParsedForm != nullptr && !m_ParsedForm->m_Name.empty())
        return m_ParsedForm->m_Name;
    return m_ShaderName;
}

void Shader::SetName(const char* name)
{
    // A null name is stored as an empty one. While a parsed form with a name exists, GetNameString
    // still returns that name, and Parse then copies it over the one set here.
    m_ShaderName.assign(name != nullptr ? name : "", name != nullptr ? std::strlen(name) : 0);
}

void Shader::PostRead()
{
    Super::PostRead();
    // Also true when both pointers are null, which is the case for a shader constructed before the
    // error shader was loaded. Setting m_Impl to null only drops the shared form, and the flag
    // makes EnsureParsed build a real one.
    if (m_Impl == s_ErrorShaderImpl)
    {
        m_Impl = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_ShadowCasterDependencies.clear();
        m_NeedsParsing = true;
    }
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    EnsureParsed();
}

void Shader::EnsureParsed()
{
    // A shader with a runtime form and no flag returns at once, so repeated calls cost almost
    // nothing.
    if (!m_NeedsParsing && m_Impl != nullptr)
        return;
    Parse();
    PostParse();
}

void Shader::ReleaseParsedForm()
{
    if (m_ParsedForm != nullptr)
        ZORVA_DELETE(m_ParsedForm, kMemShader);
    m_ParsedForm = nullptr;
}

void Shader::Parse()
{
    // The steps below depend on their order: the old form goes first, the name is saved before the
    // parsed form is released, and the parsed form and the blob are dropped only after the runtime
    // form has been built from them.
    m_NeedsParsing = false;
    DestroyImpl(m_Impl);
    if (m_ParsedForm == nullptr)
        m_ParsedForm = ZORVA_NEW(SerializedShader, kMemShader)();
    if (!m_ParsedForm->m_Name.empty())
        m_ShaderName = m_ParsedForm->m_Name;
    const uint32_t flags = m_ShaderIsBaked ? (uint32_t)kShaderBuildDependenciesGiven : 0u;
    m_Impl = ShaderImpl::CreateFromSerialized(*m_ParsedForm, m_Dependencies, flags, this);
    // Returns 0 only when there is no runtime form. The data is then reset here, because the
    // function leaves it untouched in that case.
    if (ComputeBatchingData(m_Impl, m_Batching) == 0)
        m_Batching.Reset();
    ReleaseParsedForm();
    m_DecompressedBlob.clear();
    m_DecompressedBlob.shrink_to_fit();
    // The cached pass belonged to the runtime form destroyed above. PostParse looks it up again.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_Impl == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        // This can still be null when no error shader has been loaded, which is why PostParse
        // accepts a missing form.
        m_Impl = s_ErrorShaderImpl;
    }
}

void Shader::PostParse()
{
    if (m_Impl == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_ShadowCasterDependencies.clear();
        return;
    }
    m_Impl->PostLoad(this);
    FindShadowCasterPass();
}

// Needs a non-null m_Impl. The search ends at the first match in sub-shader order, and the stored
// index counts within that pass's own sub-shader.
void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    m_ShadowCasterDependencies.clear();
    for (int32_t s = 0; s < m_Impl->GetSubShaderCount() && m_ShadowCasterPass == nullptr; ++s)
    {
        const SubShader& subShader = m_Impl->GetSubShader(s);
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
            if (subShader.GetPass(p)->GetTag(shadertag::kLightMode) == shadertag::kShadowCaster)
            {
                m_ShadowCasterPass = subShader.GetPass(p);
                m_ShadowCasterPassIndex = p;
                break;
            }
    }
    if (m_ShadowCasterPass == nullptr)
        return;
    // Materials mark their caster hash stale only when one of these changes.
    const ShaderState& state = m_ShadowCasterPass->GetState();
    for (int32_t id : state.GetStateProperties())
        m_ShadowCasterDependencies.push_back(id);
    for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
        if (const Program* program = state.GetProgram(slot))
            for (size_t v = 0; v < program->GetSubProgramCount(); ++v)
                for (int32_t id : program->GetSubProgram(v)->GetPropertyNames())
                    if (id != -1)
                        m_ShadowCasterDependencies.push_back(id);
    // Sorting first brings equal ids together so that unique can drop them: ids 7, 3, 7 end up as
    // 3, 7.
    std::sort(m_ShadowCasterDependencies.begin(), m_ShadowCasterDependencies.end());
    m_ShadowCasterDependencies.erase(std::unique(m_ShadowCasterDependencies.begin(), m_ShadowCasterDependencies.end()),
                                     m_ShadowCasterDependencies.end());
}

// Goes through DestroyImpl, so destroying a shader that is on the fallback leaves the error form
// alive for the others. Materials are told last, when this shader no longer holds a runtime form.
void Shader::PrepareDestroy()
{
    Super::PrepareDestroy();
    DestroyImpl(m_Impl);
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterDependencies.clear();
    ReleaseParsedForm();
    Material::OnShaderDestroyed(this);
}

bool Shader::IsSupported() const
{
    // The error shader itself also reports false once its form has become the shared one.
    return m_Impl != s_ErrorShaderImpl;
}

int32_t Shader::GetActiveSubShaderIndex() const
{
    return m_Impl->GetActiveSubShaderIndex();
}

// Prefers the sub-shader's own caster pass and otherwise falls back to the one found for the whole
// shader. That pass may lie in another sub-shader, so passIndex must be used with the returned
// pass and not with subShaderIndex. passIndex is 0 whenever null is returned.
ShaderPass* Shader::GetShadowCasterPass(int32_t subShaderIndex, int32_t& passIndex) const
{
    passIndex = 0;
    const SubShader& subShader = m_Impl->GetSubShader(subShaderIndex);
    if (!subShader.CastsShadows())
        return nullptr;
    if (subShader.GetShadowCasterPassIndex() >= 0)
    {
        passIndex = subShader.GetShadowCasterPassIndex();
        return subShader.GetPass(passIndex);
    }
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

// Returns the first sub-shader that has the tag with exactly this value, or -1.
int32_t Shader::FindSubShaderWithTag(ShaderTagID name, ShaderTagID value) const
{
    for (int32_t s = 0; s < m_Impl->GetSubShaderCount(); ++s)
    {
        const ShaderTagMap& tags = m_Impl->GetSubShader(s).GetTags();
        const ShaderTagMap::const_iterator found = tags.find(name);
        if (found != tags.end() && found->second == value)
            return s;
    }
    return -1;
}

// The dependency is found by name, with the same dependency list and flag that Parse used to build
// the runtime form.
Shader* Shader::GetDependency(const char* name)
{
    if (m_Impl == nullptr)
        return nullptr;
    const core::string* shaderName = m_Impl->FindDependency(name);
    if (shaderName == nullptr || shaderName->empty())
        return nullptr;
    return FindShaderForDependency(shaderName->c_str(), m_Dependencies,
                                   m_ShaderIsBaked ? (uint32_t)kShaderBuildDependenciesGiven : 0u);
}

ShaderPropertySheet* Shader::CreateDefaultPropertiesCopy(MemLabelId label) const
{
    return m_Impl->CreateDefaultPropertiesCopy(label);
}

// The blob starts with a 4-byte entry count, followed by one 8-byte record per entry holding its
// offset and length. The returned pointer points into m_DecompressedBlob and is valid only until
// Parse clears it.
bool Shader::GetSubProgramBlob(uint32_t index, const uint8_t*& data, uint32_t& size) const
{
    data = nullptr;
    size = 0;
    const size_t blobSize = m_DecompressedBlob.size();
    if (blobSize < 4)
        return false;
    uint32_t count = 0;
    std::memcpy(&count, m_DecompressedBlob.data(), 4);
    // The entry's record and its bytes must lie inside the blob.
    const uint64_t record = 4 + 8 * (uint64_t)index;
    // For index 2 the record starts at 4 + 8 * 2 = 20, so the blob must have at least 28 bytes.
    // The 64-bit arithmetic keeps a large index or offset from wrapping past the checks.
    if (index >= count || record + 8 > blobSize)
        return false;
    uint32_t offset = 0, length = 0;
    std::memcpy(&offset, m_DecompressedBlob.data() + record, 4);
    std::memcpy(&length, m_DecompressedBlob.data() + record + 4, 4);
    if ((uint64_t)offset + length > blobSize)
        return false;
    data = m_DecompressedBlob.data() + offset;
    size = length;
    return true;
}

Shader* Shader::GetErrorShader()
{
    // Loading the shader also publishes its runtime form as the shared fallback. A failed load is
    // not remembered, so the next call tries again.
    if (s_ErrorShader != nullptr)
        return s_ErrorShader;
    s_ErrorShader = GetBuiltinResourceStore().GetResource<Shader>(kErrorShaderName);
    if (s_ErrorShader != nullptr)
        s_ErrorShaderImpl = s_ErrorShader->m_Impl;
    return s_ErrorShader;
}

Shader* Shader::GetCachedErrorShader()
{
    return s_ErrorShader;
}

ShaderImpl* Shader::GetErrorShaderImpl()
{
    return s_ErrorShaderImpl;
}

Shader* Shader::GetClearShader()
{
    if (s_ClearShader == nullptr)
        s_ClearShader = GetBuiltinResourceStore().GetResource<Shader>(kClearShaderName);
    return s_ClearShader;
}

void Shader::UnloadBuiltinShaders()
{
    if (s_ErrorShaderImpl != nullptr)
    {
        ShaderImpl* impl = s_ErrorShaderImpl;
        s_ErrorShaderImpl = nullptr;
        // The error shader must lose its pointer before the form is deleted. DestroyImpl would no
        // longer recognise the form as shared, since the static is already null, and would free it
        // a second time.
        if (s_ErrorShader != nullptr && s_ErrorShader->m_Impl == impl)
            s_ErrorShader->m_Impl = nullptr;
        ZORVA_DELETE(impl, kMemShader);
    }
    s_GlobalMaximumLODSet = false;
    s_ClearShader = nullptr;
}

int32_t Shader::GetGlobalMaximumLOD()
{
    return s_GlobalMaximumLOD;
}

void Shader::QueueErrorCheck(const Shader* shader)
{
    // A null shader is queued as the empty ID. HandleShaderErrors skips that entry but still makes
    // its final call to the materials.
    QueueErrorCheck(shader != nullptr ? shader->GetInstanceID() : kInstanceIDNone);
}

void Shader::QueueErrorCheck(InstanceID instanceID)
{
    // Requests made before the class is initialized or after its cleanup are dropped.
    if (s_ErrorCheckList != nullptr)
        s_ErrorCheckList->push_back(instanceID);
}

void Shader::HandleShaderErrors()
{
    if (s_ErrorCheckList == nullptr || s_ErrorCheckList->empty())
        return;
    for (InstanceID id : *s_ErrorCheckList)
    {
        Shader* shader = ResolveShaderReference(id);
        // Skipping shaders already on the error form also covers an ID queued twice, when its
        // first entry caused the switch.
        if (shader == nullptr || shader->m_Impl == s_ErrorShaderImpl || shader->m_Impl == nullptr)
            continue;
        shader->m_Impl->RemoveUnsupportedSubShaders();
        // The cached pass may belong to a sub-shader that was just removed, so it is searched for
        // again. A shader without a caster pass has nothing to refresh.
        if (shader->m_ShadowCasterPass != nullptr)
            shader->FindShadowCasterPass();
        // Nothing is left that can run. The shader's own form is freed and the error form takes
        // its place, with the shadow caster data cleared to match.
        if (shader->m_Impl->GetSubShaderCount() == 0)
        {
            DestroyImpl(shader->m_Impl);
            shader->m_Impl = s_ErrorShaderImpl;
            shader->m_ShadowCasterPass = nullptr;
            shader->m_ShadowCasterPassIndex = 0;
            shader->m_ShadowCasterDependencies.clear();
        }
    }
    s_ErrorCheckList->clear();
    s_ErrorCheckList->shrink_to_fit();
    // Called once for the whole batch, with null instead of a particular shader.
    Material::OnShaderDestroyed(nullptr);
}
