#include "Platform/iOS/Bundle.h"

#include "Platform/iOS/Screen.h"
#include "Platform/iOS/View.h"
#include "Platform/iOS/ViewController.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"

#include <sys/stat.h>

namespace ios
{
bool IsPlainResourceName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
           name.find('\0') == std::string::npos;
}

Bundle& Bundle::Main()
{
    static Bundle s_Main;
    return s_Main;
}

std::string Bundle::bundlePath() const
{
    const char* path = GetApplicationBundlePath();
    return path != nullptr ? path : "";
}

const PropertyValue& Bundle::infoDictionary()
{
    if (!m_InfoRead)
    {
        m_InfoRead = true;
        m_Info = PropertyValue();
        const std::string path = pathForResource("Info", "plist");
        if (path.empty() || !ReadPropertyListFile(path, m_Info) || m_Info.kind != PropertyValue::kDictionary)
        {
            m_Info = PropertyValue();
            m_Info.kind = PropertyValue::kDictionary;
        }
    }
    return m_Info;
}

void Bundle::setInfoDictionary(const PropertyValue& info)
{
    m_Info = info;
    m_InfoRead = true;
}

const PropertyValue* Bundle::objectForInfoDictionaryKey(const std::string& key)
{
    return infoDictionary().Find(key);
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type) const
{
    const std::string file = type.empty() ? name : name + "." + type;
    const std::string folder = bundlePath();
    if (folder.empty() || !IsPlainResourceName(file))
        return std::string();
    const std::string path = folder + "/" + file;
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? path : std::string();
}

std::unique_ptr<View> Bundle::loadNibNamed(const std::string& name) const
{
    if (pathForResource(name, "nib").empty())
        return nullptr;
    const ScreenSize size = Screen::mainScreen()->bounds();
    return std::make_unique<View>(Rect{0.0, 0.0, size.width, size.height});
}

std::unique_ptr<ViewController> Bundle::instantiateInitialViewController(const std::string& storyboard) const
{
    if (pathForResource(storyboard, "storyboardc").empty())
        return nullptr;
    return std::make_unique<ViewController>();
}

void Bundle::forgetInfoDictionary()
{
    m_InfoRead = false;
    m_Info = PropertyValue();
}
} // namespace ios
