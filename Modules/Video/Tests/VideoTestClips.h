#pragma once
// The video tests' clips: written once per process by the WebM clip writer into a temporary folder.

#include "Tools/make-webm/WebmClipWriter.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TemporaryFolder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace video_test
{
// The virtual file system the media opens its files through, made unless one exists.
class FileSystemScope
{
public:
    void Enter()
    {
        if (GetVirtualFileSystem() == nullptr)
        {
            CreateVirtualFileSystem();
            m_Made = true;
        }
    }
    void Leave()
    {
        if (m_Made)
            DestroyVirtualFileSystem();
        m_Made = false;
    }

private:
    bool m_Made = false;
};

// An engine test with the virtual file system.
class VideoFileTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_FileSystem.Enter();
    }
    void TearDown() override
    {
        m_FileSystem.Leave();
        EngineTest::TearDown();
    }

private:
    FileSystemScope m_FileSystem;
};

inline TemporaryFolder& ClipFolder()
{
    static TemporaryFolder folder;
    return folder;
}

inline std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = ClipFolder().Path(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr)
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

// The clip of a description under a name, written on first use.
inline std::string ClipPath(const std::string& name, const webm_clip::ClipDescription& clip)
{
    static std::map<std::string, std::string> written;
    auto found = written.find(name);
    if (found != written.end())
        return found->second;
    const std::string path = WriteBytes(name, webm_clip::WriteClip(clip));
    written[name] = path;
    return path;
}

// The sample's clip: 64 x 64, 30 frames at 30 per second, a 440 Hz mono Vorbis track.
inline webm_clip::ClipDescription SampleClip()
{
    webm_clip::ClipDescription clip;
    clip.audio.push_back({});
    return clip;
}

// The sample's clip cut short inside a frame: the first frame that cannot be read whole.
struct CutSample
{
    size_t size;
    int64_t firstUnreadable;
};
constexpr CutSample kCutSamples[] = {{6500, 15}, {4542, 2}};

// The sample's clip cut to its first `size` bytes, under a name.
inline std::string CutSamplePath(const std::string& name, size_t size)
{
    static const std::vector<uint8_t> whole = webm_clip::WriteClip(SampleClip());
    return WriteBytes(name, {whole.begin(), whole.begin() + std::min(size, whole.size())});
}
} // namespace video_test
