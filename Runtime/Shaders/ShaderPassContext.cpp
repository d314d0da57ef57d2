/*
 * Keeps the one global pass context behind a file-level pointer: it is allocated once, freed at
 * shutdown, and handed out either as a pointer that may be null or as a reference that requires it
 * to exist.
 */
#include "Runtime/Shaders/ShaderPassContext.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ShaderPassContext* s_GlobalShaderPassContext = nullptr;
}

void ShaderPassContext::CopyFrom(const ShaderPassContext& other)
{
    if (this == &other)
        return;
    m_LeadingValue = other.m_LeadingValue;
    m_Keywords = other.m_Keywords;
    m_Properties = other.m_Properties;
    m_AllowStencilState = other.m_AllowStencilState;
}

void CreateGlobalPassContext()
{
    // A repeated call keeps the existing context with its keywords and properties.
    if (s_GlobalShaderPassContext == nullptr)
        s_GlobalShaderPassContext = ZORVA_NEW(ShaderPassContext, kMemShader)(kMemShader);
}

void DestroyGlobalPassContext()
{
    ZORVA_DELETE(s_GlobalShaderPassContext, kMemShader);
    // Cleared so that the pointer getter reports null and a later create builds a fresh context.
    s_GlobalShaderPassContext = nullptr;
}

ShaderPassContext* GetGlobalPassContextPtr()
{
    return s_GlobalShaderPassContext;
}

ShaderPassContext& GetGlobalPassContext()
{
    Assert(s_GlobalShaderPassContext != nullptr);
    return *s_GlobalShaderPassContext;
}
