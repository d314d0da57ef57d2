#pragma once
// Loads a list of objects on the loading thread; the main thread publishes and awakes them in time slices.

#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(MemLabelId label) : PreloadManagerOperation(label), m_InstanceIDs(label) {}

    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override { return m_AwakeQueue.IntegrateTimeSliced(budgetMs); }
    void IntegrateMainThread() override { m_AwakeQueue.Clear(); }

    dynamic_array<InstanceID> m_InstanceIDs;
    // False lets the persistent manager sort the list into file order.
    bool m_PreserveOrder = true;

protected:
    TimeSliceAwakeFromLoadQueue m_AwakeQueue;
};
