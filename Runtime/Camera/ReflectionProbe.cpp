/*
 * Holds a reflection probe's saved settings, their defaults and limits, and its ties to the
 * reflection-probe manager. Nothing is rendered here: AwakeFromLoad and AddToManager ask the
 * manager for a render through ScheduleStep, and GetTexture hands out whichever texture fits the
 * probe's mode. The state shared with the manager lives in m_Runtime, which is neither transferred
 * nor touched by Reset. The own render texture in it is a raw pointer that DestroyOwnTexture
 * releases and clears.
 */
#include "Runtime/Camera/ReflectionProbe.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(ReflectionProbe, 215, kTypeNoFlags)

template <class TransferFunction> void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version test at the end depends on this number: data at version 1 or below has its
    // intensity converted after reading, while version 2 data is taken as it stands.
    transfer.SetVersion(2);
    transfer.Transfer(m_Type, "m_Type", TransferMetaFlags(0x800000));
    transfer.Transfer(m_Mode, "m_Mode", TransferMetaFlags(0x800000));
    transfer.Transfer(m_RefreshMode, "m_RefreshMode", TransferMetaFlags(0x800000));
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode", TransferMetaFlags(0x800000));
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency", TransferMetaFlags(0x800000));
    transfer.Transfer(m_BoxSize, "m_BoxSize");
    transfer.Transfer(m_BoxOffset, "m_BoxOffset");
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.TransferWithTypeString(m_CullingMask, "m_CullingMask", "BitField");
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    transfer.Transfer(m_BlendDistance, "m_BlendDistance");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    transfer.Transfer(m_Importance, "m_Importance");
    // Four bools and a 16-bit importance come just before this, so the stream is padded before the
    // texture references follow.
    transfer.Align();
    transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
    transfer.Transfer(m_BakedTexture, "m_BakedTexture");
    // Older data kept the intensity in linear space.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        m_IntensityMultiplier = LinearToGammaSpace(m_IntensityMultiplier);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ReflectionProbe)

ReflectionProbe::ReflectionProbe(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // The numeric settings have no initialisers of their own, so the constructor relies on Reset
    // to give them values.
    ReflectionProbe::Reset();
}

// Does not free the own render texture, which is held by raw pointer; PrepareDestroy has to run
// first.
ReflectionProbe::~ReflectionProbe() = default;

// Leaves both texture references and m_Runtime alone, so a reset probe keeps its stored textures,
// its manager slot and its own render texture.
void ReflectionProbe::Reset()
{
    Super::Reset();
    m_Type = kTypeCube;
    m_Mode = kModeBaked;
    m_RefreshMode = kRefreshOnAwake;
    m_TimeSlicingMode = kAllFacesAtOnce;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_BoxSize = Vector3f(10, 10, 10);
    m_BoxOffset = Vector3f(0, 0, 0);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(0.192157f, 0.301961f, 0.474510f, 0.0f);
    m_CullingMask = 0xFFFFFFFFu;
    m_IntensityMultiplier = 1.0f;
    m_BlendDistance = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    m_Importance = 1;
}

void ReflectionProbe::CheckConsistency()
{
    Super::CheckConsistency();
    m_Resolution = std::max(m_Resolution, 2);
    m_UpdateFrequency = std::max(m_UpdateFrequency, 0);
    // The negated comparison also catches NaN, for which > is false, and turns it into 0.01.
    if (!(m_NearClip > 0.01f))
        m_NearClip = 0.01f;
    m_ShadowDistance = std::max(m_ShadowDistance, 0.0f);
    // Has to follow the near clip's clamp, because it builds on the corrected value: near -5 and
    // far 0 become 0.01 and about 0.01001.
    m_FarClip = std::max(m_FarClip, m_NearClip + 0.00001f);
    m_IntensityMultiplier = std::max(m_IntensityMultiplier, 0.0f);
    m_BlendDistance = std::max(m_BlendDistance, 0.0f);
    m_Importance = std::max<int16_t>(m_Importance, 0);
}

void ReflectionProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Runtime.dirty = true;
    if (m_Mode != kModeRealtime)
        return;
    ReflectionProbes* manager = GetReflectionProbesPtr();
    if (!IsWorldPlaying())
    {
        // Outside play mode a loaded realtime probe starts over whatever its refresh mode: the old
        // image is dropped and all faces are requested. In play mode only the on-awake refresh
        // mode asks for a render here.
        DestroyOwnTexture();
        if (manager != nullptr)
            manager->ScheduleStep(*this, ReflectionProbes::kAllFaces, kProbeStepComplete);
    }
    else if (m_RefreshMode == kRefreshOnAwake && manager != nullptr)
        manager->ScheduleStep(*this, ReflectionProbes::kAllFaces, kProbeStepComplete);
    // Baked and custom probes returned earlier, so they keep their HDR flag even where the default
    // HDR format is not a float format.
    if (m_HDR && !IsFloatFormat(GetGraphicsCaps().GetDefaultFormat(kDefaultFormatHDR)))
    {
        WarningStringObject("HDR Render Texture not supported, disabling HDR on reflection probe.", GetInstanceID());
        m_HDR = false;
    }
}

void ReflectionProbe::PrepareDestroy()
{
    Super::PrepareDestroy();
    DestroyOwnTexture();
}

void ReflectionProbe::SetBakedTexture(Texture* texture)
{
    m_BakedTexture = PPtr<Texture>(texture);
}

void ReflectionProbe::SetCustomBakedTexture(Texture* texture)
{
    m_CustomBakedTexture = PPtr<Texture>(texture);
}

Texture* ReflectionProbe::GetTexture() const
{
    switch (m_Mode)
    {
    case kModeBaked:
        return m_BakedTexture.Dereference();
    case kModeCustom:
        return m_CustomBakedTexture.Dereference();
    case kModeRealtime:
        // The target is kept as an instance ID and looked up on each call, so a target that no
        // longer exists gives null and the search goes on to the own texture.
        if (Texture* target = object_cast<Texture>(Object::IDToPointer(m_Runtime.targetTexture)))
            return target;
        if (m_Runtime.ownTextureValid && m_Runtime.ownTexture != nullptr)
            return m_Runtime.ownTexture;
        return m_BakedTexture.Dereference();
    default:
        ErrorStringObject(Format("Unknown probe mode: %d", m_Mode).c_str(), GetInstanceID());
        return nullptr;
    }
}

void ReflectionProbe::GetWorldBox(Vector3f& centre, Vector3f& extents) const
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformPtr() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    // Only the transform's position counts; its rotation and scale do not affect the box. Position
    // (1, 0, 0), offset (0, 2, 0) and size (10, -4, 6) give centre (1, 2, 0) and extents (5, 2,
    // 3).
    centre = position + m_BoxOffset;
    extents = Vector3f(std::fabs(m_BoxSize.x), std::fabs(m_BoxSize.y), std::fabs(m_BoxSize.z)) * 0.5f;
}

void ReflectionProbe::DestroyOwnTexture()
{
    if (m_Runtime.ownTexture != nullptr)
        DestroyObjectHighLevel(m_Runtime.ownTexture);
    // Clearing both fields makes a second call harmless and sends GetTexture back to the baked
    // texture when no target is set.
    m_Runtime.ownTexture = nullptr;
    m_Runtime.ownTextureValid = false;
}

void ReflectionProbe::AddToManager()
{
    ReflectionProbes* manager = GetReflectionProbesPtr();
    if (manager == nullptr)
        return;
    manager->Add(*this);
    m_Runtime.dirty = true;
    // Probes that refresh every frame are first requested here, when they are listed; on-awake
    // probes are requested in AwakeFromLoad instead.
    if (m_Mode == kModeRealtime && m_RefreshMode == kRefreshEveryFrame)
        manager->ScheduleStep(*this, ReflectionProbes::kAllFaces, kProbeStepComplete);
}

void ReflectionProbe::RemoveFromManager()
{
    if (ReflectionProbes* manager = GetReflectionProbesPtr())
        manager->Remove(*this);
    // Cleared even when there is no manager, since a slot of 0 or more makes the anchor manager
    // name this probe by its index.
    m_Runtime.managerSlot = -1;
}
