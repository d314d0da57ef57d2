/*
 * Keeps the set of registered render surfaces, applies the current width and height scale to them,
 * and records that scale in per-frame snapshots. The single manager is created on first request
 * and deleted by a clean-up callback.
 */
#include "Runtime/GfxDevice/DynamicScaleManager.h"

#include <atomic>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
std::atomic<DynamicScaleManager*> s_Manager{nullptr};

void CleanupDynamicScaleManager(void*)
{
    ZORVA_DELETE(s_Manager.exchange(nullptr), kMemGfxDevice);
}

// Only the clean-up: the manager is made on first use, not at start-up.
RuntimeInitCallbackRegistration s_DynamicScaleCallbacks(nullptr, &CleanupDynamicScaleManager, 0);
} // namespace

DynamicScaleManager::DynamicScaleManager() : m_WidthScale(1.0f), m_HeightScale(1.0f), m_Snapshots(), m_SnapshotIndex(0)
{
    const FrameTimingSettings* snapshot = TakeFrameSnapshot();
    if (HasGfxDevice())
        GetGfxDevice().UpdateFrameTimingSettings(*snapshot);
}

void DynamicScaleManager::RegisterSurface(RenderSurfaceBase* surface)
{
    m_Surfaces.insert(surface);
    // At scale 1 the device is not called, so registering then works without one.
    if (m_WidthScale != 1.0f || m_HeightScale != 1.0f)
        GetGfxDevice().SetRenderSurfaceScale(surface, m_WidthScale, m_HeightScale);
}

void DynamicScaleManager::UnregisterSurface(RenderSurfaceBase* surface, bool restore)
{
    // The device is asked to restore full size before the surface leaves the set; without restore
    // the surface keeps its scale.
    if (restore && (m_WidthScale != 1.0f || m_HeightScale != 1.0f))
        GetGfxDevice().SetRenderSurfaceScale(surface, 1.0f, 1.0f);
    m_Surfaces.erase(surface);
}

const FrameTimingSettings* DynamicScaleManager::TakeFrameSnapshot()
{
    FrameTimingSettings& snapshot = m_Snapshots[m_SnapshotIndex];
    snapshot.widthScale = m_WidthScale;
    snapshot.heightScale = m_HeightScale;
    // No quality settings yet: no vertical sync count.
    snapshot.value = 0;
    // Three slots are reused in turn (0, 1, 2, 0), so a returned snapshot stays unchanged until
    // the third call after it.
    m_SnapshotIndex = (m_SnapshotIndex + 1) % 3;
    return &snapshot;
}

DynamicScaleManager& GetDynamicScaleManager()
{
    DynamicScaleManager* manager = s_Manager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    static Mutex createMutex;
    Mutex::AutoLock lock(createMutex);
    // Checked again under the lock, as another thread may have created the manager meanwhile. The
    // release store pairs with the acquire load above, so a thread that sees the pointer also sees
    // the constructed object.
    manager = s_Manager.load(std::memory_order_relaxed);
    if (manager == nullptr)
    {
        manager = ZORVA_NEW(DynamicScaleManager, kMemGfxDevice)();
        s_Manager.store(manager, std::memory_order_release);
    }
    return *manager;
}

void EnsureDynamicScaleManager()
{
    GetDynamicScaleManager();
}
