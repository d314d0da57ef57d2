#pragma once
// Wind in the serialized-file target: seeds with wind zones and tree wind assets whose fields are not numbers
// or whose stored groups are missing, and the way a player takes them: zones listed with the wind manager,
// assets registered with the tree wind manager, ten frames of trees asking for their wind and filling their
// sheets, then everything withdrawn.

#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"
#include "Modules/Terrain/Public/SpeedTreeWindTransfer.h"
#include "Modules/Wind/WindManager.h"
#include "Modules/Wind/WindZone.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace fuzzwind
{
// A tree wind stored with the first branch level and leaf group only and responses that are not numbers.
struct StoredPartialParams
{
    static const char* GetTypeString() { return "SParams"; }
    float strengthResponse = std::numeric_limits<float>::quiet_NaN();
    float directionResponse = std::numeric_limits<float>::quiet_NaN();
    SpeedTreeBranchWindLevel branchLevel1;
    SpeedTreeWindGroup leafGroup1;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(strengthResponse, "m_fStrengthResponse");
        transfer.Transfer(directionResponse, "m_fDirectionResponse");
        transfer.Transfer(branchLevel1, "BranchLevel1");
        transfer.Transfer(leafGroup1, "LeafGroup1");
    }
};
struct StoredPartialWind
{
    static const char* GetTypeString() { return "SpeedTreeWind"; }
    StoredPartialParams params;
    float maxLength = std::numeric_limits<float>::infinity();
    bool directional1 = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(params, "m_sParams");
        transfer.Transfer(maxLength, "m_fMaxBranchLevel1Length");
        transfer.Transfer(directional1, "BRANCH_DIRECTIONAL_1");
    }
};
struct StoredPartialWindAsset
{
    core::string name = core::string("Partial wind");
    StoredPartialWind wind;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(wind, "m_Wind");
    }
};

// Zones of both modes and assets with tables that are not numbers; the caller writes and destroys them.
inline std::vector<std::pair<int64_t, Object*>> MakeWindObjects()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::pair<int64_t, Object*>> objects;
    for (int mode : {0, 1, 1})
    {
        WindZone* zone = CreateObjectFromCode<WindZone>();
        zone->SetMode(mode);
        if (objects.size() == 2)
        {
            zone->SetRadius(nan);
            zone->SetWindMain(nan);
            zone->SetWindPulseFrequency(nan);
        }
        objects.emplace_back(int64_t(objects.size() + 1), zone);
    }
    for (int variant = 0; variant < 2; ++variant)
    {
        SpeedTreeWindAsset* asset = CreateObjectFromCode<SpeedTreeWindAsset>();
        SpeedTreeWind& wind = asset->GetWind();
        for (int j = 0; j < kSpeedTreeWindSamples; ++j)
        {
            wind.m_Params.m_Oscillation[j][j] = variant == 0 ? nan : 1.0f;
            wind.m_Params.m_LeafGroup1.m_afTwitchThrow[j] = float(j);
        }
        if (variant == 0)
        {
            wind.m_Params.m_fGlobalHeight = 0.0f;
            wind.m_Params.m_fAnchorOffset = nan;
            wind.m_Params.m_fStrengthResponse = 0.0f;
        }
        objects.emplace_back(int64_t(objects.size() + 1), asset);
    }
    return objects;
}

// Ten frames of two trees per asset, one of them inside the spherical zones.
inline void RunWindFrames(const std::vector<WindZone*>& zones, const std::vector<SpeedTreeWindAsset*>& assets)
{
    WindManager* winds = GetWindManagerPtr();
    SpeedTreeWindManager* trees = GetSpeedTreeWindManager();
    if (trees == nullptr)
        return;
    for (WindZone* zone : zones)
    {
        // Unpublished: the stored game object is not there to follow.
        zone->SetGameObjectInternal(nullptr);
        if (winds != nullptr)
            winds->AddZone(*zone);
    }
    struct Tree
    {
        SpeedTreeLocalWindState state;
        SpeedTreeLocalWind* local = nullptr;
        AABB box;
    };
    std::vector<Tree> forest;
    for (SpeedTreeWindAsset* asset : assets)
    {
        asset->AwakeFromLoad(kDefaultAwakeFromLoad);
        for (const AABB& box : {AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 1)), AABB(Vector3f(40, 0, 0), Vector3f(0, 0, 0))})
        {
            forest.push_back(Tree());
            forest.back().box = box;
        }
    }
    ShaderPropertySheet mesh(kMemTempAlloc);
    ShaderPropertySheet billboard(kMemTempAlloc);
    for (int frame = 0; frame < 10; ++frame)
    {
        for (size_t i = 0; i < forest.size(); ++i)
        {
            Tree& tree = forest[i];
            SpeedTreeWind* wind = trees->GetWindValues(tree.state, &tree.local, tree.box, assets[i / 2]);
            SpeedTreeWindManager::PrepareWindSheet(mesh, false);
            trees->FillWindSheet(mesh, false, wind, tree.state);
            SpeedTreeWindManager::CopyBillboardWindValues(billboard, mesh);
            SpeedTreeWindManager::SetBillboardWindTime(billboard, tree.state);
        }
        if (winds != nullptr)
            winds->ComputeWindForce(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
        trees->Update(trees->GetTime() + 1.0f / 30.0f);
    }
    for (Tree& tree : forest)
        trees->ReleaseLocalWind(tree.local);
    for (WindZone* zone : zones)
        if (winds != nullptr)
            winds->RemoveZone(*zone);
}
} // namespace fuzzwind
