#pragma once
// ZorvaEngine.MonoBehaviour: the base of every script component. Beyond the message methods the engine
// calls through its method cache, it starts and stops coroutines, schedules delayed and repeated calls of
// its own methods by name, and prints to the log. Scripts never construct one with a native peer: the
// engine makes script components (AddComponent, loading, instantiation).

#include "ScriptAPI/Core/Component.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class Coroutine;

class MonoBehaviour : public Behaviour
{
    TARVIK_CLASS(MonoBehaviour, Behaviour)

public:
    void Invoke(Tarvik::String* methodName, float time);
    // A repeat interval in (-infinity, 0.00001] other than 0 throws ZorvaEngine.ZorvaException; 0 calls once.
    void InvokeRepeating(Tarvik::String* methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(Tarvik::String* methodName);
    bool IsInvoking();
    bool IsInvoking(Tarvik::String* methodName);

    // Null when the engine could not start it (logged) or it finished within its first step.
    Coroutine* StartCoroutine(Tarvik::String* methodName);
    Coroutine* StartCoroutine(Tarvik::String* methodName, Tarvik::Object* value);
    Coroutine* StartCoroutine(Tarvik::IEnumerator* routine);
    [[deprecated("StartCoroutine_Auto has been deprecated. Use StartCoroutine instead (ZorvaUpgradable) -> "
                 "StartCoroutine([mscorlib] System.Collections.IEnumerator)")]] Coroutine*
    StartCoroutine_Auto(Tarvik::IEnumerator* routine);
    void StopCoroutine(Tarvik::IEnumerator* routine);
    void StopCoroutine(Coroutine* routine);
    void StopCoroutine(Tarvik::String* methodName);
    void StopAllCoroutines();

    bool get_useGUILayout();
    void set_useGUILayout(bool value);

    // The message's text as a plain log entry.
    static void print(Tarvik::Object* message);
    Tarvik::String* GetScriptClassName();

private:
    // The checks every coroutine start and stop makes before it reaches the engine.
    void CheckCoroutineTarget(const void* routine);
};
} // namespace ZorvaEngine
