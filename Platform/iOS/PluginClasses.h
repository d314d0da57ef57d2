#pragma once
// Stand-in for looking classes up by name at run time, as far as optional native plug-ins need it: a
// registry of plug-in classes, each a name and the class messages it answers. A plug-in linked into the
// program registers its class; the player registers none. Messages carry and answer platform objects: a
// number holding a boolean, a value holding a pointer, or a string. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ios
{
class Object
{
public:
    virtual ~Object() = default;
};

// numberWithBool:.
class Number : public Object
{
public:
    explicit Number(bool value) : m_Value(value) {}
    bool boolValue() const { return m_Value; }

private:
    bool m_Value;
};

// valueWithPointer:.
class Value : public Object
{
public:
    explicit Value(void* pointer) : m_Pointer(pointer) {}
    void* pointerValue() const { return m_Pointer; }

private:
    void* m_Pointer;
};

class String : public Object
{
public:
    explicit String(std::string text) : m_Text(std::move(text)) {}
    const std::string& text() const { return m_Text; }

private:
    std::string m_Text;
};

typedef std::shared_ptr<Object> ObjectRef;

class PluginClass
{
public:
    // A class message: the arguments in order, the reply (null for none).
    typedef std::function<ObjectRef(const std::vector<ObjectRef>& arguments)> Method;

    explicit PluginClass(std::string name) : m_Name(std::move(name)) {}
    const std::string& name() const { return m_Name; }
    void addMethod(const std::string& selector, Method method) { m_Methods[selector] = std::move(method); }

    bool respondsToSelector(const std::string& selector) const { return m_Methods.count(selector) != 0; }
    // performSelector:, performSelector:withObject: and performSelector:withObject:withObject:. A class
    // that does not answer the selector is a programming error of the sender: nothing runs, null answers.
    ObjectRef performSelector(const std::string& selector, const std::vector<ObjectRef>& arguments = {}) const;

private:
    std::string m_Name;
    std::map<std::string, Method> m_Methods;
};

// NSClassFromString: the registered class of that name, or null.
const PluginClass* ClassFromString(const std::string& name);
// A class of the same name is replaced.
void RegisterPluginClass(std::shared_ptr<PluginClass> pluginClass);
void UnregisterPluginClass(const std::string& name);
} // namespace ios
