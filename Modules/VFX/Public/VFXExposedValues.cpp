/*
 * Holds an effect's exposed property values and moves overrides between them and a serialized
 * property sheet. Build fills parallel arrays, where one position i gives a property's name, type,
 * value index and override flag, and loads the asset's values into m_Values. ApplyPropertySheet
 * then takes overrides in, and WriteToPropertySheet puts the flagged ones back. Build has to come
 * before applying, because sheet entries whose name is not found are skipped. It appends to the
 * arrays, so Clear belongs before a rebuild.
 */
#include "Modules/VFX/Public/VFXExposedValues.h"

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
namespace vfxexposed
{
const char* const kExposedSource = "./Modules/VFX/Public/VFXExposedValues.cpp";

// The sheet's lists, by the value types they serve.
enum SheetList : int32_t
{
    kNoList,
    kFloatList,
    kVector2List,
    kVector3List,
    kVector4List,
    kMatrixList,
    kUintList,
    kIntList,
    kCurveList,
    kGradientList,
    kObjectList,
    kBoolList,
};

// Decides which list a property is read from and written back to, so both directions agree.
// Several types can share a list, as textures and meshes do; a type without one takes no part in
// either direction.
SheetList ListOfType(int32_t type)
{
    switch (type)
    {
    case kVFXValueFloat:
        return kFloatList;
    case kVFXValueFloat2:
        return kVector2List;
    case kVFXValueFloat3:
        return kVector3List;
    case kVFXValueFloat4:
        return kVector4List;
    case kVFXValueInt32:
        return kIntList;
    case kVFXValueUint32:
        return kUintList;
    case kVFXValueMatrix4x4:
        return kMatrixList;
    case kVFXValueCurve:
        return kCurveList;
    case kVFXValueColorGradient:
        return kGradientList;
    case kVFXValueBoolean:
        return kBoolList;
    case kVFXValueTexture2D:
    case kVFXValueTexture2DArray:
    case kVFXValueTexture3D:
    case kVFXValueTextureCube:
    case kVFXValueTextureCubeArray:
    case kVFXValueMesh:
        return kObjectList;
    default:
        return kNoList;
    }
}

// Word values: their bytes at the value index.
template <class T> void StoreValue(VFXValueContainer& values, int32_t v, const T& value)
{
    static_assert(sizeof(T) % 4 == 0, "word values fill whole words");
    // The whole value must fit: a matrix needs 16 words from v on, and when they are not all there
    // nothing is written, rather than a part.
    if (values.HasWords(v, sizeof(T) / 4))
        std::memcpy(values.GetWords().data() + v, &value, sizeof(T));
}
template <class T> void LoadValue(const VFXValueContainer& values, int32_t v, T& value)
{
    // When the words are missing, value keeps what the caller had in it.
    if (values.HasWords(v, sizeof(T) / 4))
        std::memcpy(&value, values.GetWords().data() + v, sizeof(T));
}

// Plain overloads win over the templates for an exact type match. Curves, gradients and object
// references need them because they are held outside the words and cannot be copied as raw bytes.
void StoreValue(VFXValueContainer& values, int32_t v, const AnimationCurve& curve)
{
    values.SetCurve(v, curve);
}
void LoadValue(const VFXValueContainer& values, int32_t v, AnimationCurve& curve)
{
    if (const AnimationCurve* stored = values.GetCurve(v))
        curve = *stored;
}
void StoreValue(VFXValueContainer& values, int32_t v, const Gradient& gradient)
{
    values.SetGradient(v, gradient);
}
void LoadValue(const VFXValueContainer& values, int32_t v, Gradient& gradient)
{
    if (const Gradient* stored = values.GetGradient(v))
        gradient = *stored;
}
void StoreValue(VFXValueContainer& values, int32_t v, const PPtr<NamedObject>& object)
{
    // Only the instance ID is stored, so the object is not loaded or resolved here by this code.
    values.SetObject(v, object.GetInstanceID());
}
void LoadValue(const VFXValueContainer& values, int32_t v, PPtr<NamedObject>& object)
{
    // Unlike the curve and gradient forms, this replaces the caller's object in every case.
    object = PPtr<NamedObject>::FromInstanceID(values.FindObjectReference(v).instanceID);
}
void StoreValue(VFXValueContainer& values, int32_t v, const bool& value)
{
    // A boolean takes the low byte of its word and the other three are preserved: storing true in
    // 0xAABBCC00 gives 0xAABBCC01.
    if (values.HasWords(v, 1))
        values.GetWords()[v] = (values.GetWords()[v] & 0xFFFFFF00u) | (value ? 1u : 0u);
}
void LoadValue(const VFXValueContainer& values, int32_t v, bool& value)
{
    // Only the low byte counts, so a word of 0x100 reads as false.
    if (values.HasWords(v, 1))
        value = (values.GetWords()[v] & 0xFFu) != 0;
}
} // namespace vfxexposed
} // namespace

using namespace vfxexposed;

VFXExposedValues::VFXExposedValues(MemLabelId label)
    : m_Names(label), m_Types(label), m_ValueIndexes(label), m_Overridden(label), m_Values(label)
{
}

void VFXExposedValues::Build(const VisualEffectAsset* asset)
{
    if (asset == nullptr)
        return;
    const VisualEffectInfo& infos = asset->GetInfos();
    m_Values.Init(infos.m_PropertySheet, infos.m_Expressions);
    const dynamic_array<VFXExpressionContainer::Expression>& expressions = infos.m_Expressions.m_Expressions;
    const size_t count = infos.m_ExposedExpressions.size();
    m_Names.reserve(m_Names.size() + count);
    m_Types.reserve(m_Types.size() + count);
    m_ValueIndexes.reserve(m_ValueIndexes.size() + count);
    m_Overridden.reserve(m_Overridden.size() + count);
    for (const VFXMapping& mapping : infos.m_ExposedExpressions)
    {
        // Checked before anything is appended, so a bad mapping leaves no half-filled position and
        // the arrays stay the same length. Positions therefore need not match those in
        // m_ExposedExpressions.
        if (mapping.index < 0 || size_t(mapping.index) >= expressions.size())
        {
            DebugStringToFilePrintf(kExposedSource, __LINE__, kLogModeError,
                                    "Exposed property %s names expression %d of %d", mapping.nameId.GetName(),
                                    mapping.index, int32_t(expressions.size()));
            continue;
        }
        const VFXExpressionContainer::Expression& expression = expressions[mapping.index];
        m_Names.push_back(mapping.nameId.index);
        m_Types.push_back(VFXExpressionContainer::GetExpressionResultType(expression));
        // The value is reached through the expression's value index, not through the property's
        // position here.
        m_ValueIndexes.push_back(expression.valueIndex);
        // The asset's own value is in force until a sheet entry overrides it.
        m_Overridden.push_back(0);
    }
}

// A linear search that returns the first match, so with a repeated name only the first position is
// reached, or -1 when the name is unknown.
int32_t VFXExposedValues::Find(int32_t nameId) const
{
    for (size_t i = 0; i < m_Names.size(); ++i)
        if (m_Names[i] == nameId)
            return int32_t(i);
    return -1;
}

template <class T> void VFXExposedValues::ApplyList(const dynamic_array<VFXEntryExposed<T>>& list, int32_t listKind)
{
    for (const VFXEntryExposed<T>& entry : list)
    {
        const int32_t i = Find(entry.m_Name.index);
        // An entry counts only if it comes from the list of the property's present type. A float
        // entry for a property that is now an integer is skipped, so its bytes are never read as
        // the wrong type.
        if (i < 0 || ListOfType(m_Types[i]) != listKind)
            continue;
        // An entry that is not overridden clears the flag but leaves the stored value alone. If a
        // list names a property twice, the later entry decides the flag.
        m_Overridden[i] = entry.m_Overridden ? 1 : 0;
        if (entry.m_Overridden)
            StoreValue(m_Values, m_ValueIndexes[i], entry.m_Value);
    }
}

// The order of the lists does not matter, since each property accepts entries from just one of
// them.
void VFXExposedValues::ApplyPropertySheet(const VFXPropertySheetExposed& sheet)
{
    ApplyList(sheet.m_Int.m_Array, kIntList);
    ApplyList(sheet.m_Uint.m_Array, kUintList);
    ApplyList(sheet.m_Float.m_Array, kFloatList);
    ApplyList(sheet.m_Vector2f.m_Array, kVector2List);
    ApplyList(sheet.m_Vector3f.m_Array, kVector3List);
    ApplyList(sheet.m_Vector4f.m_Array, kVector4List);
    ApplyList(sheet.m_Matrix4x4f.m_Array, kMatrixList);
    ApplyList(sheet.m_AnimationCurve.m_Array, kCurveList);
    ApplyList(sheet.m_Gradient.m_Array, kGradientList);
    ApplyList(sheet.m_NamedObject.m_Array, kObjectList);
    ApplyList(sheet.m_Bool.m_Array, kBoolList);
}

template <class T> void VFXExposedValues::WriteBack(dynamic_array<VFXEntryExposed<T>>& list, size_t i) const
{
    VFXEntryExposed<T>* target = nullptr;
    for (VFXEntryExposed<T>& entry : list)
        if (entry.m_Name.index == m_Names[i])
        {
            target = &entry;
            break;
        }
    // An existing entry is updated in place; one is added only when the name is absent, so saving
    // repeatedly does not pile up duplicates.
    if (target == nullptr)
    {
        target = &list.emplace_back();
        target->m_Name.index = m_Names[i];
    }
    // If nothing is stored at the index, a word value, curve or gradient in the entry stays as it
    // was, yet the entry is still marked overridden.
    LoadValue(m_Values, m_ValueIndexes[i], target->m_Value);
    target->m_Overridden = true;
}

void VFXExposedValues::WriteToPropertySheet(VFXPropertySheetExposed& sheet) const
{
    for (size_t i = 0; i < m_Names.size(); ++i)
    {
        // Sheet entries of properties without an override are left untouched, neither removed nor
        // unflagged.
        if (m_Overridden[i] == 0)
            continue;
        switch (ListOfType(m_Types[i]))
        {
        case kFloatList:
            WriteBack(sheet.m_Float.m_Array, i);
            break;
        case kVector2List:
            WriteBack(sheet.m_Vector2f.m_Array, i);
            break;
        case kVector3List:
            WriteBack(sheet.m_Vector3f.m_Array, i);
            break;
        case kVector4List:
            WriteBack(sheet.m_Vector4f.m_Array, i);
            break;
        case kMatrixList:
            WriteBack(sheet.m_Matrix4x4f.m_Array, i);
            break;
        case kUintList:
            WriteBack(sheet.m_Uint.m_Array, i);
            break;
        case kIntList:
            WriteBack(sheet.m_Int.m_Array, i);
            break;
        case kCurveList:
            WriteBack(sheet.m_AnimationCurve.m_Array, i);
            break;
        case kGradientList:
            WriteBack(sheet.m_Gradient.m_Array, i);
            break;
        case kObjectList:
            WriteBack(sheet.m_NamedObject.m_Array, i);
            break;
        case kBoolList:
            WriteBack(sheet.m_Bool.m_Array, i);
            break;
        case kNoList:
            break;
        }
    }
}

// Empties all four arrays together with the values, as a position is meaningful only while they
// match.
void VFXExposedValues::Clear()
{
    m_Names.clear();
    m_Types.clear();
    m_ValueIndexes.clear();
    m_Overridden.clear();
    m_Values.Clear();
}
