#pragma once
// The wind description of one tree model. Loading registers its wind with the tree wind manager, which keeps
// it moving; destruction unregisters it. Only the live part of the wind changes at run time.

#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Runtime/BaseClasses/NamedObject.h"

class SpeedTreeWindAsset : public NamedObject
{
    ZORVA_DECLARE_OBJECT(SpeedTreeWindAsset, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    SpeedTreeWindAsset(MemLabelId label, ObjectCreationMode mode);
    ~SpeedTreeWindAsset() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;

    SpeedTreeWind& GetWind() { return m_Wind; }
    const SpeedTreeWind& GetWind() const { return m_Wind; }

private:
    SpeedTreeWind m_Wind;
};
