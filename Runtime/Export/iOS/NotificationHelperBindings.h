#pragma once
// Native ends of the internal calls of ZorvaEngine.iOS.NotificationHelper: the release of the holders behind
// script notification objects.

typedef void NotificationHelper_Destroy_Function(void* holder);

NotificationHelper_Destroy_Function NotificationHelper_CUSTOM_DestroyLocal;
NotificationHelper_Destroy_Function NotificationHelper_CUSTOM_DestroyRemote;
