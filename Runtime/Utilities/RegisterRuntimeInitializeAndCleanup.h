#pragma once
// Start-up and shutdown work of engine globals. Each global declares one record as a static
// object; constructing it at load time only links it into one global list (nothing runs and
// nothing is allocated, so records may exist before the memory manager). Engine start runs the
// initialise functions sorted by order number (ties by record address) and engine shutdown runs
// the clean-up functions in exactly the reverse order. Main thread only; the list has no lock.
#include <cstdint>

class RegisterRuntimeInitializeAndCleanup
{
public:
    using CallbackFunction = void (*)(void* userData);

    // Either function may be null.
    RegisterRuntimeInitializeAndCleanup(CallbackFunction initialize, CallbackFunction cleanup, int32_t order = 0,
                                        void* userData = nullptr);
    // Unlinks the record without calling its clean-up.
    ~RegisterRuntimeInitializeAndCleanup();
    RegisterRuntimeInitializeAndCleanup(const RegisterRuntimeInitializeAndCleanup&) = delete;
    RegisterRuntimeInitializeAndCleanup& operator=(const RegisterRuntimeInitializeAndCleanup&) = delete;

    // Whether a runs before b: smaller order number first, equal numbers by ascending address.
    static bool Sort(const RegisterRuntimeInitializeAndCleanup* a, const RegisterRuntimeInitializeAndCleanup* b);

    // Initialises every record that has not been initialised yet and marks all of them.
    static void ExecuteInitializations();
    // Cleans up every marked record in reverse order and unmarks all of them.
    static void ExecuteCleanup();

    // For owners whose work already happened outside a run (a lazily built global used early): the
    // next clean-up run then includes the record.
    void MarkInitialized() { m_Initialized = true; }

    // The most recently registered record (the head of the list), or null.
    static RegisterRuntimeInitializeAndCleanup* s_LastRegistered;

private:
    template <typename Visit>
    static void ForEachSorted(bool reverse, Visit visit);

    int32_t m_Order;
    void* m_UserData;
    CallbackFunction m_Initialize;
    CallbackFunction m_Cleanup;
    bool m_Initialized;
    RegisterRuntimeInitializeAndCleanup* m_Next; // registered before this one
    RegisterRuntimeInitializeAndCleanup* m_Prev; // registered after this one
};
