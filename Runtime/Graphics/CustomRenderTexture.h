#pragma once
// A render texture whose content a material computes: initialised from a colour and texture or by a
// material, then updated by one pass of its update material once after loading, every frame (at most once
// per update period) or on request, over the whole texture or over update zones (rotated boxes, each with its
// own pass, repeated across the edges when wrapping). Double buffering draws into a second buffer so that the
// update reads the previous content. The texture does not draw itself: CustomRenderTextureManager ticks every
// registered texture once a frame, orders them by the custom render textures their materials read, and draws.
// Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>

// One update zone as stored.
struct UpdateZoneInfo
{
    Vector3f updateZoneCenter = Vector3f(0.5f, 0.5f, 0.5f);
    Vector3f updateZoneSize = Vector3f(1.0f, 1.0f, 1.0f);
    float rotation = 0.0f;
    // -1: the texture's shader pass.
    int32_t passIndex = -1;
    // The second buffer is copied into the texture before this zone's group is drawn.
    bool needSwap = false;

    static const char* GetTypeString() { return "UpdateZoneInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A run of consecutive zone entries drawn with one pass.
struct CustomRenderTextureZoneGroup
{
    int32_t passIndex;
    int32_t count;
    bool swap;
};

typedef std::set<InstanceID, std::less<InstanceID>, stl_allocator<InstanceID, kMemTextureId>> CustomTextureIDSet;

class CustomRenderTexture : public RenderTexture
{
    ZORVA_DECLARE_OBJECT(CustomRenderTexture, RenderTexture)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum Mode : int32_t
    {
        kModeOnLoad = 0,
        kModeRealtime = 1,
        kModeOnDemand = 2,
    };
    enum InitSource : int32_t
    {
        kInitSourceTextureAndColor = 0,
        kInitSourceMaterial = 1,
    };
    enum ZoneSpace : int32_t
    {
        kZoneSpaceNormalized = 0,
        kZoneSpacePixel = 1,
    };
    // The update shader's zone arrays hold this many entries.
    static constexpr int32_t kMaxZonesPerGroup = 16;

    CustomRenderTexture(MemLabelId label, ObjectCreationMode mode);
    ~CustomRenderTexture() override;

    // No depth buffer, the render texture's awakening, the texture-ID map, then the manager.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Leaves the manager (and so every dependency link), then releases the second buffer.
    void PrepareDestroy() override;
    // Re-files the texture in the manager's lists, corrects the period and converts the zones to the wanted
    // space.
    void CheckConsistency() override;

    // The manager's per-frame step before anything is drawn.
    void Tick(float deltaTime);
    // The second buffer when double buffered (null until the tick made it), else the texture itself.
    RenderTexture* GetRenderTarget();
    RenderTexture* GetSecondBuffer() const { return m_SecondBuffer; }
    void CopySecondBufferToMain();
    void RequestInitialize();
    void RequestUpdate(int32_t count);
    // The manager's note of a finished update.
    void CountUpdate() { ++m_UpdateCount; }

    bool MaterialsChanged() const;
    void RefreshDependencies();
    void ClearDependencies();
    void ClearDependents();
    // Every custom render texture this one reads, directly or not; never its own ID.
    CustomTextureIDSet GetAllDependencies() const;
    const CustomTextureIDSet& GetDependencies() const { return m_Dependencies; }
    const CustomTextureIDSet& GetDependents() const { return m_Dependents; }

    // Zones.
    void ConvertZonesToSpace();
    void RebuildZones();
    void AppendZone(const Vector4f& center, const Vector4f& sizeAndRotation, uint32_t primitiveID, int32_t passIndex,
                    bool swap);
    bool AreZonesDirty() const { return m_ZonesDirty; }
    const dynamic_array<UpdateZoneInfo>& GetUpdateZones() const { return m_UpdateZones; }
    void SetUpdateZones(const UpdateZoneInfo* zones, size_t count);
    const dynamic_array<Vector4f>& GetZoneCenters() const { return m_ZoneCenters; }
    const dynamic_array<Vector4f>& GetZoneSizesAndRotations() const { return m_ZoneSizesAndRotations; }
    const dynamic_array<uint32_t>& GetZonePrimitiveIDs() const { return m_ZonePrimitiveIDs; }
    const dynamic_array<CustomRenderTextureZoneGroup>& GetZoneGroups() const { return m_ZoneGroups; }

    // The fields; setters of modes and zones take effect through CheckConsistency.
    Material* GetMaterial() const;
    void SetMaterial(Material* material) { m_Material = material; }
    Material* GetInitializationMaterial() const;
    void SetInitializationMaterial(Material* material) { m_InitMaterial = material; }
    Texture* GetInitializationTexture() const;
    void SetInitializationTexture(Texture* texture) { m_InitTexture = texture; }
    uint32_t GetShaderPass() const { return m_ShaderPass; }
    void SetShaderPass(uint32_t pass) { m_ShaderPass = pass; }
    int32_t GetInitializationSource() const { return m_InitSource; }
    void SetInitializationSource(int32_t source) { m_InitSource = source; }
    int32_t GetInitializationMode() const { return m_InitializationMode; }
    void SetInitializationMode(int32_t mode) { m_InitializationMode = mode; }
    const ColorRGBAf& GetInitializationColor() const { return m_InitColor; }
    void SetInitializationColor(const ColorRGBAf& color) { m_InitColor = color; }
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    float GetUpdatePeriod() const { return m_UpdatePeriod; }
    void SetUpdatePeriod(float period) { m_UpdatePeriod = period; }
    float GetUpdateTimer() const { return m_UpdateTimer; }
    void ResetUpdateTimer() { m_UpdateTimer = 0.0f; }
    int32_t GetUpdateZoneSpace() const { return m_UpdateZoneSpace; }
    void SetUpdateZoneSpace(int32_t space) { m_UpdateZoneSpace = space; }
    int32_t GetCurrentUpdateZoneSpace() const { return m_CurrentUpdateZoneSpace; }
    uint32_t GetCubemapFaceMask() const { return m_CubemapFaceMask; }
    void SetCubemapFaceMask(uint32_t mask) { m_CubemapFaceMask = mask; }
    bool GetDoubleBuffered() const { return m_DoubleBuffered; }
    void SetDoubleBuffered(bool doubleBuffered) { m_DoubleBuffered = doubleBuffered; }
    bool GetWrapUpdateZones() const { return m_WrapUpdateZones; }
    void SetWrapUpdateZones(bool wrap)
    {
        m_WrapUpdateZones = wrap;
        m_ZonesDirty = true;
    }

private:
    void MaintainSecondBuffer();
    void DropSecondBuffer();
    bool SecondBufferMatches() const;
    void Link(CustomRenderTexture& other);
    void LinkMaterialTextures(Material* material);
    void AppendWrappedCopies(const UpdateZoneInfo& zone, uint32_t primitiveID);

    PPtr<Material> m_Material;
    uint32_t m_ShaderPass = 0;
    uint32_t m_MaterialHash = 0;
    int32_t m_InitSource = kInitSourceTextureAndColor;
    PPtr<Material> m_InitMaterial;
    uint32_t m_InitMaterialHash = 0;
    int32_t m_InitializationMode = kModeOnDemand;
    ColorRGBAf m_InitColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    PPtr<Texture> m_InitTexture;
    int32_t m_UpdateMode = kModeOnLoad;
    float m_UpdatePeriod = 0.0f;
    float m_UpdateTimer = 0.0f;
    int32_t m_UpdateZoneSpace = kZoneSpaceNormalized;
    int32_t m_CurrentUpdateZoneSpace = kZoneSpaceNormalized;
    dynamic_array<UpdateZoneInfo> m_UpdateZones{kMemTexture};
    dynamic_array<Vector4f> m_ZoneCenters{kMemTexture};
    dynamic_array<Vector4f> m_ZoneSizesAndRotations{kMemTexture};
    dynamic_array<uint32_t> m_ZonePrimitiveIDs{kMemTexture};
    dynamic_array<CustomRenderTextureZoneGroup> m_ZoneGroups{kMemTexture};
    bool m_ZonesDirty = true;
    uint32_t m_CubemapFaceMask = 0xFFFFFFFFu;
    bool m_DoubleBuffered = false;
    RenderTexture* m_SecondBuffer = nullptr;
    bool m_WrapUpdateZones = false;
    CustomTextureIDSet m_Dependencies;
    CustomTextureIDSet m_Dependents;
};
