#pragma once
// Native ends of the internal calls of ZorvaEngine.iOS.NotificationHelper: the release of the holders behind
// script notification objects.

typedef void NotificationHelper_DestroyLocal_Function(void* holder);
typedef void NotificationHelper_DestroyRemote_Function(void* holder);

NotificationHelper_DestroyLocal_Function NotificationHelper_CUSTOM_DestroyLocal;
NotificationHelper_DestroyRemote_Function NotificationHelper_CUSTOM_DestroyRemote;

void Register_ZorvaEngine_iOS_NotificationHelper_DestroyLocal();
void Register_ZorvaEngine_iOS_NotificationHelper_DestroyRemote();
