#pragma once
// Stand-ins for the platform's share sheet: the activity view controller with its items, and the popover
// controller that shows a controller anchored at a rectangle of a view on devices that are not phones.
// Headless: both only record what they were given and how they were presented. Main thread only.

#include "Platform/iOS/View.h"
#include "Platform/iOS/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ios
{
class Image;

// One shared thing: a text, an image or the URL of a file.
struct ActivityItem
{
    enum Kind
    {
        kString,
        kImage,
        kFileURL,
    };
    Kind kind = kString;
    std::string text; // the string, or the file URL's path
    std::shared_ptr<Image> image;
};

class ActivityViewController : public ViewController
{
public:
    // initWithActivityItems:applicationActivities: with no activities of the application's own.
    explicit ActivityViewController(std::vector<ActivityItem> items) : m_Items(std::move(items)) {}
    const std::vector<ActivityItem>& activityItems() const { return m_Items; }

    // Key-value coding of texts; the share sheet reads "subject".
    void setValueForKey(const std::string& value, const std::string& key) { m_Values[key] = value; }
    // Null when the key was never set.
    const std::string* valueForKey(const std::string& key) const;

private:
    std::vector<ActivityItem> m_Items;
    std::map<std::string, std::string> m_Values;
};

enum PopoverArrowDirection : unsigned
{
    kPopoverArrowDirectionUp = 1,
    kPopoverArrowDirectionDown = 2,
    kPopoverArrowDirectionLeft = 4,
    kPopoverArrowDirectionRight = 8,
    kPopoverArrowDirectionAny = 15,
};

class PopoverController
{
public:
    // Not owned.
    explicit PopoverController(ViewController* content) : m_Content(content) {}
    ViewController* contentViewController() const { return m_Content; }

    void presentPopoverFromRect(const Rect& rect, View* inView, unsigned arrowDirections, bool animated);
    // The user taps outside: the popover goes and `onDismiss` (set by its owner) runs.
    void dismissPopoverAnimated(bool animated);
    void setOnDismiss(std::function<void()> onDismiss) { m_OnDismiss = std::move(onDismiss); }

    bool isPopoverVisible() const { return m_Visible; }
    const Rect& anchorRect() const { return m_AnchorRect; }
    View* anchorView() const { return m_AnchorView; }
    unsigned arrowDirections() const { return m_ArrowDirections; }
    bool presentedAnimated() const { return m_Animated; }

private:
    ViewController* m_Content;
    Rect m_AnchorRect;
    View* m_AnchorView = nullptr;
    unsigned m_ArrowDirections = 0;
    bool m_Animated = false;
    bool m_Visible = false;
    std::function<void()> m_OnDismiss;
};
} // namespace ios
