#include "Modules/VR/VRDrawingHelpers.h"

#include <cmath>

VREyeBlitRects FitEyeRects(float sourceWidth, float sourceHeight, const float sourceRect[4], float destinationWidth,
                           float destinationHeight, const float destinationRegion[4], bool fit)
{
    const float sourceAspect = (sourceWidth * sourceRect[2]) / (sourceHeight * sourceRect[3]);
    const float destinationAspect =
        (destinationWidth * destinationRegion[2]) / (destinationHeight * destinationRegion[3]);
    const float ratio = sourceAspect / destinationAspect;
    float rectWidth = sourceRect[2], rectHeight = sourceRect[3];
    float regionWidth = destinationRegion[2], regionHeight = destinationRegion[3];
    if (ratio > 1.0f)
    {
        if (fit)
            regionHeight /= ratio;
        else
            rectWidth /= ratio;
    }
    else
    {
        if (fit)
            regionWidth *= ratio;
        else
            rectHeight *= ratio;
    }
    const float sourceCentreX = sourceRect[0] + sourceRect[2] * 0.5f;
    const float sourceCentreY = sourceRect[1] + sourceRect[3] * 0.5f;
    const float regionCentreX = destinationRegion[0] + destinationRegion[2] * 0.5f;
    const float regionCentreY = destinationRegion[1] + destinationRegion[3] * 0.5f;
    VREyeBlitRects rects;
    rects.sourceMin = Vector2f(sourceCentreX - rectWidth * 0.5f, sourceCentreY - rectHeight * 0.5f);
    rects.sourceMax = Vector2f(rects.sourceMin.x + rectWidth, rects.sourceMin.y + rectHeight);
    rects.destinationMin = Vector2f(regionCentreX - regionWidth * 0.5f, regionCentreY - regionHeight * 0.5f);
    rects.destinationMax = Vector2f(rects.destinationMin.x + regionWidth, rects.destinationMin.y + regionHeight);
    return rects;
}

void ScaleFrustumSides(float& left, float& right, float& top, float& bottom, float nearPlane, float factor)
{
    left = nearPlane * std::tan(std::atan2(left, nearPlane) * factor);
    right = nearPlane * std::tan(std::atan2(right, nearPlane) * factor);
    top = nearPlane * std::tan(std::atan2(top, nearPlane) * factor);
    bottom = nearPlane * std::tan(std::atan2(bottom, nearPlane) * factor);
}
