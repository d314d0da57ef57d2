#pragma once
// The registry of skinned renderers in the renderer scene: a small handle each, with per-handle bits
// (dirty, visible, off screen, interested, pending) walked linearly by the once-per-frame skinning pass and
// by the bounds refresh of renderer type 2 in every pre-render update pass. Bone matrices come from the
// bones' transforms.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/HandleManager.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class SkinnedMeshRenderer;

class SkinnedMeshRendererManager
{
public:
    enum SkinKind
    {
        kSkinWithCloth = 0,
        kSkinWithoutCloth = 1,
    };

    static void Create();
    static void Destroy();
    // Null outside the class's registration.
    static SkinnedMeshRendererManager* Get();

    SkinnedMeshRendererManager();
    ~SkinnedMeshRendererManager();
    SkinnedMeshRendererManager(const SkinnedMeshRendererManager&) = delete;
    SkinnedMeshRendererManager& operator=(const SkinnedMeshRendererManager&) = delete;

    void AddRenderer(SkinnedMeshRenderer& renderer);
    void RemoveRenderer(SkinnedMeshRenderer& renderer);
    void SetVisible(SkinnedMeshRenderer& renderer, bool visible);
    void InvalidateCache(SkinnedMeshRenderer& renderer);
    // After load or a change of the off-screen flag or root bone: invalidated, off-screen and interest refreshed.
    void RefreshRegistration(SkinnedMeshRenderer& renderer);

    // Each bone's local-to-world matrix (identity for a missing bone); false without count bones, or when
    // none resolved.
    bool CalculateBoneWorldMatrices(const SkinnedMeshRenderer& renderer, Matrix4x4f* out, int count) const;
    // out[i] = rootWorldToLocal x bone world matrix i x bindPoses[i].
    bool CalculateSkinMatricesFromHierarchy(const SkinnedMeshRenderer& renderer, const Matrix4x4f& rootWorldToLocal,
                                            const Matrix4x4f* bindPoses, Matrix4x4f* out, int count) const;

    // The per-frame pass: every visible or off-screen renderer of the kind, skinned; the list is filled when given.
    void UpdateAllSkinnedMeshes(int kind, dynamic_array<SkinnedMeshRenderer*>* out);
    void SkinRenderers(int kind, const dynamic_array<SkinnedMeshRenderer*>& renderers);

    float GetWeightRangeMin() const { return m_WeightRangeMin; }
    float GetWeightRangeMax() const { return m_WeightRangeMax; }
    // From the player setting "legacyClampBlendShapeWeights": [0, 1] when on, unbounded otherwise.
    void UpdateWeightRange();

    bool IsDirty(int32_t handle) const { return TestBit(m_Dirty, handle); }
    bool IsVisible(int32_t handle) const { return TestBit(m_Visible, handle); }
    bool IsOffscreen(int32_t handle) const { return TestBit(m_Offscreen, handle); }
    bool IsInterested(int32_t handle) const { return TestBit(m_Interested, handle); }
    bool IsPending(int32_t handle) const { return TestBit(m_Pending, handle); }
    uint32_t GetHandleCount() const { return m_Handles.GetHandleCount(); }
    SkinnedMeshRenderer* GetRenderer(int32_t handle) const;

    // The renderer-update callbacks of type 2.
    static void BeforeUpdate();
    void RefreshPendingBounds(dynamic_array<SkinnedMeshRenderer*>& refreshed);

private:
    static bool TestBit(const uint32_t* bits, int32_t handle)
    {
        return handle >= 0 && bits != nullptr && (bits[uint32_t(handle) >> 5] & (1u << (uint32_t(handle) & 31))) != 0;
    }
    static void SetBit(uint32_t* bits, int32_t handle, bool value)
    {
        uint32_t& word = bits[uint32_t(handle) >> 5];
        const uint32_t mask = 1u << (uint32_t(handle) & 31);
        word = value ? (word | mask) : (word & ~mask);
    }
    void UpdateInterest(const SkinnedMeshRenderer& renderer);

    HandleManager m_Handles;
    uint32_t* m_Dirty = nullptr;
    uint32_t* m_Visible = nullptr;
    uint32_t* m_Offscreen = nullptr;
    uint32_t* m_Interested = nullptr;
    uint32_t* m_Pending = nullptr;
    uint32_t m_DirtyCount = 0;
    uint32_t m_VisibleCount = 0;
    uint32_t m_OffscreenCount = 0;
    uint32_t m_InterestedCount = 0;
    uint32_t m_PendingCount = 0;
    SkinnedMeshRenderer** m_Renderers = nullptr;
    float m_WeightRangeMin = 0.0f;
    float m_WeightRangeMax = 1.0f;
};
