#pragma once
// The application delegate that turns a local notification's chosen action into a message to a script
// object. The action identifier reads "object:method:argument"; it is sent once the engine has said it
// takes script messages ("ZorvaReady"), and actions that come earlier wait for that. Main thread.

#include "Classes/ZorvaAppController.h"

class LocalNotificationAppController : public ZorvaAppController
{
public:
    void handleActionWithIdentifier(const std::string& identifier, const ios::LocalNotificationInfo& notification,
                                    const std::function<void()>& completionHandler) override;
    // Sends the message and runs one player-loop step without presenting, then calls the completion handler
    // (when there is one); before "ZorvaReady" it waits for it instead.
    void notifyZorvaOfAction(const std::string& identifier, const ios::LocalNotificationInfo& notification,
                             const std::function<void()>& completionHandler);
};

// Whether "ZorvaReady" has been seen; never cleared.
bool ZorvaLocalNotificationEngineReady();
// Forgets it (tests).
void ZorvaResetLocalNotificationEngineReady();
