#pragma once
// Closes the serialized files that hold no loaded objects on the loading thread, then unloads the assets
// nothing references on the main thread. The loading thread waits for the main-thread half.

#include "Runtime/PreloadManager/PreloadManagerOperation.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    UnloadUnusedAssetsOperation(MemLabelId label, bool first, bool second)
        : PreloadManagerOperation(label), m_First(first), m_Second(second)
    {
    }

    void Perform() override;
    bool AllowParallelExecution() override { return false; }
    void IntegrateMainThread() override;

private:
    bool m_First;
    bool m_Second;
};
