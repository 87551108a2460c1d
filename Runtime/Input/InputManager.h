#pragma once
// InputManager: the project-wide manager (context slot 1) of the legacy input. Besides input it
// holds the application's stop and quit requests, which the host's calls and scripts set and the
// next frame acts on. Main thread.
#include <cstdint>

#include "Runtime/BaseClasses/GlobalGameManager.h"

class InputManager : public GlobalGameManager
{
    OXLEN_DECLARE_OBJECT(InputManager, GlobalGameManager)
    // No stored fields yet: the axes come with the input itself.
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    InputManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    // A quit is a stop too.
    void RequestQuit(int32_t exitCode)
    {
        m_StopRequested = true;
        m_QuitRequested = true;
        m_ExitCode = exitCode;
    }
    // An unload of the application.
    void RequestStop() { m_StopRequested = true; }
    void ClearStopAndQuit()
    {
        m_StopRequested = false;
        m_QuitRequested = false;
        m_ExitCode = 0;
    }
    bool IsStopRequested() const { return m_StopRequested; }
    bool IsQuitRequested() const { return m_QuitRequested; }
    int32_t GetExitCode() const { return m_ExitCode; }

protected:
    ~InputManager() override = default;

private:
    bool m_StopRequested = false;
    bool m_QuitRequested = false;
    int32_t m_ExitCode = 0;
};

// Slot 1; the manager must exist.
InputManager& GetInputManager();
// Null before the managers are loaded.
InputManager* GetInputManagerPtr();
