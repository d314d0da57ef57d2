#pragma once
// What the video sample's runs read back: the clip frame whose colour a screenshot's pixel shows.

#include "Tools/make-webm/WebmClipWriter.h"

#include <cstdint>
#include <cstdlib>

namespace video_run
{
// The frame of the sample clip whose colour the pixel shows (within 8 per channel), or -1.
inline int ClipFrameShown(const uint8_t* pixel)
{
    for (int frame = 0; frame < 30; ++frame)
    {
        const webm_clip::Colour colour = webm_clip::FrameColour(frame);
        if (std::abs(int(pixel[0]) - colour.r) <= 8 && std::abs(int(pixel[1]) - colour.g) <= 8 &&
            std::abs(int(pixel[2]) - colour.b) <= 8)
            return frame;
    }
    return -1;
}
} // namespace video_run
