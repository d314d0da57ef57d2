#pragma once
// The script runtime in engine tests with a script manager over the core module: every internal call
// registered once, the core scripting-class table built and native classes mapped to their script classes,
// so that engine objects get wrappers of their own script class. Torn down with the scope.

#include <initializer_list>
#include <vector>

class MonoManager;

namespace scriptingtest
{
class CoreModuleScriptScope
{
public:
    explicit CoreModuleScriptScope(const char* domainName);
    // With feature module assemblies beside the core module, searched for engine classes as the core one is.
    CoreModuleScriptScope(const char* domainName, std::initializer_list<const char*> moduleImages)
        : CoreModuleScriptScope(domainName, std::vector<const char*>(moduleImages))
    {
    }
    CoreModuleScriptScope(const char* domainName, const std::vector<const char*>& moduleImages);
    ~CoreModuleScriptScope();
    CoreModuleScriptScope(const CoreModuleScriptScope&) = delete;
    CoreModuleScriptScope& operator=(const CoreModuleScriptScope&) = delete;

private:
    MonoManager* m_Manager = nullptr;
};
} // namespace scriptingtest
