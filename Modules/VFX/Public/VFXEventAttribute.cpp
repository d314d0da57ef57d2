/*
 * Creates an event attribute with its buffer, frees the two together, and lays the buffer out from
 * an asset. Destroy has to get the label given to Create, since both allocations are released
 * under it.
 */
#include "Modules/VFX/Public/VFXEventAttribute.h"

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Allocator/MemoryMacros.h"

VFXEventAttribute* VFXEventAttribute::Create(MemLabelId label)
{
    VFXEventAttribute* attribute = ZORVA_NEW(VFXEventAttribute, label)();
    attribute->m_Buffer = ZORVA_NEW(VFXAttributeBuffer, label)();
    return attribute;
}

void VFXEventAttribute::Destroy(VFXEventAttribute* attribute, MemLabelId label)
{
    if (attribute == nullptr)
        return;
    if (attribute->m_Buffer != nullptr)
    {
        attribute->m_Buffer->Reset();
        ZORVA_DELETE(attribute->m_Buffer, label);
        attribute->m_Buffer = nullptr;
    }
    ZORVA_DELETE(attribute, label);
}

void VFXEventAttribute::InitFromAsset(const VisualEffectAsset& asset)
{
    // A detached attribute has no buffer to lay out and stays as it is.
    if (m_Buffer != nullptr)
        m_Buffer->InitFromDesc(asset.GetEventAttributeDesc());
}
