#pragma once
// The shader-compiler extension configure object (reserved keywords and program-type masks an extension
// claims) and the dispatchers that hand rendering-extension events and queries to extension entries. No
// extension is loaded in this program: the entry lists stay empty, events reach nobody and every query
// answers false, but the configure object keeps what is reserved through it.

#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <cstdint>

class IZorvaShaderCompilerExtPluginConfigure
{
public:
    virtual ~IZorvaShaderCompilerExtPluginConfigure() {}
    virtual void AddReservedKeyword(const char* keyword) = 0;
    virtual void AddProgramTypeMask(uint32_t mask) = 0;
    virtual void AddSecondProgramMask(uint32_t mask) = 0;
};

class ZorvaShaderCompilerExtPluginConfigure : public IZorvaShaderCompilerExtPluginConfigure
{
public:
    // The keyword's index in the global keyword map (added when new) is reserved; a null name does nothing.
    void AddReservedKeyword(const char* keyword) override;
    void AddProgramTypeMask(uint32_t mask) override { m_ProgramTypeMask |= mask; }
    void AddSecondProgramMask(uint32_t mask) override { m_SecondProgramMask |= mask; }

    const ShaderKeywordSet& GetReservedKeywords() const { return m_Keywords; }
    uint32_t GetProgramTypeMask() const { return m_ProgramTypeMask; }
    uint32_t GetSecondProgramMask() const { return m_SecondProgramMask; }

private:
    ShaderKeywordSet m_Keywords;
    uint32_t m_ProgramTypeMask = 0;
    uint32_t m_SecondProgramMask = 0;
};

ZorvaShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure();

// One rendering extension: its event and query functions (either may be null).
struct RenderingExtensionEntry
{
    void* owner;
    void (*event)(int32_t eventCode, void* data);
    bool (*query)(int32_t queryCode);
};
// One shader-compiler extension: what it claims.
struct ShaderCompilerExtensionEntry
{
    uint8_t reserved[16];
    uint32_t programTypeMask;
    uint32_t secondProgramMask;
};

// Whether any keyword of the set is reserved by an extension.
bool TouchesReservedKeywords(const ShaderKeywordSet& keywords);
bool AnyExtensionClaimsProgramType(uint32_t programType);
bool AnyExtensionClaimsSecondMask(uint32_t programType);
void SendRenderingExtensionEvent(int32_t eventCode, void* data);
void SendRenderingExtensionEventOnRenderThread(void* data);
// Mode 1: true when any entry answers true; 0: true when none does; 2: all asked, false.
bool QueryRenderingExtensions(int32_t queryCode, int32_t mode);
