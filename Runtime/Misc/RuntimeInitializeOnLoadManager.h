#pragma once
// The static script methods marked to run at fixed points of start-up, as the build collected them (global
// manager slot 16). Each phase has two ordered lists of indices into the method records: the engine's own
// script packages first, then the game's. The manager hooks the phases into the start-up and scene-load
// callbacks and calls the listed methods of a phase in list order.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AwakeFromLoadQueue;
class ZorvaScene;

enum InitializeOnLoadPhase : int32_t
{
    kAfterSceneLoad = 0,
    kBeforeSceneLoad = 1,
    kAfterAssembliesLoaded = 2,
    kBeforeSplashScreen = 3,
    kInitializeOnLoadPhaseCount = 4,
};

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(RuntimeInitializeOnLoadManager, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    struct ClassInfo
    {
        int32_t m_AssemblyNameIndex = 0;
        int32_t m_NamespaceIndex = 0;
        core::string m_ClassName;
        int32_t m_NumOfMethods = 0;
        int32_t m_MethodIndex = 0;
        bool m_IsZorvaClass = false;

        static const char* GetTypeString() { return "ClassInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct ClassMethodInfo
    {
        int32_t m_ClassIndex = 0;
        core::string m_MethodName;
        int32_t m_OrderNumber = 0;

        static const char* GetTypeString() { return "ClassMethodInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    typedef dynamic_array<int32_t> OrderList;

    RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Runs the phase's engine-package list, then its game list; other phases do nothing.
    void ExecuteInitializeOnLoad(int phase);

    static void OnBeforeSceneAwake(ZorvaScene* scene, AwakeFromLoadQueue* queue, int loadMode);
    static void OnEngineGraphicsInitialized();
    static void OnBeforeFirstSceneLoad();
    // Scene loads of these modes run the scene phases (the first scene's mode among them).
    static bool RunsScenePhases(int loadMode);

    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<core::string> m_NamespaceNames;
    dynamic_array<ClassInfo> m_ClassInfos;
    dynamic_array<ClassMethodInfo> m_ClassMethodInfos;
    // Per phase: the engine-package list and the game list.
    OrderList& EngineList(int phase) { return *m_Lists[phase][0]; }
    OrderList& GameList(int phase) { return *m_Lists[phase][1]; }

private:
    void ExecuteMethodList(const OrderList& list);

    OrderList m_BeforeZorvaMethodExecutionOrders;
    OrderList m_AfterZorvaMethodExecutionOrders;
    OrderList m_BeforeMethodExecutionOrders;
    OrderList m_AfterMethodExecutionOrders;
    OrderList m_AfterAssembliesLoadedZorvaMethodExecutionOrders;
    OrderList m_AfterAssembliesLoadedMethodExecutionOrders;
    OrderList m_BeforeSplashScreenZorvaMethodExecutionOrders;
    OrderList m_BeforeSplashScreenMethodExecutionOrders;
    OrderList* m_Lists[kInitializeOnLoadPhaseCount][2];
};

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
