/*
 * Stores shader properties as parallel arrays of names and packed descriptors, grouped by type,
 * over one byte buffer of values. A setter finds or adds its entry and then writes at the
 * descriptor's offset; new values go to the end of the buffer, so byte offsets stay valid while
 * entry indices shift. A texture record can link to three vector entries of the same sheet that
 * hold its scale and offset, texel size and decode values. The sheet can be hashed and written as
 * one flat block. The dynamic variant first collects new entries in an unsorted list, which must
 * be merged before sorted lookups, hashing or flattening see them.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"

#include <xxhash.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Starts the hash chain; a different seed would no longer match hashes already stored in flat
// sheets.
constexpr uint32_t kHashSeed = 0x8F37154Bu;
// Bytes of one element, indexed by property type. The 36 of a texture are the nine 32-bit fields
// of its record. All sizes are multiples of four, so values packed back to back stay aligned to
// four bytes.
constexpr uint32_t kElementSizes[kShaderPropTypeCount] = {4, 16, 64, 36, 12, 4};
// Indexed by companion number, so the order must match kTextureCompanionST,
// kTextureCompanionTexelSize and kTextureCompanionHDR.
const char* const kCompanionSuffixes[3] = {"_ST", "_TexelSize", "_HDR"};

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

const char* NameText(int32_t name)
{
    FastPropertyName property;
    property.index = name;
    return property.GetName();
}

// Decode values for usage mode 0 without linear conversion, used where no texture object supplies
// its own.
void PlainDecodeValues(float out[4])
{
    GetTextureDecodeValues(0, false, out);
}

// Copies the elements themselves, so the target does not share a foreign block that the source may
// be viewing after ReadFlatInPlace.
template <class T> void CopyArray(dynamic_array<T>& to, const dynamic_array<T>& from)
{
    to.assign(from.begin(), from.end());
}
} // namespace

// A dimension mismatch is only reported; the texture is still stored. Clearing with id 0 and
// dimension 0 skips the check, and a declared dimension of kTexDimAny accepts everything. The
// declared dimension, default name and companion links are left alone.
void ShaderTextureProperty::Assign(TextureID id, int32_t textureDimension, int32_t auxiliaryValue,
                                   int32_t multisampleAnswer, int32_t propertyName)
{
    textureID = id;
    dimension = textureDimension;
    if ((id != 0 || textureDimension != 0) && declaredDimension != kTexDimAny && declaredDimension != textureDimension)
        ErrorStringMsg("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                       GetTextureDimensionName(textureDimension), GetTextureDimensionName(declaredDimension),
                       NameText(propertyName));
    auxiliary = auxiliaryValue;
    // Only an answer of exactly 1 counts as multisampled; every other value is stored as 0.
    multisampled = multisampleAnswer == 1 ? 1 : 0;
}

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label)
    : ThreadSharedObject<ShaderPropertySheet>(label), m_TypeRanges{}, m_Names(label), m_Descs(label), m_Values(label),
      m_Hash(0), m_LayoutHash(0), m_Flag(1)
{
}

// Deep copy into arrays under the given label. The hashes are taken over as they stand, not
// recomputed.
ShaderPropertySheet::ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& other)
    : ThreadSharedObject<ShaderPropertySheet>(label), m_Names(label), m_Descs(label), m_Values(label),
      m_Hash(other.m_Hash), m_LayoutHash(other.m_LayoutHash), m_Flag(other.m_Flag)
{
    std::memcpy(m_TypeRanges, other.m_TypeRanges, sizeof(m_TypeRanges));
    CopyArray(m_Names, other.m_Names);
    CopyArray(m_Descs, other.m_Descs);
    CopyArray(m_Values, other.m_Values);
}

ShaderPropertySheet::~ShaderPropertySheet() = default;

// Replaces the contents only; the ThreadSharedObject base is not assigned, so this object keeps
// its own sharing state.
ShaderPropertySheet& ShaderPropertySheet::operator=(const ShaderPropertySheet& other)
{
    if (this == &other)
        return *this;
    std::memcpy(m_TypeRanges, other.m_TypeRanges, sizeof(m_TypeRanges));
    CopyArray(m_Names, other.m_Names);
    CopyArray(m_Descs, other.m_Descs);
    CopyArray(m_Values, other.m_Values);
    m_Hash = other.m_Hash;
    m_LayoutHash = other.m_LayoutHash;
    m_Flag = other.m_Flag;
    return *this;
}

void ShaderPropertySheet::Clear(bool keepMemory)
{
    std::memset(m_TypeRanges, 0, sizeof(m_TypeRanges));
    // Memory is kept only when all three arrays own theirs. After ReadFlatInPlace they view a
    // foreign block, which must not be reused as spare capacity for new properties.
    if (keepMemory && m_Names.owns_data() && m_Descs.owns_data() && m_Values.owns_data())
    {
        m_Names.clear();
        m_Descs.clear();
        m_Values.clear();
    }
    else
    {
        m_Names.clear_dealloc();
        m_Descs.clear_dealloc();
        m_Values.clear_dealloc();
    }
    // Zero is also what HashContents gives for a sheet without properties.
    m_Hash = 0;
    m_LayoutHash = 0;
}

void ShaderPropertySheet::ReserveProperties(size_t count)
{
    if (m_Names.capacity() < count)
        m_Names.reserve(count);
    if (m_Descs.capacity() < count)
        m_Descs.reserve(count);
}

void ShaderPropertySheet::ReserveValueBytes(size_t count)
{
    if (m_Values.capacity() < count)
        m_Values.reserve(count);
}

// ---- Lookup

int32_t ShaderPropertySheet::FindPropertyIndex(int32_t name, int32_t type) const
{
    // Only the range of the type is searched, so one name can exist once as a float and again as a
    // vector without clashing. A range with equal ends is empty and gives -1.
    for (int32_t i = m_TypeRanges[type], end = m_TypeRanges[type + 1]; i < end; ++i)
    {
        if (m_Names[size_t(i)] == name)
            return i;
    }
    return -1;
}

int32_t ShaderPropertySheet::FindPropertyOffset(int32_t name, int32_t type) const
{
    const int32_t index = FindPropertyIndex(name, type);
    // The result is a byte offset into the value buffer, which survives later additions; the index
    // it came from may not.
    return index < 0 ? -1 : int32_t(GetValueOffset(index));
}

bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    // Searches across all types, but sees only the sorted arrays, not entries still waiting in a
    // dynamic sheet's list.
    for (size_t i = 0; i < m_Names.size(); ++i)
    {
        if (m_Names[i] == name)
            return true;
    }
    return false;
}

// With kShaderPropFlagNew the search is skipped and the caller vouches that the name is new;
// otherwise a second entry of the same name arises, and lookups find the first. An entry that
// already exists keeps its old element count, whatever count is passed.
int32_t ShaderPropertySheet::FindOrAddProperty(int32_t name, int32_t type, int32_t count, uint32_t flags)
{
    if ((flags & kShaderPropFlagNew) == 0 && GetPropertyCount() != 0)
    {
        const int32_t index = FindPropertyIndex(name, type);
        if (index >= 0)
            return index;
    }
    return AddNewProperty(name, type, count);
}

// Inserts at the end of the type's range and moves all later ranges up by one. With two floats and
// one vector the ranges are 0, 2, 3, 3, 3, 3, 3; a new float gets index 2, the ranges become 0, 3,
// 4, 4, 4, 4, 4, and the vector moves from index 2 to 3. Indices of later types held by a caller
// are stale after this.
int32_t ShaderPropertySheet::AddNewProperty(int32_t name, int32_t type, int32_t count)
{
    const int32_t index = m_TypeRanges[type + 1];
    for (int32_t t = type + 1; t <= kShaderPropTypeCount; ++t)
        ++m_TypeRanges[t];
    // Packs the byte offset into the low bits and the element count above it. It has to be built
    // before the buffer grows, because the present size is the offset of the new value.
    const uint32_t descriptor = (uint32_t(m_Values.size()) & kShaderPropOffsetMask) |
                                ((uint32_t(count) & kShaderPropCountMask) << kShaderPropCountShift);
    m_Names.insert(m_Names.begin() + index, name);
    m_Descs.insert(m_Descs.begin() + index, descriptor);
    // Every caller writes the new bytes.
    m_Values.resize_uninitialized(m_Values.size() + size_t(count) * kElementSizes[type]);
    return index;
}

// ---- Setters

int32_t ShaderPropertySheet::SetFloat(int32_t name, float value, uint32_t flags)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropFloat, 1, flags);
    // The gamma bit sticks to the entry: later calls without the flag still convert.
    if (flags & kShaderPropFlagGamma)
        m_Descs[size_t(index)] |= kShaderPropGammaBit;
    // Values are stored in the active colour space, so conversion happens once here and GetFloat
    // reverses it.
    if ((m_Descs[size_t(index)] & kShaderPropGammaBit) && IsLinearColorSpace())
        value = GammaToLinearSpace(value);
    std::memcpy(MutableValue(GetValueOffset(index)), &value, 4);
    return index;
}

int32_t ShaderPropertySheet::SetVector(int32_t name, const float vector[4], uint32_t flags)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropVector, 1, flags);
    if (flags & kShaderPropFlagGamma)
        m_Descs[size_t(index)] |= kShaderPropGammaBit;
    // Converted in a local copy, so the caller's array stays untouched.
    float value[4] = {vector[0], vector[1], vector[2], vector[3]};
    // Alpha is linear in both spaces.
    if ((m_Descs[size_t(index)] & kShaderPropGammaBit) && IsLinearColorSpace())
    {
        for (int c = 0; c < 3; ++c)
            value[c] = GammaToLinearSpace(value[c]);
    }
    std::memcpy(MutableValue(GetValueOffset(index)), value, 16);
    return index;
}

// Changes one component of a vector and keeps the other three, taken from the stored entry or,
// when there is none, from the fallback.
int32_t ShaderPropertySheet::SetVectorComponent(int32_t name, int32_t component, const float fallback[4],
                                                uint32_t flags, float value)
{
    const bool linear = IsLinearColorSpace();
    float vector[4];
    // Must be looked up before FindOrAddProperty, which would create the entry with uninitialized
    // bytes and make it look like an existing value.
    const int32_t existing = FindPropertyIndex(name, kShaderPropVector);
    // The stored components are already in the active colour space and must not be converted a
    // second time.
    if (existing >= 0)
        std::memcpy(vector, ValueAt<float>(GetValueOffset(existing)), 16);
    else
    {
        std::memcpy(vector, fallback, 16);
        if ((flags & kShaderPropFlagGamma) && component != 3 && linear)
        {
            for (int c = 0; c < 3; ++c)
                vector[c] = GammaToLinearSpace(vector[c]);
        }
    }
    const int32_t index = FindOrAddProperty(name, kShaderPropVector, 1, flags);
    if (flags & kShaderPropFlagGamma)
        m_Descs[size_t(index)] |= kShaderPropGammaBit;
    // Only the new component is converted here, and alpha is left out because it is linear in both
    // spaces.
    if (component != 3 && (m_Descs[size_t(index)] & kShaderPropGammaBit) && linear)
        value = GammaToLinearSpace(value);
    // The mask keeps the write inside the four floats.
    vector[component & 3] = value;
    std::memcpy(MutableValue(GetValueOffset(index)), vector, 16);
    return index;
}

int32_t ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& matrix, uint32_t flags)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropMatrix, 1, flags);
    std::memcpy(MutableValue(GetValueOffset(index)), &matrix, 64);
    return index;
}

// Stores buffer, offset and size as three 32-bit words. Every check comes before the entry is
// added, so a refused call returns -1 and leaves the sheet unchanged.
int32_t ShaderPropertySheet::SetConstantBuffer(int32_t name, uint32_t buffer, uint32_t offset, uint32_t size,
                                               uint32_t flags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.maxConstantBufferSize <= 0)
    {
        WarningString("SetConstantBuffer: The current renderer does not support constant buffers. This call will "
                      "have no effect.");
        return -1;
    }
    // An alignment of zero means that only offset 0 can be bound. This test must precede the next
    // one, which would otherwise divide by zero.
    if (offset != 0 && caps.minConstantBufferOffsetAlignment == 0)
    {
        WarningString("SetConstantBuffer: The current renderer does not support binding constant buffers with "
                      "non-zero offset. This call will have no effect.");
        return -1;
    }
    // With an alignment of 256, offset 512 passes and offset 300 is refused.
    if (offset != 0 && offset % uint32_t(caps.minConstantBufferOffsetAlignment) != 0)
    {
        WarningString("SetConstantBuffer: The offset must be a multiple of "
                      "SystemInfo.minConstantBufferOffsetAlignment. This call will have no effect.");
        return -1;
    }
    const int32_t index = FindOrAddProperty(name, kShaderPropConstantBuffer, 1, flags);
    const uint32_t binding[3] = {buffer, offset, size};
    std::memcpy(MutableValue(GetValueOffset(index)), binding, 12);
    return index;
}

int32_t ShaderPropertySheet::SetBuffer(int32_t name, uint32_t buffer, uint32_t flags)
{
    const int32_t index = FindOrAddProperty(name, kShaderPropBuffer, 1, flags);
    std::memcpy(MutableValue(GetValueOffset(index)), &buffer, 4);
    return index;
}

// The first call fixes the array size of a property. If it was set with 10 elements, a later call
// with 12 writes only 10, and one with 4 writes the first four and leaves elements 4 to 9 as they
// were. A null source writes zeros.
int32_t ShaderPropertySheet::SetArrayProperty(int32_t name, int32_t type, const void* source, int32_t count)
{
    if (count <= 0)
        return -1;
    if (count > kMaxShaderPropertyArraySize)
    {
        WarningStringMsg("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).", NameText(name),
                         int(count), int(kMaxShaderPropertyArraySize));
        count = kMaxShaderPropertyArraySize;
    }
    const int32_t index = FindOrAddProperty(name, type, count, 0);
    // Read back from the entry, because a property found rather than added keeps its earlier size.
    const int32_t existing = GetArraySize(index);
    if (existing < count)
    {
        WarningStringMsg("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.", NameText(name),
                         int(count), int(existing));
        count = existing;
    }
    uint8_t* destination = MutableValue(GetValueOffset(index));
    const size_t bytes = size_t(count) * kElementSizes[type];
    if (source != nullptr)
        std::memcpy(destination, source, bytes);
    else
        std::memset(destination, 0, bytes);
    return index;
}

// ---- Textures

int32_t ShaderPropertySheet::GetOrAddTextureProperty(TexturePropertyKey& key)
{
    const int32_t offset = FindPropertyOffset(key.name, kShaderPropTexture);
    return offset >= 0 ? offset : AddTextureProperty(key, nullptr);
}

// Adds a texture together with its three companion vectors, without checking whether the name is
// already there; GetOrAddTextureProperty does that first.
int32_t ShaderPropertySheet::AddTextureProperty(TexturePropertyKey& key,
                                                const SerializedTextureProperty* serializedDefault)
{
    const int32_t index = AddNewProperty(key.name, kShaderPropTexture, 1);
    const int32_t offset = int32_t(GetValueOffset(index));
    // Starts with no texture, any dimension allowed, no default name and no linked companions. The
    // -1 links make WriteCompanion create or find the vectors below.
    ShaderTextureProperty record = {0, kTexDimNone, kTexDimAny, 0, 0, -1, {-1, -1, -1}};
    if (serializedDefault != nullptr)
    {
        record.declaredDimension = serializedDefault->m_TexDim;
        record.defaultName = GetPropertyID(serializedDefault->m_DefaultName.c_str());
    }
    std::memcpy(MutableValue(uint32_t(offset)), &record, sizeof(record));

    // Scale 1 and offset 0, so the texture coordinates pass through unchanged.
    const float scaleOffset[4] = {1, 1, 0, 0};
    const float texelSize[4] = {1, 1, 1, 1};
    float decode[4];
    PlainDecodeValues(decode);
    WriteCompanion(offset, key, kTextureCompanionST, scaleOffset);
    WriteCompanion(offset, key, kTextureCompanionTexelSize, texelSize);
    WriteCompanion(offset, key, kTextureCompanionHDR, decode);
    return offset;
}

// Finds or adds the vector that belongs to a texture, for example _MainTex_ST for _MainTex, and
// marks it as a companion. The name is built once and its id cached in the caller's key. A newly
// added vector is uninitialized until WriteCompanion fills it.
int32_t ShaderPropertySheet::GetTextureCompanion(int32_t textureName, int32_t& cachedId, int32_t suffix)
{
    if (cachedId == -1)
    {
        std::string text = NameText(textureName);
        text += kCompanionSuffixes[suffix];
        cachedId = GetPropertyID(text.c_str());
    }
    const int32_t index = FindOrAddProperty(cachedId, kShaderPropVector, 1, 0);
    m_Descs[size_t(index)] |= kShaderPropCompanionBit;
    // Counted from the start of the vector range. Adding a float moves that start but not this
    // distance, and new vectors go to the end of the range, so the number stored in the texture
    // record stays right.
    return index - m_TypeRanges[kShaderPropVector];
}

// Writes one companion through the link in the texture record. When the link is still -1 the
// vector is looked up by name, added if needed, and the link stored, so later writes skip the name
// search.
void ShaderPropertySheet::WriteCompanion(int32_t textureOffset, TexturePropertyKey& key, int32_t companion,
                                         const float value[4])
{
    int32_t vectorIndex = ValueAt<ShaderTextureProperty>(uint32_t(textureOffset))->companions[companion];
    if (vectorIndex == -1)
    {
        // Adding the companion grows the value buffer: the record is found again by its offset.
        vectorIndex = GetTextureCompanion(key.name, key.companions[companion], companion);
        reinterpret_cast<ShaderTextureProperty*>(MutableValue(uint32_t(textureOffset)))->companions[companion] =
            vectorIndex;
    }
    // Adding the range start turns the stored relative number back into an entry index.
    std::memcpy(MutableValue(GetValueOffset(m_TypeRanges[kShaderPropVector] + vectorIndex)), value, 16);
}

// Unbinds the texture and sets neutral texel size and decode values. Scale and offset are kept, so
// they still apply when a texture is set again.
void ShaderPropertySheet::ResetTextureRecord(int32_t offset, TexturePropertyKey& key)
{
    reinterpret_cast<ShaderTextureProperty*>(MutableValue(uint32_t(offset)))->Assign(0, 0, 0, 0, key.name);
    const float texelSize[4] = {1, 1, 1, 1};
    float decode[4];
    PlainDecodeValues(decode);
    WriteCompanion(offset, key, kTextureCompanionTexelSize, texelSize);
    WriteCompanion(offset, key, kTextureCompanionHDR, decode);
}

void ShaderPropertySheet::SetTexture(TexturePropertyKey& key, const Texture* texture)
{
    SetTextureFromObject(GetOrAddTextureProperty(key), key, texture, true, 0);
}

// Fills the record and the texel size and decode companions from a texture object. A null texture,
// or one that binds as none, resets the record instead. The offset must come from this sheet's
// texture record.
void ShaderPropertySheet::SetTextureFromObject(int32_t offset, TexturePropertyKey& key, const Texture* texture,
                                               bool useOwnId, TextureID idOverride)
{
    if (texture == nullptr || texture->IsBoundAsNone())
    {
        ResetTextureRecord(offset, key);
        return;
    }
    TextureID id;
    // The override counts only together with useOwnId, and 0 means no override.
    if (useOwnId)
        id = idOverride != 0 ? idOverride : texture->GetTextureID();
    else
        id = texture->GetCurrentTextureID();
    // The pointer is used at once and not kept: the companion writes below can grow the buffer and
    // move the record.
    reinterpret_cast<ShaderTextureProperty*>(MutableValue(uint32_t(offset)))
        ->Assign(id, texture->GetDimension(), texture->GetAuxiliaryValue(), texture->IsMultisampled() ? 1 : 0,
                 key.name);
    // The size follows the same choice as the id: the texture's own data size, or its current
    // size.
    const int32_t width = useOwnId ? texture->GetDataWidth() : texture->GetCurrentWidth();
    const int32_t height = useOwnId ? texture->GetDataHeight() : texture->GetCurrentHeight();
    // The shader sees the texel size in x and y and the size in pixels in z and w.
    const float texelSize[4] = {texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(width), float(height)};
    float decode[4];
    // Linear decoding needs both a linear active colour space and a texture stored with colour
    // space 1.
    GetTextureDecodeValues(texture->GetUsageMode(), IsLinearColorSpace() && texture->GetStoredColorSpace() == 1,
                           decode);
    WriteCompanion(offset, key, kTextureCompanionTexelSize, texelSize);
    WriteCompanion(offset, key, kTextureCompanionHDR, decode);
}

void ShaderPropertySheet::SetTextureByQuery(TexturePropertyKey& key, const Texture* texture)
{
    SetTextureFromObject(GetOrAddTextureProperty(key), key, texture, false, 0);
}

// Binds the texture's secondary id. A null texture and one without such an id both end in a reset,
// which also means that texture is not null below this check.
void ShaderPropertySheet::SetTextureSecondaryID(TexturePropertyKey& key, const Texture* texture)
{
    const int32_t offset = GetOrAddTextureProperty(key);
    const TextureID id = texture != nullptr ? texture->GetSecondaryTextureID() : 0;
    if (id == 0)
    {
        ResetTextureRecord(offset, key);
        return;
    }
    reinterpret_cast<ShaderTextureProperty*>(MutableValue(uint32_t(offset)))
        ->Assign(id, texture->GetDimension(), texture->GetAuxiliaryValue(), texture->IsSecondaryMultisampled() ? 1 : 0,
                 key.name);
    const float texelSize[4] = {texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetCurrentWidth()),
                                float(texture->GetCurrentHeight())};
    float decode[4];
    GetTextureDecodeValues(texture->GetUsageMode(), IsLinearColorSpace() && texture->GetStoredColorSpace() == 1,
                           decode);
    WriteCompanion(offset, key, kTextureCompanionTexelSize, texelSize);
    WriteCompanion(offset, key, kTextureCompanionHDR, decode);
}

// Takes ready-made values from the binding info without asking a texture object; the texel size
// and decode values are copied as given.
void ShaderPropertySheet::SetTextureFromInfo(TexturePropertyKey& key, const TextureBindingInfo* info)
{
    const int32_t offset = GetOrAddTextureProperty(key);
    if (info == nullptr || info->textureID == 0)
    {
        ResetTextureRecord(offset, key);
        return;
    }
    reinterpret_cast<ShaderTextureProperty*>(MutableValue(uint32_t(offset)))
        ->Assign(info->textureID, info->dimension, info->auxiliary, info->multisampled, key.name);
    WriteCompanion(offset, key, kTextureCompanionTexelSize, info->texelSize);
    WriteCompanion(offset, key, kTextureCompanionHDR, info->decodeValues);
}

// For a bare id without a texture object: any nonzero id is taken as a 2D texture that is not
// multisampled. With id 0 the size arguments are ignored and the texel size becomes all ones.
void ShaderPropertySheet::SetTextureFromIDAndSize(TexturePropertyKey& key, TextureID id, int32_t width, int32_t height,
                                                  float texelWidth, float texelHeight)
{
    const int32_t offset = GetOrAddTextureProperty(key);
    reinterpret_cast<ShaderTextureProperty*>(MutableValue(uint32_t(offset)))
        ->Assign(id, id != 0 ? kTexDim2D : kTexDimNone, 0, 0, key.name);
    float texelSize[4] = {1, 1, 1, 1};
    if (id != 0)
    {
        texelSize[0] = texelWidth;
        texelSize[1] = texelHeight;
        texelSize[2] = float(width);
        texelSize[3] = float(height);
    }
    float decode[4];
    PlainDecodeValues(decode);
    WriteCompanion(offset, key, kTextureCompanionTexelSize, texelSize);
    WriteCompanion(offset, key, kTextureCompanionHDR, decode);
}

// Writes only the record and leaves the companions alone. A texture added here has links of -1, so
// its vectors come into being when a later call writes a companion.
void ShaderPropertySheet::SetTextureWithID(int32_t name, TextureID id, int32_t dimension, int32_t auxiliary)
{
    int32_t offset = FindPropertyOffset(name, kShaderPropTexture);
    if (offset < 0)
    {
        offset = int32_t(GetValueOffset(AddNewProperty(name, kShaderPropTexture, 1)));
        const ShaderTextureProperty record = {0, kTexDimNone, kTexDimAny, 0, 0, -1, {-1, -1, -1}};
        std::memcpy(MutableValue(uint32_t(offset)), &record, sizeof(record));
    }
    reinterpret_cast<ShaderTextureProperty*>(MutableValue(uint32_t(offset)))->Assign(id, dimension, auxiliary, 0, name);
}

void ShaderPropertySheet::SetTextureRecord(int32_t name, const ShaderTextureProperty& record)
{
    TexturePropertyKey key(name);
    const int32_t offset = GetOrAddTextureProperty(key);
    // Overwrites the whole record, companion links included. The links passed in must therefore be
    // -1 or count from the start of this sheet's vector range.
    std::memcpy(MutableValue(uint32_t(offset)), &record, sizeof(record));
}

// Scale and offset are each snapped as a pair: scale 1.0000005, 1 is stored as 1, 1, while
// 1.0000005, 2 stays as it is because the second value is no identity.
void ShaderPropertySheet::SetTextureScaleOffset(int32_t offset, TexturePropertyKey& key, float sx, float sy, float ox,
                                                float oy)
{
    // Values within rounding of the identity are stored exactly, so that equal materials hash equal.
    if (std::fabs(sx - 1.0f) <= 1e-6f && std::fabs(sy - 1.0f) <= 1e-6f)
        sx = sy = 1.0f;
    if (std::fabs(ox) <= 1e-6f && std::fabs(oy) <= 1e-6f)
        ox = oy = 0.0f;
    const float value[4] = {sx, sy, ox, oy};
    WriteCompanion(offset, key, kTextureCompanionST, value);
}

void ShaderPropertySheet::SetTextureAndScaleOffset(TexturePropertyKey& key, const Texture* texture,
                                                   const float scale[2], const float offset[2], bool useOwnId)
{
    // One lookup serves both steps, since the offset stays valid even when the first step adds
    // vectors.
    const int32_t recordOffset = GetOrAddTextureProperty(key);
    SetTextureFromObject(recordOffset, key, texture, useOwnId, 0);
    SetTextureScaleOffset(recordOffset, key, scale[0], scale[1], offset[0], offset[1]);
}

void SetTextureWithDefaultScaleOffset(ShaderPropertySheet& sheet, int32_t name, const Texture* texture)
{
    TexturePropertyKey key(name);
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    sheet.SetTextureAndScaleOffset(key, texture, scale, offset);
}

void ShaderPropertySheet::SetTextureScaleOffsetByName(TexturePropertyKey& key, const float scale[2],
                                                      const float offset[2])
{
    SetTextureScaleOffset(GetOrAddTextureProperty(key), key, scale[0], scale[1], offset[0], offset[1]);
}

// Components 0 and 1 are the scale, 2 and 3 the offset. Setting component 2 to 0.5 on a linked
// vector of 2, 2, 0, 0 gives 2, 2, 0.5, 0. Without a linked vector the other three start from the
// identity.
void ShaderPropertySheet::SetTextureScaleOffsetComponent(TexturePropertyKey& key, int32_t component, float value)
{
    const int32_t offset = GetOrAddTextureProperty(key);
    float st[4] = {1, 1, 0, 0};
    const int32_t vectorIndex = ValueAt<ShaderTextureProperty>(uint32_t(offset))->companions[kTextureCompanionST];
    if (vectorIndex != -1)
        std::memcpy(st, ValueAt<float>(GetValueOffset(m_TypeRanges[kShaderPropVector] + vectorIndex)), 16);
    st[component & 3] = value;
    SetTextureScaleOffset(offset, key, st[0], st[1], st[2], st[3]);
}

// Does nothing when the source lacks the texture, so an existing entry here stays as it was.
void ShaderPropertySheet::CopyTexturePropertyFrom(TexturePropertyKey& key, const ShaderPropertySheet& source)
{
    const int32_t sourceOffset = source.FindPropertyOffset(key.name, kShaderPropTexture);
    if (sourceOffset < 0)
        return;
    const int32_t offset = GetOrAddTextureProperty(key);
    const ShaderTextureProperty from = *source.ValueAt<ShaderTextureProperty>(uint32_t(sourceOffset));
    ShaderTextureProperty* to = reinterpret_cast<ShaderTextureProperty*>(MutableValue(uint32_t(offset)));
    // Six fields are everything before the companion links, which count within the source's vector
    // range and would point at unrelated vectors here.
    std::memcpy(to, &from, 6 * sizeof(int32_t));
    // With the links at -1, the next WriteCompanion finds the copied vectors by name and links
    // them.
    to->companions[0] = to->companions[1] = to->companions[2] = -1;
    for (int c = 0; c < 3; ++c)
    {
        if (from.companions[c] != -1)
            CopyVectorPropertyFrom(source, source.m_TypeRanges[kShaderPropVector] + from.companions[c]);
    }
}

// Passes the stored value on without the gamma flag, since it is already in the active colour
// space. The index belongs to the source; the entry here is found by name.
void ShaderPropertySheet::CopyVectorPropertyFrom(const ShaderPropertySheet& source, int32_t index)
{
    const int32_t here = SetVector(source.GetName(index), source.ValueAt<float>(source.GetValueOffset(index)), 0);
    // The gamma and companion bits are taken from the source, while this sheet's own offset and
    // count in the descriptor must stay.
    const uint32_t bits = kShaderPropGammaBit | kShaderPropCompanionBit;
    m_Descs[size_t(here)] = (m_Descs[size_t(here)] & ~bits) | (source.GetDescriptor(index) & bits);
}

// ---- Getters

float ShaderPropertySheet::GetFloat(int32_t index) const
{
    // Reverses the conversion of SetFloat, so the caller gets back a gamma value as it was set,
    // apart from rounding.
    float value = *ValueAt<float>(GetValueOffset(index));
    if ((GetDescriptor(index) & kShaderPropGammaBit) && IsLinearColorSpace())
        value = LinearToGammaSpace(value);
    return value;
}

void ShaderPropertySheet::GetVector(int32_t index, float out[4]) const
{
    std::memcpy(out, ValueAt<float>(GetValueOffset(index)), 16);
    if ((GetDescriptor(index) & kShaderPropGammaBit) && IsLinearColorSpace())
    {
        for (int c = 0; c < 3; ++c)
            out[c] = LinearToGammaSpace(out[c]);
    }
}

// Returns a copy that later changes to the sheet do not affect; an unknown name gives an empty
// array.
dynamic_array<Matrix4x4f> ShaderPropertySheet::GetMatrixArray(int32_t name) const
{
    dynamic_array<Matrix4x4f> result(kMemDynamicArray);
    const int32_t index = FindPropertyIndex(name, kShaderPropMatrix);
    if (index >= 0)
    {
        const Matrix4x4f* first = ValueAt<Matrix4x4f>(GetValueOffset(index));
        result.assign(first, first + GetArraySize(index));
    }
    return result;
}

// ---- Maintenance and flat form

void ShaderPropertySheet::ResetTextureID(TextureID id)
{
    // Clears every record that uses the id and touches nothing else: dimension and companions keep
    // their values. No entry is added or moved.
    for (int32_t i = m_TypeRanges[kShaderPropTexture]; i < m_TypeRanges[kShaderPropTexture + 1]; ++i)
    {
        ShaderTextureProperty* record = reinterpret_cast<ShaderTextureProperty*>(MutableValue(GetValueOffset(i)));
        if (record->textureID == id)
            record->textureID = 0;
    }
}

// The stored hashes describe the contents at the moment of this call, so it belongs after the last
// change.
uint32_t ShaderPropertySheet::ComputeHash()
{
    m_Hash = HashContents(&m_LayoutHash);
    return m_Hash;
}

// Chains three hashes, each seeding the next: names, descriptors, values. The layout hash stops
// before the values, so two sheets that differ only in values share it. Descriptors contain
// offsets, so the same properties added in another order can hash differently.
uint32_t ShaderPropertySheet::HashContents(uint32_t* layoutHash) const
{
    const size_t count = size_t(GetPropertyCount());
    uint32_t layout = 0, hash = 0;
    if (count != 0)
    {
        const uint32_t names = XXH32(m_Names.data(), 4 * count, kHashSeed);
        layout = XXH32(m_Descs.data(), 4 * count, names);
        hash = XXH32(m_Values.data(), m_Values.size(), layout);
    }
    if (layoutHash != nullptr)
        *layoutHash = layout;
    return hash;
}

size_t ShaderPropertySheet::GetFlatSize() const
{
    // The 36 fixed bytes are seven type ranges and two hashes of four bytes each. One float and
    // one vector need 36 + 4 * (2 + 2) + 20 = 72 bytes.
    return 36 + 4 * (m_Names.size() + m_Descs.size()) + m_Values.size();
}

// Writes ranges, names, descriptors, values and the two hashes without gaps; the destination needs
// GetFlatSize bytes. The hashes go out as stored, so ComputeHash has to run first if they are to
// match.
void ShaderPropertySheet::WriteFlat(uint8_t* destination) const
{
    uint8_t* p = destination;
    std::memcpy(p, m_TypeRanges, sizeof(m_TypeRanges));
    p += sizeof(m_TypeRanges);
    std::memcpy(p, m_Names.data(), 4 * m_Names.size());
    p += 4 * m_Names.size();
    std::memcpy(p, m_Descs.data(), 4 * m_Descs.size());
    p += 4 * m_Descs.size();
    std::memcpy(p, m_Values.data(), m_Values.size());
    p += m_Values.size();
    std::memcpy(p, &m_Hash, 4);
    std::memcpy(p + 4, &m_LayoutHash, 4);
}

// Points the arrays into the block instead of copying it. The block must be aligned for 32-bit
// access and outlive this sheet's use of it. Size must be the exact size written, as the hashes
// are found from the end.
void ShaderPropertySheet::ReadFlatInPlace(const uint8_t* source, size_t size)
{
    std::memcpy(m_TypeRanges, source, sizeof(m_TypeRanges));
    // The last range end is the total number of properties and gives the length of both the names
    // and the descriptors.
    const size_t count = size_t(m_TypeRanges[kShaderPropTypeCount]);
    DebugAssert(size >= 36 + 8 * count);
    uint8_t* p = const_cast<uint8_t*>(source) + sizeof(m_TypeRanges);
    m_Names.assign_external(reinterpret_cast<int32_t*>(p), reinterpret_cast<int32_t*>(p) + count);
    p += 4 * count;
    m_Descs.assign_external(reinterpret_cast<uint32_t*>(p), reinterpret_cast<uint32_t*>(p) + count);
    p += 4 * count;
    // The values have no stored length: they fill what lies between the descriptors and the final
    // eight bytes of hashes. A block of 72 bytes with two properties leaves 20.
    m_Values.assign_external(p, const_cast<uint8_t*>(source) + size - 8);
    std::memcpy(&m_Hash, source + size - 8, 4);
    std::memcpy(&m_LayoutHash, source + size - 4, 4);
}

// ---- DynamicPropertySheet

DynamicPropertySheet::DynamicPropertySheet(MemLabelId label) : ShaderPropertySheet(label), m_Appended(label) {}

// Adds to the unsorted list, which spares the insertions into the sorted arrays and leaves their
// indices unchanged. The value bytes go into the shared buffer and start as zero. The returned
// index counts in m_Appended.
int32_t DynamicPropertySheet::AppendEntry(int32_t name, int32_t type, uint32_t size, uint32_t flags)
{
    uint32_t descriptor = (uint32_t(m_Values.size()) & kShaderPropOffsetMask) | (1u << kShaderPropCountShift);
    if (flags & kShaderPropFlagGamma)
        descriptor |= kShaderPropGammaBit;
    m_Values.resize_initialized(m_Values.size() + size, 0);
    m_Appended.push_back(AppendedProperty{type, name, descriptor});
    return int32_t(m_Appended.size()) - 1;
}

int32_t DynamicPropertySheet::AppendProperty(int32_t name, int32_t type)
{
    return AppendEntry(name, type, kElementSizes[type], 0);
}

// Looks in the sorted arrays, then in the appended list, and appends only when both fail;
// kShaderPropFlagNew goes straight to appending. The slot's sortedIndex is -1 for anything that
// lives in the list. The size matters only for a new entry.
DynamicPropertySheet::PropertySlot DynamicPropertySheet::AddProperty(int32_t name, int32_t type, uint32_t size,
                                                                     uint32_t flags)
{
    if ((flags & kShaderPropFlagNew) == 0)
    {
        if (GetPropertyCount() != 0)
        {
            const int32_t index = FindPropertyIndex(name, type);
            if (index >= 0)
            {
                if (flags & kShaderPropFlagGamma)
                    m_Descs[size_t(index)] |= kShaderPropGammaBit;
                // Slots carry an offset rather than a pointer, because the next append can move
                // the buffer.
                return PropertySlot{GetValueOffset(index), index};
            }
        }
        const int32_t appended = FindAppendedProperty(name, type);
        if (appended >= 0)
            return PropertySlot{m_Appended[size_t(appended)].descriptor & kShaderPropOffsetMask, -1};
    }
    const int32_t appended = AppendEntry(name, type, size, flags);
    return PropertySlot{m_Appended[size_t(appended)].descriptor & kShaderPropOffsetMask, -1};
}

void DynamicPropertySheet::SetVector(int32_t name, const Vector4f& value, uint32_t flags)
{
    const PropertySlot slot = AddProperty(name, kShaderPropVector, 16, flags);
    float stored[4] = {value.x, value.y, value.z, value.w};
    // Like the base class, an entry in the sorted arrays that is already marked as gamma converts
    // even when the flag is not passed.
    const bool gamma = (flags & kShaderPropFlagGamma) != 0 ||
                       (slot.sortedIndex >= 0 && (m_Descs[size_t(slot.sortedIndex)] & kShaderPropGammaBit) != 0);
    // Alpha is linear in both spaces.
    if (gamma && IsLinearColorSpace())
    {
        for (int c = 0; c < 3; ++c)
            stored[c] = GammaToLinearSpace(stored[c]);
    }
    std::memcpy(MutableValue(slot.offset), stored, sizeof(stored));
}

int32_t DynamicPropertySheet::FindAppendedProperty(int32_t name, int32_t type) const
{
    for (size_t i = 0; i < m_Appended.size(); ++i)
    {
        if (m_Appended[i].name == name && m_Appended[i].type == type)
            return int32_t(i);
    }
    return -1;
}

// Rebuilds the sorted arrays with the appended entries at the end of their type. Sorted float a
// and vector b with appended vector c and float d become a, d, b, c, with ranges 0, 2, 4, 4, 4, 4,
// 4. Values do not move, so offsets stay valid, but entry indices may change.
void DynamicPropertySheet::MergeAppendedProperties()
{
    if (m_Appended.empty())
        return;
    dynamic_array<int32_t> names(m_Names.get_memory_label());
    dynamic_array<uint32_t> descs(m_Descs.get_memory_label());
    names.reserve(m_Names.size() + m_Appended.size());
    descs.reserve(m_Descs.size() + m_Appended.size());
    int32_t ranges[kShaderPropTypeCount + 1] = {};
    for (int32_t type = 0; type < kShaderPropTypeCount; ++type)
    {
        ranges[type] = int32_t(names.size());
        // Existing entries come first and in their old order, which keeps the vector links in
        // texture records correct.
        for (int32_t i = m_TypeRanges[type]; i < m_TypeRanges[type + 1]; ++i)
        {
            names.push_back(m_Names[size_t(i)]);
            descs.push_back(m_Descs[size_t(i)]);
        }
        // Only floats, vectors and matrices are ever appended.
        for (const AppendedProperty& entry : m_Appended)
        {
            // An entry of a later type would not be carried over and would be lost when the list
            // is cleared.
            if (entry.type == type && type <= kShaderPropMatrix)
            {
                names.push_back(entry.name);
                descs.push_back(entry.descriptor);
            }
        }
    }
    // Closes the last range; this is also the new total count.
    ranges[kShaderPropTypeCount] = int32_t(names.size());
    std::memcpy(m_TypeRanges, ranges, sizeof(ranges));
    m_Names.swap(names);
    m_Descs.swap(descs);
    m_Appended.clear();
}

// ---- BuiltinParamsScope

BuiltinParamsScope::BuiltinParamsScope(GfxDevice& device)
    : m_Values(device.GetBuiltinParamValues()), m_Device(device), m_Sheet(kMemTempAlloc)
{
}

// Sets a built-in vector in two places: the built-in values obtained from the device and this
// scope's own sheet. An index out of range is reported and changes neither.
void BuiltinParamsScope::SetVectorParam(int32_t index, const Vector4f& value)
{
    if (index < 0 || index >= kBuiltinVectorParamCount)
    {
        ErrorStringMsg("Built-in shader vector %d does not exist", index);
        return;
    }
    m_Values.dirty = 1;
    m_Values.SetVector(index, value.x, value.y, value.z, value.w);
    // The tag combined with the index forms the property name. The flag skips the search, so
    // setting the same index twice appends two entries. No gamma flag is passed, so the value is
    // stored unconverted.
    m_Sheet.SetVector(int32_t(FastPropertyName::kBuiltinVectorTag | uint32_t(index)), value, kShaderPropFlagNew);
}
