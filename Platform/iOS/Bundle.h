#pragma once
// Stand-in for the application's main bundle: its folder (the host's bundle folder), the information
// property list read from its "Info.plist", and its resources. A resource "name" of type "type" is the file
// "<bundle>/name.type"; a storyboard or interface file is such a file too. Loading one gives what the
// launch screen needs of it: an interface file's first object is a plain view of the main screen's size,
// a storyboard's initial controller a plain controller. Names never leave the bundle folder.

#include "Platform/iOS/PropertyList.h"

#include <memory>
#include <string>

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
} // namespace ios
