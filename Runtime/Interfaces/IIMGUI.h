#pragma once
// The immediate-mode GUI module as seen by the rest of the engine. The implementation is installed
// by its module initialisation and cleared at its clean-up; a null pointer means the feature is
// absent and callers skip the work.
class IIMGUI
{
public:
    virtual ~IIMGUI() = 0;

    // The on-screen developer console of development players.
    virtual void ClearDeveloperConsole() = 0;
    virtual bool IsDeveloperConsoleVisible() const = 0;
    virtual void SetDeveloperConsoleVisible(bool visible) = 0;
};

inline IIMGUI::~IIMGUI() = default;

IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* implementation);
