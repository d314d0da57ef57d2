/*
 * Reads the listed objects while a callback feeds the awake queue, then hands that queue over for
 * time-sliced integration and frees the list.
 */
#include "Runtime/PreloadManager/LoadOperation.h"

#include "Runtime/Serialize/PersistentManager.h"

void LoadOperation::Perform()
{
    LoadProgress progress;
    progress.progressOut = GetProgressOut();
    // Reading moves the progress up to 0.9 at most; 1.0 is set after the queue is handed over.
    progress.maxProgress = 0.9f;
    progress.total = static_cast<float>(m_InstanceIDs.size());
    progress.objectLoadedCallbacks.push_back({&TimeSliceAwakeFromLoadQueue::OnObjectLoaded, &m_AwakeQueue});

    PersistentManager& manager = GetPersistentManager();
    manager.ReadObjectList(m_InstanceIDs.data(), m_InstanceIDs.size(), progress, !m_PreserveOrder, kLockFlagNone);
    manager.QueueForTimeSlicedIntegration(m_AwakeQueue.GetObjectQueue(), kLockFlagNone);
    m_InstanceIDs.clear_dealloc();
    SetProgress(1.0f);
}
