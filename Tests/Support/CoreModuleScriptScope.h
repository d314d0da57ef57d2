#pragma once
// The script runtime in engine tests with a script manager over the core module: every internal call
// registered once, the core scripting-class table built and native classes mapped to their script classes,
// so that engine objects get wrappers of their own script class. Torn down with the scope.

class MonoManager;

namespace scriptingtest
{
class CoreModuleScriptScope
{
public:
    explicit CoreModuleScriptScope(const char* domainName);
    ~CoreModuleScriptScope();
    CoreModuleScriptScope(const CoreModuleScriptScope&) = delete;
    CoreModuleScriptScope& operator=(const CoreModuleScriptScope&) = delete;

private:
    MonoManager* m_Manager = nullptr;
};
} // namespace scriptingtest
