#include "Runtime/Interfaces/IVRDevice.h"

#include "Runtime/Graphics/RenderTexture.h"

// The answers of a device that is not active, from the operation list.

#define ZORVA_VR_DEFINE_BASE(ret, name, params, inactive)                                                              \
    ret IVRDevice::name params                                                                                         \
    {                                                                                                                  \
        return inactive;                                                                                               \
    }
#define ZORVA_VR_DEFINE_ABSTRACT(ret, name, params, inactive)
#define ZORVA_VR_DEFINE_OWN(ret, name, params, inactive)
#define ZORVA_VR_DEFINE_OPERATION(kind, slot, ret, name, params, args, inactive)                                       \
    ZORVA_VR_DEFINE_##kind(ret, name, params, inactive)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
ZORVA_VR_DEVICE_OPERATIONS(ZORVA_VR_DEFINE_OPERATION)
#pragma GCC diagnostic pop

void IVRDevice::GetStereoCullingMatrices(Camera* camera, Matrix4x4f* view, Matrix4x4f* projection, float* separation)
{
    // The centre eye's view with the left eye's projection covers both eyes of a device without its own frustum.
    if (view != nullptr)
        *view = GetEyeViewMatrix(camera, 2);
    if (projection != nullptr)
        *projection = GetEyeProjectionMatrix(camera, 0);
    if (separation != nullptr && ProvidesStereoSeparation())
        *separation = GetStereoSeparation();
}

RenderTextureDesc IVRDevice::GetEyeTextureDescriptor()
{
    RenderTextureDesc desc;
    desc.width = GetEyeTextureWidth();
    desc.height = GetEyeTextureHeight();
    return desc;
}
