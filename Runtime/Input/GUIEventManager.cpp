/*
 * Queues input events and keeps the latest one per display. QueueEvent filters and stores copies,
 * PopEvent hands them out oldest first, and the per-display event stays available after its queue
 * entry is popped. Records own their command text, so copies never share it.
 */
#include "Runtime/Input/GUIEventManager.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<GUIEventManager> s_EventQueue(kMemInput, 16, "Managers", "GUIEventManager");

char* CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(ZORVA_MALLOC(kMemInput, size));
    std::memcpy(copy, text, size);
    return copy;
}

void FreeText(char* text)
{
    if (text != nullptr)
        ZORVA_FREE(kMemInput, text);
}

bool IsDroppedType(int32_t type)
{
    switch (type)
    {
    case 9:
    case 10:
    case 11:
    case 15:
    case 16:
    case 20:
    case 21:
        return true;
    default:
        return false;
    }
}
} // namespace

EventRecord::EventRecord(int32_t display)
    : type(kIgnore), mousePosition(0, 0), delta(0, 0), button(0), modifiers(0), pressure(0), clickCount(0),
      character(0), keyCode(0), displayIndex(display), commandName(nullptr), flags(0)
{
}

EventRecord::EventRecord(const EventRecord& other)
{
    // This also copies the other record's text pointer, which the next line must replace, or both
    // destructors would free the same text.
    std::memcpy(static_cast<void*>(this), &other, sizeof(EventRecord));
    commandName = CopyText(other.commandName);
}

EventRecord& EventRecord::operator=(const EventRecord& other)
{
    // Without this test, self-assignment would free the text before copying it.
    if (this == &other)
        return *this;
    FreeText(commandName);
    std::memcpy(static_cast<void*>(this), &other, sizeof(EventRecord));
    commandName = CopyText(other.commandName);
    return *this;
}

EventRecord::~EventRecord()
{
    FreeText(commandName);
}

void EventRecord::SetCommandName(const char* name)
{
    FreeText(commandName);
    commandName = CopyText(name);
}

void GUIEventManager::QueueEvent(const EventRecord& event)
{
    if (IsDroppedType(event.type))
        return;
    m_Events.push_back(event);
    // An event with a display index out of range is still queued but becomes no display's current
    // event.
    if (event.displayIndex >= 0 && event.displayIndex < kDisplayCount)
    {
        m_Current[event.displayIndex] = event;
        m_HasCurrent[event.displayIndex] = true;
    }
}

const EventRecord* GUIEventManager::GetCurrentEventForDisplay(int display) const
{
    if (display < 0 || display >= kDisplayCount || !m_HasCurrent[display])
        return nullptr;
    // Points into the manager's own storage: the next event queued for this display overwrites it.
    return &m_Current[display];
}

bool GUIEventManager::PopEvent(EventRecord& out)
{
    if (m_Events.empty())
        return false;
    // Copied before the pop destroys the front record and its text; on an empty queue the output
    // is left untouched.
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

GUIEventManager& GetEventQueue()
{
    return *s_EventQueue.Get();
}
