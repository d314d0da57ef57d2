#include "Runtime/Graphics/Renderer.h"

Renderer::Renderer(uint32_t type) : BaseRenderer(type) {}

void Renderer::BecameVisible()
{
    m_RendererData.flags |= kRendererVisible;
}

void Renderer::BecameInvisible()
{
    m_RendererData.flags &= ~kRendererVisible;
}
