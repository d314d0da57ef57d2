#pragma once
// The component a wind-animated tree carries on its renderer's game object: its wind asset and, while the
// tree is visible, the wind values of its renderer kept up to date once a frame, by whichever camera culls
// first. Terrain tree prototypes use it only to find their wind asset.

#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

class Material;
class Renderer;
class ShaderPropertySheet;
class SpeedTreeWindAsset;
struct SpeedTreeLocalWind;

class Tree : public Component
{
    ZORVA_DECLARE_OBJECT(Tree, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Tree(MemLabelId label, ObjectCreationMode mode);
    ~Tree() override;

    static void InitializeClass();
    static void CleanupClass();

    // Deactivation and destruction (which deactivates first) take the tree out of the scene.
    void Deactivate(int operation) override;

    // Off when the renderer's first material has no "_WindQuality" or has it at 0.
    static bool WantsWind(const Renderer& renderer);
    static bool WantsWind(Material* material);

    SpeedTreeWindAsset* GetWindAsset() const;
    InstanceID GetWindAssetInstanceID() const { return m_SpeedTreeWindAsset.GetInstanceID(); }
    void SetWindAsset(SpeedTreeWindAsset* asset);

    void OnBecameVisible();
    void OnBecameInvisible();
    bool IsVisible() const { return m_Visible; }
    // The wind of this frame into the renderer's properties; nothing without a renderer.
    void UpdateWind();

    float GetLastWindUpdateTime() const { return m_LastWindUpdateTime; }
    int GetLastUpdateFrame() const { return m_LastUpdateFrame; }
    const SpeedTreeLocalWindState& GetLocalWindState() const { return m_LocalWindState; }

    // The visible trees whose wind this frame has not reached yet.
    static void UpdateVisibleTrees();

private:
    void Link();
    void Unlink();
    void ReleaseWind();
    // The first renderer of the group whose tree uses the same wind asset; this tree without a group.
    Tree* FindWindOwner(Renderer& renderer) const;

    Tree* m_Prev = nullptr;
    Tree* m_Next = nullptr;
    bool m_Visible = false;
    PPtr<SpeedTreeWindAsset> m_SpeedTreeWindAsset;
    float m_LastWindUpdateTime = -1.0f;
    SpeedTreeLocalWind* m_WindEntry = nullptr;
    SpeedTreeLocalWindState m_LocalWindState;
    int m_LastUpdateFrame = -1;
};
