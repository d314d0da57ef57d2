// zorva-make-webm: writes a WebM clip of known frame colours and a sine tone, for trying the video media.
//   zorva-make-webm <out.webm> [width height frames fps]

#include "Tools/make-webm/WebmClipWriter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 6)
    {
        std::fprintf(stderr, "usage: zorva-make-webm <out.webm> [width height frames fps]\n");
        return 2;
    }
    webm_clip::ClipDescription clip;
    // With the output path alone, the description's defaults stand: 64 by 64, 30 frames at 30 per
    // second.
    if (argc == 6)
    {
        clip.width = std::atoi(argv[2]);
        clip.height = std::atoi(argv[3]);
        clip.frameCount = std::atoi(argv[4]);
        clip.frameRate = std::atof(argv[5]);
        // atoi and atof give 0 for text that is no number, so such arguments end here too; the
        // rate must also be non-zero for the division below.
        if (clip.width <= 0 || clip.height <= 0 || clip.frameCount <= 0 || clip.frameRate <= 0.0)
        {
            std::fprintf(stderr, "zorva-make-webm: sizes, frames and rate must be positive\n");
            return 2;
        }
        // The frame time has its own default and does not follow frameRate: 25 frames per second
        // needs 40 ms here, or frames would stay about 33.3 ms apart.
        clip.frameTimeMs = 1000.0 / clip.frameRate;
    }
    clip.audio.push_back({});
    try
    {
        // The whole clip is built in memory before the file is opened, so an exception from the
        // encoding leaves an existing file untouched.
        const std::vector<uint8_t> bytes = webm_clip::WriteClip(clip);
        FILE* out = std::fopen(argv[1], "wb");
        if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
        {
            std::fprintf(stderr, "zorva-make-webm: cannot write %s\n", argv[1]);
            return 1;
        }
        std::fclose(out);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "zorva-make-webm: %s\n", error.what());
        return 1;
    }
    return 0;
}
