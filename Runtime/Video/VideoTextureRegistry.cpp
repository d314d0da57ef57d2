#include "Runtime/Video/VideoTextureRegistry.h"

#include <algorithm>

namespace
{
dynamic_array<VideoTexture*>& Textures()
{
    static dynamic_array<VideoTexture*> textures(kMemVideo);
    return textures;
}
} // namespace

void RegisterVideoTexture(VideoTexture& texture)
{
    dynamic_array<VideoTexture*>& textures = Textures();
    if (std::find(textures.begin(), textures.end(), &texture) == textures.end())
        textures.push_back(&texture);
}

void UnregisterVideoTexture(VideoTexture& texture)
{
    dynamic_array<VideoTexture*>& textures = Textures();
    textures.erase(std::remove(textures.begin(), textures.end(), &texture), textures.end());
}

const dynamic_array<VideoTexture*>& GetVideoTextures()
{
    return Textures();
}
