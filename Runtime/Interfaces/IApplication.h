#pragma once
// The editor application: nothing installs it in the player, so GetIApplication always returns
// null.
class IApplication
{
public:
    virtual ~IApplication() = 0;
};

inline IApplication::~IApplication() = default;

IApplication* GetIApplication();
