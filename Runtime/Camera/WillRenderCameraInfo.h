#pragma once
// The camera record that renderer will-render callbacks receive: the view of a camera or of a shadow view.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Camera;

struct WillRenderCameraInfo
{
    static void FromCamera(WillRenderCameraInfo& info, const Camera& camera, const Matrix4x4f& viewMatrix);

    int32_t cameraType;
    Matrix4x4f viewMatrix;
    Matrix4x4f worldToCameraMatrix;
    Matrix4x4f cullingMatrix;
    Quaternionf rotation;
    Vector3f velocity;
    float farPlaneWidth;
    float nearPlane;
    float farPlane;
    uint8_t orthographic;
    uint8_t shadowView;
};
