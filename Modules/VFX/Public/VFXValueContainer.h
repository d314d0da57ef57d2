#pragma once
// Value types of visual-effect values and their sizes in 32-bit words, and the container of a playing effect's
// values. A value of type t takes GetValueTypeSize(t) words of a value container or an attribute buffer,
// starting at its index or offset.
//
// The container's words are addressed by each expression's value index. Curves and gradients live in side
// lists; their word is a handle whose bits 0 to 29 index the list and whose bit 30 says the value changed since
// it was last baked. Object values (textures, meshes) take two words holding the object pointer, resolved again
// from the instance IDs kept beside them.

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
struct VFXExpressionContainer;
template <template <class> class Entry> struct VFXPropertySheetSerializedBase;
template <class T> struct VFXEntryExpressionValue;

enum VFXValueType : int32_t
{
    kVFXValueFloat = 1,
    kVFXValueFloat2 = 2,
    kVFXValueFloat3 = 3,
    kVFXValueFloat4 = 4,
    kVFXValueInt32 = 5,
    kVFXValueUint32 = 6,
    kVFXValueTexture2D = 7,
    kVFXValueTexture2DArray = 8,
    kVFXValueTexture3D = 9,
    kVFXValueTextureCube = 10,
    kVFXValueTextureCubeArray = 11,
    kVFXValueMatrix4x4 = 12,
    kVFXValueCurve = 13,
    kVFXValueColorGradient = 14,
    kVFXValueMesh = 15,
    kVFXValueNone = 16,
    kVFXValueBoolean = 17,
};

// Bits of a curve or gradient handle word.
constexpr uint32_t kVFXHandleIndexMask = 0x3FFFFFFFu;
constexpr uint32_t kVFXHandleChangedBit = 1u << 30;
// The word of a float without an initial value: about 0.10049019.
constexpr uint32_t kVFXUninitializedFloatBits = 0x3DCDCDCDu;

class VFXValueContainer
{
public:
    struct ObjectReference
    {
        int32_t valueIndex;
        int32_t instanceID;
    };

    explicit VFXValueContainer(MemLabelId label = kMemDynamicArray);

    static constexpr uint32_t kInvalidValueTypeSize = 0xFFFFFFFFu;
    // Words of a value of the type; kInvalidValueTypeSize, with the error "Invalid value type: %d", for 16 and
    // anything outside 1 to 17.
    static uint32_t GetValueTypeSize(int32_t type);
    // The same without a message: 0 for an invalid type.
    static uint32_t FindValueTypeSize(int32_t type);
    // The dimension code of a texture value type (2D 2, 2D array 5, 3D 3, cube 4, cube array 6), else -1.
    static int32_t GetTextureDimension(int32_t type);

    // Rebuilt from an asset's initial values: every word 0xFFFFFFFF, then each value expression's initial value.
    void Init(const VFXPropertySheetSerializedBase<VFXEntryExpressionValue>& constants,
              const VFXExpressionContainer& expressions);
    void Clear();

    // A copy of the curve or gradient for the value, marked as changed. A handle that names no list entry yet
    // appends one. Values outside the words are refused with an error.
    void SetCurve(int32_t valueIndex, const AnimationCurve& curve);
    void SetGradient(int32_t valueIndex, const Gradient& gradient);
    // Records the instance ID of an object value and stores the object it resolves to (null for 0).
    void SetObject(int32_t valueIndex, int32_t instanceID);
    // Every recorded instance ID resolved again, so that a destroyed object reads as null.
    void RefreshObjects();
    // The first reference of the value index, or a shared one of instance ID 0.
    const ObjectReference& FindObjectReference(int32_t valueIndex) const;

    dynamic_array<uint32_t>& GetWords() { return m_Words; }
    const dynamic_array<uint32_t>& GetWords() const { return m_Words; }
    dynamic_array<AnimationCurve>& GetCurves() { return m_Curves; }
    const dynamic_array<AnimationCurve>& GetCurves() const { return m_Curves; }
    dynamic_array<Gradient>& GetGradients() { return m_Gradients; }
    const dynamic_array<Gradient>& GetGradients() const { return m_Gradients; }
    const dynamic_array<ObjectReference>& GetObjectReferences() const { return m_ObjectReferences; }

    // Whether `count` words from the index lie inside the words.
    bool HasWords(int32_t valueIndex, uint32_t count) const
    {
        return valueIndex >= 0 && uint64_t(uint32_t(valueIndex)) + count <= m_Words.size();
    }
    float GetFloat(int32_t valueIndex) const;
    void SetFloat(int32_t valueIndex, float value);
    // The object a reference stored at the value, while its words still hold it; null otherwise and outside
    // the words.
    Object* GetObject(int32_t valueIndex) const;
    // The curve or gradient that the handle at the index names; null when it names none.
    const AnimationCurve* GetCurve(int32_t valueIndex) const;
    const Gradient* GetGradient(int32_t valueIndex) const;

private:
    template <class T> void SetListValue(dynamic_array<T>& list, int32_t valueIndex, const T& value);
    void StoreObject(int32_t valueIndex, int32_t instanceID);

    dynamic_array<uint32_t> m_Words;
    dynamic_array<AnimationCurve> m_Curves;
    dynamic_array<Gradient> m_Gradients;
    dynamic_array<ObjectReference> m_ObjectReferences;
};
