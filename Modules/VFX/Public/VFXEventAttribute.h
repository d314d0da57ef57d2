#pragma once
// The payload of one event sent to a visual effect: named, typed attribute values laid out in an attribute
// buffer. An attribute made for an event owns its buffer; one a spawner lays over a component's buffer borrows
// it and is detached from it before it goes.

#include "Modules/VFX/Public/VFXAttributeBuffer.h"

class VisualEffectAsset;

class VFXEventAttribute
{
public:
    virtual ~VFXEventAttribute() = default;

    // A new attribute owning a new, empty buffer, both under the label.
    static VFXEventAttribute* Create(MemLabelId label);
    // The buffer emptied, its storage released and freed under the label, then the attribute; null does nothing.
    static void Destroy(VFXEventAttribute* attribute, MemLabelId label);

    // The buffer laid out as the asset's event attributes: its first CPU buffer description, or none.
    void InitFromAsset(const VisualEffectAsset& asset);

    VFXAttributeBuffer* GetBuffer() const { return m_Buffer; }
    // Frees nothing.
    void SetBuffer(VFXAttributeBuffer* buffer) { m_Buffer = buffer; }
    void DetachBuffer() { m_Buffer = nullptr; }

private:
    VFXEventAttribute() = default;

    VFXAttributeBuffer* m_Buffer = nullptr;
};
