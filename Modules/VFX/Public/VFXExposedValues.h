#pragma once
// A playing effect's values with the properties its asset exposes by name: per exposed property its name
// identifier, value type, first value word and whether the component overrides it. The overrides come from the
// component's property sheet and are written back into it; sheet entries are never removed, so an entry whose
// name or type the asset no longer exposes stays as it is.

#include "Modules/VFX/Public/VFXPropertySheetSerializedBase.h"
#include "Modules/VFX/Public/VFXValueContainer.h"

#include <cstdint>

class VisualEffectAsset;

class VFXExposedValues
{
public:
    explicit VFXExposedValues(MemLabelId label = kMemDynamicArray);

    // The values from the asset's initial values and one entry per exposed expression, none overridden; the
    // entries must be empty. Nothing happens for a null asset.
    void Build(const VisualEffectAsset* asset);
    // The sheet's overrides written over the asset's values, lists in the order int, uint, float, the vectors,
    // matrix, curve, gradient, object, bool.
    void ApplyPropertySheet(const VFXPropertySheetExposed& sheet);
    // The overridden values copied into the sheet's entries of their names, appended where there is none.
    void WriteToPropertySheet(VFXPropertySheetExposed& sheet) const;
    void Clear();

    size_t GetCount() const { return m_Names.size(); }
    // The first entry of the name, or -1.
    int32_t Find(int32_t nameId) const;
    int32_t GetName(size_t i) const { return m_Names[i]; }
    int32_t GetType(size_t i) const { return m_Types[i]; }
    int32_t GetValueIndex(size_t i) const { return m_ValueIndexes[i]; }
    bool IsOverridden(size_t i) const { return m_Overridden[i] != 0; }
    // The component's value of the property replaces the asset's from now on.
    void SetOverridden(size_t i) { m_Overridden[i] = 1; }
    VFXValueContainer& GetValues() { return m_Values; }
    const VFXValueContainer& GetValues() const { return m_Values; }

private:
    template <class T> void ApplyList(const dynamic_array<VFXEntryExposed<T>>& list, int32_t listKind);
    template <class T> void WriteBack(dynamic_array<VFXEntryExposed<T>>& list, size_t i) const;

    dynamic_array<int32_t> m_Names;
    dynamic_array<int32_t> m_Types;
    dynamic_array<int32_t> m_ValueIndexes;
    dynamic_array<uint8_t> m_Overridden;
    VFXValueContainer m_Values;
};
