#pragma once
// What an asset tells the per-frame renderers that draw it (renderers without a component, which hold the
// asset by pointer): that it is being destroyed, and that its bounds changed. A user links its node into the
// asset's user list and unlinks it when it goes.

class AssetUser
{
public:
    virtual void OnAssetDeleted() = 0;
    virtual void OnAssetBoundsChanged() = 0;

protected:
    ~AssetUser() = default;
};
