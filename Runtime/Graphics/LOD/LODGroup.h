#pragma once
// The component that lists levels of detail for the renderers under one game object: per level a
// screen-relative height and the renderers drawn at that level. While registered with the LOD group manager
// it tags each renderer's scene entry with its group index and the mask of levels that list it, so that
// culling tests a renderer against its group's selected levels with one AND.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Renderer;

// The levels' transfers are defined here: any transfer function may store them (a unit that instantiates one
// for a transfer the group's own file never uses could not link otherwise).
struct LODRenderer
{
    PPtr<Renderer> renderer;
    static const char* GetTypeString() { return "LODRenderer"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
};

struct LOD
{
    float screenRelativeHeight = 0.0f;
    // A fraction of the band between this level's threshold and the previous one.
    float fadeTransitionWidth = 0.0f;
    std::vector<LODRenderer> renderers;
    static const char* GetTypeString() { return "LOD"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
        transfer.Transfer(renderers, "renderers");
    }
};

enum LODFadeMode : int32_t
{
    kLODFadeNone = 0,
    kLODFadeCrossFade = 1,
    // In-level geometry transition, cross-fade only at the end.
    kLODFadeSpeedTree = 2,
};

class LODGroup : public Component
{
    ZORVA_DECLARE_OBJECT(LODGroup, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr int kMaxLevels = 8;

    LODGroup(MemLabelId label, ObjectCreationMode mode);
    ~LODGroup() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    // Three levels at heights 0.6, 0.3 and 0.1, no renderers.
    void ResetToDefaultLODs();

    void AddToManager();
    void RemoveFromManager();
    void RefreshInManager();

    // Renderers of every level; levels beyond kMaxLevels are ignored (CheckConsistency drops them).
    // Re-registers when registered.
    void SetLODs(const std::vector<LOD>& lods);
    int GetLODCount() const { return int(m_LODs.size()); }
    const LOD& GetLOD(int index) const { return m_LODs[size_t(index)]; }

    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    int32_t GetFadeMode() const { return m_FadeMode; }
    void SetFadeMode(int32_t mode) { m_FadeMode = mode; }
    bool GetAnimateCrossFading() const { return m_AnimateCrossFading; }
    void SetAnimateCrossFading(bool animate) { m_AnimateCrossFading = animate; }
    bool GetLastLODIsBillboard() const { return m_LastLODIsBillboard; }

    // Bit i set for every level i that lists the renderer.
    uint8_t GetRendererLODMask(InstanceID renderer) const;
    // Called when a renderer is cleaned up: it leaves the registered list.
    void RemoveRenderer(Renderer* renderer);
    // Called when a renderer is given this group by hand: it joins the registered list, so that the group lets go
    // of it when the group goes.
    void AddRenderer(Renderer* renderer);
    // 0: the group is not known to the LOD group manager.
    uint32_t GetLODGroupIndex() const { return m_Index; }
    // Also rewrites the group index of every registered renderer's scene entry (the manager moved the record).
    void SetLODGroupIndex(uint32_t index);
    size_t GetRegisteredRendererCount() const { return m_Registered.size(); }

    Vector3f GetWorldReferencePoint();
    // The largest absolute component of the transform's lossy scale.
    float GetWorldScaleFactor();

private:
    void RegisterRenderers();
    void ClearRenderers();
    void ReAddWhenActive();
    // After the levels were replaced by others.
    void RefreshRendererMasks(const std::vector<LOD>& previous);

    Vector3f m_LocalReferencePoint{0.0f, 0.0f, 0.0f};
    float m_Size = 1.0f;
    int32_t m_FadeMode = kLODFadeNone;
    bool m_AnimateCrossFading = false;
    bool m_LastLODIsBillboard = false;
    std::vector<LOD> m_LODs;
    bool m_Enabled = true;
    uint32_t m_Index = 0;
    dynamic_array<Renderer*> m_Registered;
};
