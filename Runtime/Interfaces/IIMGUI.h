#pragma once
// The immediate-mode GUI module as seen by the rest of the engine. The implementation is installed
// by its module initialisation and cleared at its clean-up; a null pointer means the feature is
// absent and callers skip the work.
class IIMGUI
{
public:
    virtual ~IIMGUI() = 0;
};

inline IIMGUI::~IIMGUI() = default;

IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* implementation);
