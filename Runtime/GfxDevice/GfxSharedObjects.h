#pragma once
// Data the main thread hands to the device by reference count: the device drops the reference it was
// given once it has used the data, and the last holder frees it under the label it was made with.

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/SharedObject.h"

class Matrix4x4f;

class GfxSharedObject : public ThreadSharedObject<GfxSharedObject>
{
public:
    explicit GfxSharedObject(MemLabelId label) : ThreadSharedObject<GfxSharedObject>(label) {}
};

// Bone matrices for GPU skinning, filled by a job whose fence is completed before they are uploaded.
class SkinPoseData : public GfxSharedObject
{
public:
    explicit SkinPoseData(MemLabelId label) : GfxSharedObject(label) {}

    JobFence fence;
    const Matrix4x4f* matrices = nullptr;
    uint32_t count = 0;
};
