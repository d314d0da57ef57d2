/*
 * Creates texture records on first request and frees them one by one or, at destruction, by a walk
 * up to the highest ID ever stored.
 */
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"

#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"

TextureIdMapGLES::~TextureIdMapGLES()
{
    for (TextureID id = 0; id <= m_Highest; ++id)
    {
        // An absent page is skipped whole: the ID becomes the page's last one and the loop's
        // increment moves on to the next page.
        if (m_Map.HasPage(id >> GfxResourceIDMap::kPageBits))
            delete Get(id);
        else
            id |= GfxResourceIDMap::kPageSize - 1;
    }
}

GLESTexture* TextureIdMapGLES::GetOrCreate(TextureID id)
{
    if (id > GfxResourceIDMap::kMaxID)
    {
        m_Map.GetResource(id);
        return nullptr;
    }
    GLESTexture* texture = Get(id);
    if (texture != nullptr)
        return texture;
    texture = new GLESTexture();
    texture->target = GL_TEXTURE_2D;
    texture->format = kFormatRGBA8_UNorm;
    texture->width = texture->height = texture->depth = texture->mipCount = 1;
    m_Map.SetResource(id, texture);
    m_Highest = id > m_Highest ? id : m_Highest;
    return texture;
}

void TextureIdMapGLES::Remove(TextureID id)
{
    GLESTexture* texture = Get(id);
    if (texture == nullptr)
        return;
    // The slot is emptied as well as the record freed, so the destructor's walk cannot free it
    // again.
    m_Map.SetResource(id, nullptr);
    delete texture;
}
