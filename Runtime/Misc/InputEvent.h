#pragma once
// InputEvent: one immediate-mode GUI event as it travels between the input layer, the GUI and
// scripts, field for field what the managed event class reads and writes. It owns its command name
// and its pen samples. Pen samples belong to the event that received them: copies start without.
#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

// One sample of a pen between two events.
struct PenData
{
    Vector2f position;
    Vector2f tilt;
    int penStatus = 0;
    float twist = 0;
    float pressure = 0;
    int contactType = 0;
    Vector2f deltaPos;
};

struct InputEvent
{
    // The managed event types this code sets itself.
    static constexpr int64_t kTypeIgnore = 11;
    static constexpr int64_t kTypeNone = 1003;

    InputEvent();
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // An ignored event on the display; the pen samples stay as they are.
    void Init(int display);
    // Replaces the command name with a copy of `name` (null clears it).
    void SetCommandName(const char* name);

    int64_t type;
    Vector2f mousePosition;
    Vector2f delta;
    int64_t pointerType;
    int button;
    int modifiers;
    float pressure;
    float twist;
    Vector2f tilt;
    int penStatus;
    dynamic_array<PenData> penSamples;
    int clickCount;
    uint16_t character;
    uint16_t keyCode;
    int displayIndex;
    char* commandName;

private:
    void CopyScalars(const InputEvent& other);
};
