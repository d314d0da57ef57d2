#pragma once
// Opens a URL with the system (scripts' Application.OpenURL). A text that makes no absolute URL opens
// nothing; whether the system could open it is not checked.

void ZorvaOpenURL(const char* url);
