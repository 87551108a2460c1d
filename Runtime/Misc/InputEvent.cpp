#include "Runtime/Misc/InputEvent.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
char* CopyCommandName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(OXLEN_MALLOC(kMemString, size));
    memcpy(copy, name, size);
    return copy;
}

void FreeCommandName(char*& name)
{
    if (name != nullptr)
        OXLEN_FREE(kMemString, name);
    name = nullptr;
}
} // namespace

InputEvent::InputEvent()
    : type(kTypeNone), mousePosition(0, 0), delta(0, 0), pointerType(0), button(0), modifiers(0), pressure(1),
      twist(0), tilt(0, 0), penStatus(0), clickCount(0), character(0), keyCode(0), displayIndex(0),
      commandName(nullptr)
{
}

InputEvent::InputEvent(const InputEvent& other) : commandName(nullptr)
{
    CopyScalars(other);
    commandName = CopyCommandName(other.commandName);
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    CopyScalars(other);
    SetCommandName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    FreeCommandName(commandName);
}

void InputEvent::Init(int display)
{
    type = kTypeIgnore;
    mousePosition = Vector2f(0, 0);
    delta = Vector2f(0, 0);
    pointerType = 0;
    button = 0;
    modifiers = 0;
    pressure = 1;
    twist = 0;
    tilt = Vector2f(0, 0);
    penStatus = 0;
    clickCount = 0;
    character = 0;
    keyCode = 0;
    displayIndex = display;
    FreeCommandName(commandName);
}

void InputEvent::SetCommandName(const char* name)
{
    // Copied before the old name is freed: `name` may be this event's own (self-assignment).
    char* copy = CopyCommandName(name);
    FreeCommandName(commandName);
    commandName = copy;
}

void InputEvent::CopyScalars(const InputEvent& other)
{
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    pointerType = other.pointerType;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    twist = other.twist;
    tilt = other.tilt;
    penStatus = other.penStatus;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
}
