/*
 * Keeps one list of texture pointers and passes each call on to its entries. Registering and
 * unregistering edit the list, while the stop, pause, suspend, resume and update calls go over a
 * copy, so a change made during a walk shows only in the next one. The list does not own the
 * textures.
 */
#include "Runtime/Video/VideoTextureRegistry.h"

#include "Runtime/Video/BaseVideoTexture.h"

#include <algorithm>

namespace
{
dynamic_array<BaseVideoTexture*>& RegisteredVideoTextures()
{
    // Built on the first call, so it exists however early the first texture registers.
    static dynamic_array<BaseVideoTexture*> textures(kMemVideo);
    return textures;
}

template <class Step> void WalkVideoTextures(Step step)
{
    // A copy: a texture may leave while it is told.
    const dynamic_array<BaseVideoTexture*> textures(RegisteredVideoTextures());
    for (BaseVideoTexture* texture : textures)
        step(*texture);
}
} // namespace

void RegisterVideoTexture(BaseVideoTexture& texture)
{
    dynamic_array<BaseVideoTexture*>& textures = RegisteredVideoTextures();
    // A second registration of the same texture changes nothing, so a walk reaches it once.
    if (std::find(textures.begin(), textures.end(), &texture) == textures.end())
        textures.push_back(&texture);
}

void UnregisterVideoTexture(BaseVideoTexture& texture)
{
    dynamic_array<BaseVideoTexture*>& textures = RegisteredVideoTextures();
    // The other textures keep their order; one that was not listed leaves the list as it was.
    textures.erase(std::remove(textures.begin(), textures.end(), &texture), textures.end());
}

const dynamic_array<BaseVideoTexture*>& GetVideoTextures()
{
    return RegisteredVideoTextures();
}

void VideoTexturesStop()
{
    WalkVideoTextures([](BaseVideoTexture& texture) { texture.Stop(); });
}

void VideoTexturesUpdate()
{
    WalkVideoTextures(
        [](BaseVideoTexture& texture)
        {
            // Cleared before the playing test, so a paused texture does not keep the flag from an
            // earlier frame.
            texture.ClearUpdatedThisFrame();
            if (texture.IsPlaying())
                texture.Update();
        });
}

void VideoTexturesPause()
{
    WalkVideoTextures([](BaseVideoTexture& texture) { texture.Pause(); });
}

void VideoTexturesSuspend()
{
    WalkVideoTextures([](BaseVideoTexture& texture) { texture.Suspend(); });
}

void VideoTexturesResume()
{
    WalkVideoTextures([](BaseVideoTexture& texture) { texture.Resume(); });
}
