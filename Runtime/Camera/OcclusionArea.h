#pragma once
// A box, in its game object's space, that the occlusion bake treats as a place cameras may stand in (a view
// volume). The player only loads and saves it: culling reads the baked data, never the areas.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3.h"

class OcclusionArea : public Component
{
    ZORVA_DECLARE_OBJECT(OcclusionArea, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    OcclusionArea(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    bool IsViewVolume() const { return m_IsViewVolume; }
    void SetViewVolume(bool viewVolume) { m_IsViewVolume = viewVolume; }

private:
    Vector3f m_Size = Vector3f(1, 1, 1);
    Vector3f m_Center = Vector3f(0, 0, 0);
    bool m_IsViewVolume = true;
};
