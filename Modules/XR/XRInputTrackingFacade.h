#pragma once
// What the script side's InputTracking.GetLocalPosition and GetLocalRotation answer ("XRInputTrackingFacade::
// Get()"): the XR input devices' tracked nodes, else the VR device layer's tracking, else zero and the
// identity. Only the singleton nodes can be asked; the others are refused with a warning.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

// The VR device layer's tracking, used while no XR device answers.
class IXRInputBackupTrackingProvider
{
public:
    virtual ~IXRInputBackupTrackingProvider() = default;
    virtual Vector3f GetLocalPosition(int32_t node) = 0;
    virtual Quaternionf GetLocalRotation(int32_t node) = 0;
};

class XRInputTrackingFacade
{
public:
    static XRInputTrackingFacade& Get();

    void SetBackupProvider(IXRInputBackupTrackingProvider* provider) { m_BackupProvider = provider; }
    // Only when it is the provider set.
    void ClearBackupProvider(IXRInputBackupTrackingProvider* provider)
    {
        if (m_BackupProvider == provider)
            m_BackupProvider = nullptr;
    }

    Vector3f GetLocalPosition(int32_t node) const;
    Quaternionf GetLocalRotation(int32_t node) const;

private:
    IXRInputBackupTrackingProvider* m_BackupProvider = nullptr;
};
