/*
 * Hands the splash screen three functions for its logos: load the built-in engine logo, resolve a
 * logo by instance ID, and destroy the engine logo. Both lookups end in ToSplashImage, which turns
 * a sprite into texture, aspect ratio and UV rectangle and answers false when there is no sprite.
 * The release destroys the built-in sprite and its texture, so an image filled by the load must
 * not be used after it.
 */
#include "Runtime/2D/Common/SpriteSplashAccess.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"

namespace
{
namespace sprite_splash
{
const char* const kEngineLogoName = "ZorvaSplash-cube.png";

bool ToSplashImage(Sprite* sprite, SplashSpriteImage& image)
{
    if (sprite == nullptr)
        return false;
    image.sprite = sprite;
    image.texture = sprite->GetRenderData().GetTexture();
    const Rectf& rect = sprite->GetRect();
    // A rect of 300 by 100 gives 3; one without height gives 1, which avoids dividing by zero.
    image.aspect = rect.height > 0.0f ? rect.width / rect.height : 1.0f;
    const Rectf& texels = sprite->GetRenderData().textureRect;
    // Texel positions become fractions of the texture: x 64 in a width of 256 gives 0.25. Without
    // a usable texture uv keeps the caller's value.
    if (image.texture != nullptr && image.texture->GetDataWidth() > 0 && image.texture->GetDataHeight() > 0)
    {
        const float width = float(image.texture->GetDataWidth()), height = float(image.texture->GetDataHeight());
        image.uv = Rectf(texels.x / width, texels.y / height, texels.width / width, texels.height / height);
    }
    return true;
}

bool LoadEngineLogo(SplashSpriteImage& image)
{
    return ToSplashImage(GetBuiltinResourceStore().GetResource<Sprite>(kEngineLogoName), image);
}

bool ResolveLogo(int32_t instanceID, SplashSpriteImage& image)
{
    return ToSplashImage(object_cast<Sprite>(LoadObjectByInstanceID(instanceID)), image);
}

void ReleaseEngineLogo()
{
    GetBuiltinResourceStore().DestroyResource(TypeOf<Sprite>(), kEngineLogoName);
    GetBuiltinResourceStore().DestroyResource(TypeOf<Texture2D>(), kEngineLogoName);
}
} // namespace sprite_splash
} // namespace

void InstallSplashSpriteAccess()
{
    SplashSpriteAccess access;
    access.loadEngineLogo = &sprite_splash::LoadEngineLogo;
    access.resolveLogo = &sprite_splash::ResolveLogo;
    access.releaseEngineLogo = &sprite_splash::ReleaseEngineLogo;
    SetSplashSpriteAccess(access);
}
