#pragma once
// Stand-in for the application's main bundle: its folder (the host's bundle folder), the information
// property list read from its "Info.plist", and its resources. A resource "name" of type "type" is the file
// "<bundle>/name.type"; a storyboard or interface file is such a file too. Loading one gives what the
// launch screen needs of it: an interface file's first object is a plain view of the main screen's size,
// a storyboard's initial controller a plain controller. Names never leave the bundle folder.
//
// Beside it, the framework bundles: the one place where the stand-in frameworks answer for their paths. Each
// framework is one entry of a table (its path and how it finds its classes by name); tests can withdraw a
// framework or one of its classes, to play a device that lacks them.

#include "Platform/iOS/PropertyList.h"

#include <memory>
#include <string>
#include <utility>

namespace ios
{
class View;
class ViewController;

class Bundle
{
public:
    static Bundle& Main();

    std::string bundlePath() const;
    // Read once; an absent or unreadable list is an empty dictionary.
    const PropertyValue& infoDictionary();
    const PropertyValue* objectForInfoDictionaryKey(const std::string& key);
    // Empty when the bundle has no such file.
    std::string pathForResource(const std::string& name, const std::string& type) const;
    // Null without a "<name>.nib" ("<name>.storyboardc").
    std::unique_ptr<View> loadNibNamed(const std::string& name) const;
    std::unique_ptr<ViewController> instantiateInitialViewController(const std::string& storyboard) const;
    // The information property list is read again at its next use (hosts, tests).
    void forgetInfoDictionary();
    // Replaces the information property list until it is forgotten (tests).
    void setInfoDictionary(const PropertyValue& info);

private:
    bool m_InfoRead = false;
    PropertyValue m_Info;
};

// A name from data may name a file of a folder, never a path out of it.
bool IsPlainResourceName(const std::string& name);

// A class that a stand-in framework answers for by name; frameworks whose objects are made through their
// classes derive their own class type from it.
class FrameworkClass
{
public:
    explicit FrameworkClass(std::string name) : m_ClassName(std::move(name)) {}
    virtual ~FrameworkClass() = default;
    FrameworkClass(const FrameworkClass&) = delete;
    FrameworkClass& operator=(const FrameworkClass&) = delete;
    const std::string& className() const { return m_ClassName; }

private:
    std::string m_ClassName;
};

// A framework bundle: one object per framework path, kept for the process's life.
class FrameworkBundle
{
public:
    explicit FrameworkBundle(std::string path) : m_Path(std::move(path)) {}
    const std::string& bundlePath() const { return m_Path; }
    bool load();
    void unload();
    bool isLoaded() const { return m_Loaded; }
    // classNamed: loads the bundle first; null when the framework has no such class or a test withdrew it.
    const FrameworkClass* classNamed(const std::string& name);

private:
    std::string m_Path;
    bool m_Loaded = false;
};

// bundleWithPath: null for a path no stand-in framework answers for, or one a test withdrew.
FrameworkBundle* BundleWithPath(const std::string& path);
// bundleWithPath: and load: in one; null as above.
FrameworkBundle* LoadFrameworkBundle(const std::string& path);

// Tests: a withdrawn framework answers no path, a withdrawn class no name, until RestoreFrameworks.
void WithdrawFramework(const std::string& path);
void WithdrawFrameworkClass(const std::string& path, const std::string& className);
void RestoreFrameworks();
} // namespace ios
