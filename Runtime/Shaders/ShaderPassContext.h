#pragma once
// What every pass drawn with a context sees: the enabled global keywords and the global shader properties.
// The engine keeps one global context from graphics start-up to graphics shutdown; global keyword and
// property changes go into it, and a material ORs its own keywords into it for the time of one pass. Code
// that needs other global values for a while works on a private copy. Main thread only.

#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdint>

class ShaderPassContext
{
public:
    explicit ShaderPassContext(MemLabelId label = kMemShader) : m_Properties(label) {}
    ShaderPassContext(const ShaderPassContext&) = delete;
    ShaderPassContext& operator=(const ShaderPassContext&) = delete;

    // Copies every field; the property sheet deeply.
    void CopyFrom(const ShaderPassContext& other);

    // Carried with the context for the pass application.
    int32_t m_LeadingValue = 0;
    ShaderKeywordSet m_Keywords;
    ShaderPropertySheet m_Properties;
    // Handed to the pass application with the context: whether passes may set stencil state.
    bool m_AllowStencilState = true;
};

// The global context: created at graphics start-up, destroyed at graphics shutdown.
void CreateGlobalPassContext();
void DestroyGlobalPassContext();
// The installed global context (null outside graphics start-up and shutdown).
ShaderPassContext* GetGlobalPassContextPtr();
ShaderPassContext& GetGlobalPassContext();
