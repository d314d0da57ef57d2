/*
 * Stores the values of an effect's expressions in one array of 32-bit words, addressed by value
 * index. Plain values lie in the words directly, curves and gradients are reached through a handle
 * word that indexes a side list, and objects are pointers spread over two words with their
 * instance ID kept in a separate reference list. Init sizes the array and fills in the constants,
 * the setters replace single values, and RefreshObjects resolves the stored IDs again. Reads check
 * the index range and, for handles and objects, whether the words still lead to something valid.
 */
#include "Modules/VFX/Public/VFXValueContainer.h"

#include "Modules/VFX/Public/VFXExpressionContainer.h"
#include "Modules/VFX/Public/VFXPropertySheetSerializedBase.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kValueContainerSource = "./Modules/VFX/Public/VFXValueContainer.cpp";
}

uint32_t VFXValueContainer::FindValueTypeSize(int32_t type)
{
    // Sizes count 32-bit words. A curve or gradient takes one word because only its handle is
    // stored there, while textures and meshes take two for a pointer. Unknown types give 0 without
    // logging, which lets Init test a type quietly.
    switch (type)
    {
    case kVFXValueFloat:
    case kVFXValueInt32:
    case kVFXValueUint32:
    case kVFXValueCurve:
    case kVFXValueColorGradient:
    case kVFXValueBoolean:
        return 1;
    case kVFXValueFloat2:
        return 2;
    case kVFXValueFloat3:
        return 3;
    case kVFXValueFloat4:
        return 4;
    case kVFXValueTexture2D:
    case kVFXValueTexture2DArray:
    case kVFXValueTexture3D:
    case kVFXValueTextureCube:
    case kVFXValueTextureCubeArray:
    case kVFXValueMesh:
        return 2;
    case kVFXValueMatrix4x4:
        return 16;
    default:
        return 0;
    }
}

uint32_t VFXValueContainer::GetValueTypeSize(int32_t type)
{
    const uint32_t size = FindValueTypeSize(type);
    if (size != 0)
        return size;
    DebugStringToFilePrintf(kValueContainerSource, __LINE__, kLogModeError, "Invalid value type: %d", type);
    // Callers that need to detect failure must compare with this constant; 0 is not returned from
    // here.
    return kInvalidValueTypeSize;
}

int32_t VFXValueContainer::GetTextureDimension(int32_t type)
{
    switch (type)
    {
    case kVFXValueTexture2D:
        return 2;
    case kVFXValueTexture2DArray:
        return 5;
    case kVFXValueTexture3D:
        return 3;
    case kVFXValueTextureCube:
        return 4;
    case kVFXValueTextureCubeArray:
        return 6;
    default:
        // Meshes share the two-word object storage but are no textures, so they end here too.
        return -1;
    }
}

VFXValueContainer::VFXValueContainer(MemLabelId label)
    : m_Words(label), m_Curves(label), m_Gradients(label), m_ObjectReferences(label)
{
}

namespace
{
namespace vfxvalues
{
// The first entry of a list for the expression, or null.
template <class Entry> const Entry* FindConstant(const dynamic_array<Entry>& list, uint32_t expressionIndex)
{
    // The scan is linear and the first match wins, so a later duplicate for the same expression
    // has no effect.
    for (const Entry& entry : list)
        if (entry.m_ExpressionIndex == expressionIndex)
            return &entry;
    return nullptr;
}

template <class T> void WriteWords(dynamic_array<uint32_t>& words, int32_t valueIndex, const T& value)
{
    // There is no range check: the caller must already know that all words of T fit. Copying bytes
    // also avoids any alignment demand, since a value may start at any word.
    std::memcpy(words.data() + valueIndex, &value, sizeof(T));
}

template <class T>
void WriteConstantOrPattern(dynamic_array<uint32_t>& words, int32_t valueIndex,
                            const dynamic_array<VFXEntryExpressionValue<T>>& list, uint32_t index)
{
    // A missing constant is marked with the uninitialised pattern in each of its words: sizeof(T)
    // / 4 is 3 for a three-float vector and 16 for a matrix.
    if (const VFXEntryExpressionValue<T>* entry = FindConstant(list, index))
        WriteWords(words, valueIndex, entry->m_Value);
    else
        std::fill(words.begin() + valueIndex, words.begin() + valueIndex + sizeof(T) / 4, kVFXUninitializedFloatBits);
}
} // namespace vfxvalues
} // namespace

void VFXValueContainer::Init(const VFXPropertySheetExpressionValues& constants,
                             const VFXExpressionContainer& expressions)
{
    using namespace vfxvalues;
    Clear();
    // All ones also matters for handles: masked, such a word gives the highest possible index,
    // which lies beyond the still empty lists, so the first SetCurve or SetGradient appends an
    // entry.
    m_Words.resize_initialized(expressions.GetRequiredValueCount(), 0xFFFFFFFFu);
    const dynamic_array<VFXExpressionContainer::Expression>& list = expressions.m_Expressions;
    // Two indices are in play: constants are looked up by the expression's position in the list,
    // while the result is written at its value index. Expressions of other operations keep the
    // all-ones words.
    for (size_t i = 0; i < list.size(); ++i)
    {
        const VFXExpressionContainer::Expression& expression = list[i];
        const int32_t type = expression.data[3];
        const int32_t v = expression.valueIndex;
        // Checked silently: the expression check reports what does not fit.
        if (expression.op != kVFXValueOp || FindValueTypeSize(type) == 0 || !HasWords(v, FindValueTypeSize(type)))
            continue;
        const uint32_t index = uint32_t(i);
        switch (type)
        {
        case kVFXValueFloat:
            WriteConstantOrPattern(m_Words, v, constants.m_Float.m_Array, index);
            break;
        case kVFXValueFloat2:
            WriteConstantOrPattern(m_Words, v, constants.m_Vector2f.m_Array, index);
            break;
        case kVFXValueFloat3:
            WriteConstantOrPattern(m_Words, v, constants.m_Vector3f.m_Array, index);
            break;
        case kVFXValueFloat4:
            WriteConstantOrPattern(m_Words, v, constants.m_Vector4f.m_Array, index);
            break;
        case kVFXValueMatrix4x4:
            WriteConstantOrPattern(m_Words, v, constants.m_Matrix4x4f.m_Array, index);
            break;
        case kVFXValueInt32:
        {
            const auto* entry = FindConstant(constants.m_Int.m_Array, index);
            // Integers fall back to 0, unlike the float types above, which receive the
            // uninitialised pattern.
            m_Words[v] = entry != nullptr ? uint32_t(entry->m_Value) : 0u;
            break;
        }
        case kVFXValueUint32:
        {
            const auto* entry = FindConstant(constants.m_Uint.m_Array, index);
            m_Words[v] = entry != nullptr ? entry->m_Value : 0u;
            break;
        }
        case kVFXValueCurve:
        {
            const auto* entry = FindConstant(constants.m_AnimationCurve.m_Array, index);
            // A default curve is stored when there is no constant, so the word holds a usable
            // handle either way.
            SetCurve(v, entry != nullptr ? entry->m_Value : AnimationCurve());
            break;
        }
        case kVFXValueColorGradient:
        {
            const auto* entry = FindConstant(constants.m_Gradient.m_Array, index);
            SetGradient(v, entry != nullptr ? entry->m_Value : Gradient());
            break;
        }
        case kVFXValueBoolean:
        {
            const auto* entry = FindConstant(constants.m_Bool.m_Array, index);
            // Only the low byte carries the boolean. Starting from 0xFFFFFFFF, true gives
            // 0xFFFFFF01 and false 0xFFFFFF00, so a test of the whole word would take false for
            // true.
            m_Words[v] = (m_Words[v] & 0xFFFFFF00u) | (entry != nullptr && entry->m_Value ? 1u : 0u);
            break;
        }
        default: // textures and meshes
        {
            const auto* entry = FindConstant(constants.m_NamedObject.m_Array, index);
            SetObject(v, entry != nullptr ? entry->m_Value.GetInstanceID() : 0);
            break;
        }
        }
    }
}

void VFXValueContainer::Clear()
{
    // Words and lists have to go together: handles index the lists, and the references name
    // positions in the words. Pointers obtained from GetCurve or GetGradient end here.
    m_Words.clear_dealloc();
    m_Curves.clear_dealloc();
    m_Gradients.clear_dealloc();
    m_ObjectReferences.clear_dealloc();
}

template <class T> void VFXValueContainer::SetListValue(dynamic_array<T>& list, int32_t valueIndex, const T& value)
{
    if (!HasWords(valueIndex, 1))
    {
        DebugStringToFilePrintf(kValueContainerSource, __LINE__, kLogModeError,
                                "Value index %d lies outside the %d value words", valueIndex, int32_t(m_Words.size()));
        return;
    }
    uint32_t& word = m_Words[valueIndex];
    // On the first set the index is out of range, so the value is appended and its position
    // written into the word. A later set finds that position and overwrites the entry in place, so
    // repeated updates do not grow the list.
    const uint32_t k = word & kVFXHandleIndexMask;
    if (k < list.size())
        list[k] = value;
    else
    {
        // Appending may move the entries, which invalidates pointers handed out earlier by the
        // getters.
        list.push_back(value);
        word = (word & ~kVFXHandleIndexMask) | (uint32_t(list.size() - 1) & kVFXHandleIndexMask);
    }
    // The bit is set on every write, even when the new value equals the old one, and nothing in
    // these setters clears it.
    word |= kVFXHandleChangedBit;
}

void VFXValueContainer::SetCurve(int32_t valueIndex, const AnimationCurve& curve)
{
    SetListValue(m_Curves, valueIndex, curve);
    // A copied curve starts with no cached segment.
    if (HasWords(valueIndex, 1) && (m_Words[valueIndex] & kVFXHandleIndexMask) < m_Curves.size())
        m_Curves[m_Words[valueIndex] & kVFXHandleIndexMask].InvalidateCache();
}

void VFXValueContainer::SetGradient(int32_t valueIndex, const Gradient& gradient)
{
    SetListValue(m_Gradients, valueIndex, gradient);
}

void VFXValueContainer::StoreObject(int32_t valueIndex, int32_t instanceID)
{
    // There is no range check here. SetObject tests the index before it records a reference, and
    // Clear drops the references along with the words, so RefreshObjects can rely on the recorded
    // positions.
    Object* object = nullptr;
    if (instanceID != kInstanceIDNone)
    {
        object = Object::IDToPointer(instanceID);
        // Loading is tried only when the object is not already in memory. If that fails too, null
        // is stored, and the ID remains in the reference list for a later RefreshObjects.
        if (object == nullptr)
            object = LoadObjectByInstanceID(instanceID);
    }
    std::memcpy(m_Words.data() + valueIndex, &object, sizeof(object));
}

void VFXValueContainer::SetObject(int32_t valueIndex, int32_t instanceID)
{
    if (!HasWords(valueIndex, 2))
    {
        DebugStringToFilePrintf(kValueContainerSource, __LINE__, kLogModeError,
                                "Value index %d lies outside the %d value words", valueIndex, int32_t(m_Words.size()));
        return;
    }
    // Each value index has at most one reference, so setting it again replaces the ID. Two entries
    // would make RefreshObjects store both objects in turn.
    ObjectReference* found = nullptr;
    for (ObjectReference& reference : m_ObjectReferences)
        if (reference.valueIndex == valueIndex)
        {
            found = &reference;
            break;
        }
    if (found != nullptr)
        found->instanceID = instanceID;
    else
        m_ObjectReferences.push_back({valueIndex, instanceID});
    StoreObject(valueIndex, instanceID);
}

void VFXValueContainer::RefreshObjects()
{
    // This rewrites the pointer words of each reference, including words that something else has
    // overwritten since.
    for (const ObjectReference& reference : m_ObjectReferences)
        StoreObject(reference.valueIndex, reference.instanceID);
}

const VFXValueContainer::ObjectReference& VFXValueContainer::FindObjectReference(int32_t valueIndex) const
{
    // The shared fallback lets the method return a reference in all cases; callers recognise it by
    // its ID. A reference to a real entry lasts only until the list changes.
    static const ObjectReference kNone = {-1, kInstanceIDNone};
    for (const ObjectReference& reference : m_ObjectReferences)
        if (reference.valueIndex == valueIndex)
            return reference;
    return kNone;
}

float VFXValueContainer::GetFloat(int32_t valueIndex) const
{
    // An index out of range reads as 0, and SetFloat ignores one silently, whereas SetObject and
    // the curve and gradient setters log an error.
    return HasWords(valueIndex, 1) ? BitsAsFloat(m_Words[valueIndex]) : 0.0f;
}

void VFXValueContainer::SetFloat(int32_t valueIndex, float value)
{
    if (HasWords(valueIndex, 1))
        m_Words[valueIndex] = FloatAsBits(value);
}

Object* VFXValueContainer::GetObject(int32_t valueIndex) const
{
    // Expressions may write any bits over any words: they are read as an object only where a reference stored
    // one and still hold it.
    const ObjectReference& reference = FindObjectReference(valueIndex);
    // The ID test is needed besides the index test: asking for index -1 would match the fallback
    // entry's own index.
    if (reference.valueIndex != valueIndex || reference.instanceID == kInstanceIDNone || !HasWords(valueIndex, 2))
        return nullptr;
    Object* object = nullptr;
    std::memcpy(&object, m_Words.data() + valueIndex, sizeof(object));
    // The stored pointer is only compared, not followed, so a stale one does no harm. Once the
    // object is gone or the words have changed, the result is null until the value is set or
    // refreshed again.
    return object != nullptr && object == Object::IDToPointer(reference.instanceID) ? object : nullptr;
}

const AnimationCurve* VFXValueContainer::GetCurve(int32_t valueIndex) const
{
    if (!HasWords(valueIndex, 1))
        return nullptr;
    // The word may have been overwritten, so the masked index is checked against the list before
    // use. The result points into m_Curves and is valid only until that list grows or is cleared.
    const uint32_t k = m_Words[valueIndex] & kVFXHandleIndexMask;
    return k < m_Curves.size() ? &m_Curves[k] : nullptr;
}

const Gradient* VFXValueContainer::GetGradient(int32_t valueIndex) const
{
    if (!HasWords(valueIndex, 1))
        return nullptr;
    const uint32_t k = m_Words[valueIndex] & kVFXHandleIndexMask;
    // The same lifetime holds for gradients: a SetGradient that appends, or Clear, ends the
    // pointer.
    return k < m_Gradients.size() ? &m_Gradients[k] : nullptr;
}
