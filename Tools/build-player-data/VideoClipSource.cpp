/*
 * Encodes a short WebM clip in memory, writes it to the data folder as a file of its own, then
 * builds a VideoClip describing those bytes and appends it to the caller's list. Writing comes
 * first, so a failed write returns before any clip exists.
 */
#include "Tools/build-player-data/VideoClipSource.h"

#include "Modules/Video/Public/VideoClip.h"
#include "Runtime/BaseClasses/Object.h"
#include "Tools/make-webm/WebmClipWriter.h"

#include <fstream>

bool MakeSampleVideoClipAsset(const std::string& dataFolder, std::vector<GameSettingsAsset>& assets,
                              std::string& error)
{
    webm_clip::ClipDescription description;
    description.width = 64;
    description.height = 64;
    description.frameCount = 30;
    description.frameRate = 30.0;
    description.audio.push_back({});
    const std::vector<uint8_t> bytes = webm_clip::WriteClip(description);
    const std::string path = dataFolder + "/" + sample_video::kResourceFile;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A stream that failed to open stays failed through write(), so this test covers that case
    // too.
    if (!out)
    {
        error = "cannot write " + path;
        return false;
    }
    VideoClip* clip = CreateObjectFromCode<VideoClip>();
    clip->SetName("Colours64");
    clip->m_OriginalPath = "Assets/Video/Colours64.webm";
    // These repeat the numbers given to the encoder and must change with them.
    clip->m_Width = 64;
    clip->m_Height = 64;
    clip->m_FrameRate = 30.0;
    clip->m_FrameCount = 30;
    // The WebM/VP8 media's type.
    clip->m_Format = 4;
    clip->m_AudioChannelCount.push_back(uint16_t(description.audio[0].channels));
    clip->m_AudioSampleRate.push_back(uint32_t(description.audio[0].sampleRate));
    clip->m_AudioLanguage.push_back(description.audio[0].language.c_str());
    clip->m_ExternalResources.m_Source = sample_video::kResourceFile;
    // The clip is the file's whole content, so its range starts at 0 and spans all the bytes.
    clip->m_ExternalResources.m_Offset = 0;
    clip->m_ExternalResources.m_Size = bytes.size();
    assets.push_back({sample_video::kClip, clip});
    return true;
}
