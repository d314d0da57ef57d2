#pragma once
// Named shader property values: floats, vectors, matrices, textures, constant-buffer bindings and buffers,
// each addressed by its FastPropertyName id. Properties of one type are contiguous and looked up by a scan
// of that type's range; every value lives in one byte buffer at an offset that never changes while the
// property exists, so offsets (and the companion indices kept in texture records) can be cached. The whole
// content hashes cheaply and flattens into a byte form that the render thread reads in place.
//
// Sheets are shared by reference count; an owner makes its sheet writable (copying a shared one) before
// changing it. A sheet read from the flat form is a view and is never written. No lock: one writer.

#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class GfxDevice;
class Texture;
struct BuiltinShaderParamValues;

enum ShaderPropertyType : int32_t
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropConstantBuffer = 4,
    kShaderPropBuffer = 5,
    kShaderPropTypeCount = 6,
};

// Descriptor bits.
enum : uint32_t
{
    kShaderPropOffsetMask = 0xFFFFFu,
    kShaderPropCountShift = 20,
    kShaderPropCountMask = 0x3FFu,
    kShaderPropGammaBit = 1u << 30,
    kShaderPropCompanionBit = 1u << 31,
};

// Setter flags.
enum : uint32_t
{
    kShaderPropFlagGamma = 1u << 0,
    // The caller knows the property is new: add it without searching.
    kShaderPropFlagNew = 1u << 1,
};

constexpr int32_t kMaxShaderPropertyArraySize = 1023;

// The value of a texture property.
struct ShaderTextureProperty
{
    TextureID textureID;
    int32_t dimension;
    // 1 accepts any dimension.
    int32_t declaredDimension;
    int32_t auxiliary;
    int32_t multisampled;
    // FastPropertyName id of the shader's default texture name, -1 for none.
    int32_t defaultName;
    // Indices of the "_ST", "_TexelSize" and "_HDR" vectors, counted from the start of the vector range;
    // -1 while unresolved.
    int32_t companions[3];

    // Stores the texture; a dimension the property does not accept is reported with the property's name and
    // stored all the same.
    void Assign(TextureID id, int32_t textureDimension, int32_t auxiliaryValue, int32_t multisampleAnswer,
                int32_t propertyName);
};
static_assert(sizeof(ShaderTextureProperty) == 36, "texture records are nine 32-bit fields");

enum TextureCompanion : int32_t
{
    kTextureCompanionST = 0,
    kTextureCompanionTexelSize = 1,
    kTextureCompanionHDR = 2,
};

// A texture property's name and the ids of its three companion names, each -1 while unresolved.
struct TexturePropertyKey
{
    int32_t name;
    int32_t companions[3];

    explicit TexturePropertyKey(int32_t nameID) : name(nameID), companions{-1, -1, -1} {}
};

struct SerializedTextureProperty;

// What SetTextureFromInfo binds.
struct TextureBindingInfo
{
    TextureID textureID;
    int32_t dimension;
    int32_t auxiliary;
    uint8_t multisampled;
    float texelSize[4];
    float decodeValues[4];
};

class ShaderPropertySheet : public ThreadSharedObject<ShaderPropertySheet>
{
public:
    explicit ShaderPropertySheet(MemLabelId label);
    ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& other);
    // A new sheet (U: this class or DynamicPropertySheet) with one reference, allocated under the label.
    template <class U = ShaderPropertySheet, class... Args> static U* Create(MemLabelId label, Args&&... args)
    {
        return SharedObjectFactory<ShaderPropertySheet>::Create<U>(label, std::forward<Args>(args)...);
    }
    ~ShaderPropertySheet() override;
    ShaderPropertySheet& operator=(const ShaderPropertySheet& other);

    // Whether properties are kept outside the sorted arrays (DynamicPropertySheet).
    virtual bool HasAppendedProperties() const { return false; }

    void Clear(bool keepMemory);
    void ReserveProperties(size_t count);
    void ReserveValueBytes(size_t count);

    // Layout.
    int32_t GetPropertyCount() const { return m_TypeRanges[kShaderPropTypeCount]; }
    int32_t GetTypeBegin(int32_t type) const { return m_TypeRanges[type]; }
    int32_t GetTypeEnd(int32_t type) const { return m_TypeRanges[type + 1]; }
    int32_t GetName(int32_t index) const { return m_Names[size_t(index)]; }
    uint32_t GetDescriptor(int32_t index) const { return m_Descs[size_t(index)]; }
    uint32_t GetValueOffset(int32_t index) const { return m_Descs[size_t(index)] & kShaderPropOffsetMask; }
    int32_t GetArraySize(int32_t index) const
    {
        return int32_t((m_Descs[size_t(index)] >> kShaderPropCountShift) & kShaderPropCountMask);
    }
    const uint8_t* GetValueBytes() const { return m_Values.data(); }
    size_t GetValueByteCount() const { return m_Values.size(); }
    template <class T> const T* ValueAt(uint32_t offset) const
    {
        return reinterpret_cast<const T*>(m_Values.data() + offset);
    }
    uint32_t GetHash() const { return m_Hash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }

    // Lookup.
    int32_t FindPropertyIndex(int32_t name, int32_t type) const;
    // The value offset of that property, or -1.
    int32_t FindPropertyOffset(int32_t name, int32_t type) const;
    bool HasProperty(int32_t name) const;
    int32_t FindOrAddProperty(int32_t name, int32_t type, int32_t count, uint32_t flags);
    int32_t AddNewProperty(int32_t name, int32_t type, int32_t count);

    // Setters; each answers the property index.
    int32_t SetFloat(int32_t name, float value, uint32_t flags = 0);
    int32_t SetVector(int32_t name, const float vector[4], uint32_t flags = 0);
    int32_t SetVectorComponent(int32_t name, int32_t component, const float fallback[4], uint32_t flags, float value);
    int32_t SetMatrix(int32_t name, const Matrix4x4f& matrix, uint32_t flags = 0);
    // -1 and a warning when the device cannot bind the buffer so.
    int32_t SetConstantBuffer(int32_t name, uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags = 0);
    int32_t SetBuffer(int32_t name, uint32_t buffer, uint32_t flags = 0);
    // Floats, vectors and matrices; source null clears. -1 for count 0.
    int32_t SetArrayProperty(int32_t name, int32_t type, const void* source, int32_t count);

    // Textures are addressed by the value offset of their record.
    int32_t GetOrAddTextureProperty(TexturePropertyKey& key);
    int32_t AddTextureProperty(TexturePropertyKey& key, const SerializedTextureProperty* serializedDefault);
    void SetTexture(TexturePropertyKey& key, const Texture* texture);
    void SetTextureFromObject(int32_t offset, TexturePropertyKey& key, const Texture* texture, bool useOwnId,
                              TextureID idOverride);
    void SetTextureByQuery(TexturePropertyKey& key, const Texture* texture);
    void SetTextureSecondaryID(TexturePropertyKey& key, const Texture* texture);
    void SetTextureFromInfo(TexturePropertyKey& key, const TextureBindingInfo* info);
    void SetTextureFromIDAndSize(TexturePropertyKey& key, TextureID id, int32_t width, int32_t height, float texelWidth,
                                 float texelHeight);
    void SetTextureWithID(int32_t name, TextureID id, int32_t dimension, int32_t auxiliary);
    void SetTextureRecord(int32_t name, const ShaderTextureProperty& record);
    void SetTextureScaleOffset(int32_t offset, TexturePropertyKey& key, float sx, float sy, float ox, float oy);
    void SetTextureAndScaleOffset(TexturePropertyKey& key, const Texture* texture, const float scale[2],
                                  const float offset[2], bool useOwnId = true);
    void SetTextureScaleOffsetByName(TexturePropertyKey& key, const float scale[2], const float offset[2]);
    void SetTextureScaleOffsetComponent(TexturePropertyKey& key, int32_t component, float value);
    // Finds or adds the companion vector of a texture property; answers its index in the vector range.
    int32_t GetTextureCompanion(int32_t textureName, int32_t& cachedId, int32_t suffix);

    void CopyTexturePropertyFrom(TexturePropertyKey& key, const ShaderPropertySheet& source);
    void CopyVectorPropertyFrom(const ShaderPropertySheet& source, int32_t index);

    // Getters by property index; gamma values come back in gamma space.
    float GetFloat(int32_t index) const;
    void GetVector(int32_t index, float out[4]) const;
    dynamic_array<Matrix4x4f> GetMatrixArray(int32_t name) const;

    // Every texture record bound to the id gets id 0.
    void ResetTextureID(TextureID id);
    uint32_t ComputeHash();
    // The hash ComputeHash stores, computed without storing it (and the layout hash, when asked).
    uint32_t HashContents(uint32_t* layoutHash = nullptr) const;

    // Flat form.
    size_t GetFlatSize() const;
    void WriteFlat(uint8_t* destination) const;
    // Views into source, which must outlive the sheet's use.
    void ReadFlatInPlace(const uint8_t* source, size_t size);

protected:
    uint8_t* MutableValue(uint32_t offset) { return m_Values.data() + offset; }
    void WriteCompanion(int32_t textureOffset, TexturePropertyKey& key, int32_t companion, const float value[4]);
    void ResetTextureRecord(int32_t offset, TexturePropertyKey& key);

    int32_t m_TypeRanges[kShaderPropTypeCount + 1];
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descs;
    dynamic_array<uint8_t> m_Values;
    uint32_t m_Hash;
    uint32_t m_LayoutHash;
    uint8_t m_Flag;
};

// Sets the texture property with scale (1, 1) and offset (0, 0); its texel size comes from the texture.
void SetTextureWithDefaultScaleOffset(ShaderPropertySheet& sheet, int32_t name, const Texture* texture);

// A sheet whose sorted layout is in use: new properties go to an appended list until they are merged. Values set
// per draw land here, so that a property the sorted arrays lack costs an append instead of an insertion.
class DynamicPropertySheet : public ShaderPropertySheet
{
public:
    // A property outside the sorted arrays: its type, name id and descriptor (offset, count 1, gamma bit).
    struct AppendedProperty
    {
        int32_t type;
        int32_t name;
        uint32_t descriptor;
    };
    // Where AddProperty put or found a value: its byte offset in the value buffer, and the index of the sorted
    // property that holds it, or -1 for an appended one.
    struct PropertySlot
    {
        uint32_t offset;
        int32_t sortedIndex;
    };

    explicit DynamicPropertySheet(MemLabelId label);

    bool HasAppendedProperties() const override { return !m_Appended.empty(); }

    // Adds a float, vector or matrix (count 1) to the appended list; its value goes at the end of the value
    // buffer. Answers its position in the list.
    int32_t AppendProperty(int32_t name, int32_t type);
    int32_t FindAppendedProperty(int32_t name, int32_t type) const;
    void MergeAppendedProperties();
    const dynamic_array<AppendedProperty>& GetAppendedProperties() const { return m_Appended; }

    // The slot of a `size`-byte value: the sorted property of that name and type (kShaderPropFlagGamma marks it
    // a colour), else the first appended one, else a new appended one. kShaderPropFlagNew appends without
    // searching.
    PropertySlot AddProperty(int32_t name, int32_t type, uint32_t size, uint32_t flags);
    // The per-draw vector setter: a name the sheet lacks is appended. A gamma value (kShaderPropFlagGamma, or a
    // sorted property marked so) is stored in linear space when the project renders in linear space.
    void SetVector(int32_t name, const Vector4f& value, uint32_t flags);
    // The sorted setters stay reachable beside it.
    using ShaderPropertySheet::SetVector;

private:
    int32_t AppendEntry(int32_t name, int32_t type, uint32_t size, uint32_t flags);

    dynamic_array<AppendedProperty> m_Appended;
};

// The device's built-in shader vectors for the next draws, each one set also recorded in the scope's own sheet.
// Lives on the stack for one object's draws; the device keeps the values set after the scope is gone.
class BuiltinParamsScope
{
public:
    explicit BuiltinParamsScope(GfxDevice& device);
    BuiltinParamsScope(const BuiltinParamsScope&) = delete;
    BuiltinParamsScope& operator=(const BuiltinParamsScope&) = delete;

    // Writes built-in vector `index` and marks the built-in state changed; an index outside the table is
    // refused with an error.
    void SetVectorParam(int32_t index, const Vector4f& value);

    GfxDevice& GetDevice() { return m_Device; }
    DynamicPropertySheet& GetSheet() { return m_Sheet; }

private:
    BuiltinShaderParamValues& m_Values;
    GfxDevice& m_Device;
    DynamicPropertySheet m_Sheet;
};
