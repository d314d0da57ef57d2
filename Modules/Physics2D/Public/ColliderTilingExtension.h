#pragma once
// The second base of the colliders that can follow their sprite renderer's tiling (box and polygon): a copy
// of the renderer's tiling property and the collider's auto-tiling switch. A changed property rebuilds the
// collider only while auto-tiling is on; the stored one is used when it is switched on later.

#include "Runtime/2D/SpriteTiling/SpriteTiling.h"

class Collider2D;
class Component;
struct AABB;

class ColliderTilingExtension
{
public:
    virtual ~ColliderTilingExtension() = default;

    // Clears the auto-tiling switch.
    virtual void ResetTiling() { m_AutoTiling = false; }
    virtual void RebuildForTiling() = 0;

    // Stores a property that differs from the stored one; with auto-tiling on, the collider rebuilds.
    void SetTilingProperty(const SpriteTilingProperty& property);
    const SpriteTilingProperty& GetTilingProperty() const { return m_SpriteTilingProperty; }
    // The property of the game object's sprite renderer, stored when it differs; false without a renderer.
    bool UpdateTilingFromRenderer(const Component& collider);
    // The bounds of the sprite of the game object's sprite renderer, else the local bounds of its renderer;
    // false when there are none.
    static bool GetRendererBounds(const Collider2D& collider, AABB& bounds);
    bool GetAutoTiling() const { return m_AutoTiling; }
    void SetAutoTiling(bool autoTiling);
    bool IsAutoTilingActive() const { return m_AutoTiling && m_SpriteTilingProperty.drawMode != 0; }

    // The serialized form of the property, as the owning collider writes it.
    template <class TransferFunction> void TransferTiling(TransferFunction& transfer);

protected:
    bool m_AutoTiling = false;
    SpriteTilingProperty m_SpriteTilingProperty;
};

// "SpriteTilingProperty" as the colliders serialize it: the runtime record's fields in the stored order.
struct SerializedSpriteTilingProperty
{
    SpriteTilingProperty& property;

    static const char* GetTypeString() { return "SpriteTilingProperty"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(property.border, "border");
        transfer.Transfer(property.pivot, "pivot");
        transfer.Transfer(property.oldSize, "oldSize");
        transfer.Transfer(property.newSize, "newSize");
        transfer.Transfer(property.adaptiveTilingThreshold, "adaptiveTilingThreshold");
        transfer.Transfer(property.drawMode, "drawMode");
        transfer.Transfer(property.adaptiveTiling, "adaptiveTiling");
        transfer.Align();
    }
};

template <class TransferFunction> void ColliderTilingExtension::TransferTiling(TransferFunction& transfer)
{
    SerializedSpriteTilingProperty serialized{m_SpriteTilingProperty};
    transfer.Transfer(serialized, "m_SpriteTilingProperty", 0x800011);
    transfer.Transfer(m_AutoTiling, "m_AutoTiling", 0x800000);
    transfer.Align();
}
