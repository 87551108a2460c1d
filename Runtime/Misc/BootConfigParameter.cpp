#include "Runtime/Misc/BootConfigParameter.h"

namespace BootConfig
{
LinkedParameter* LinkedParameter::g_FirstParameter = nullptr;
LinkedParameter* LinkedParameter::g_LastParameter = nullptr;

LinkedParameter::LinkedParameter()
{
    if (g_LastParameter != nullptr)
        g_LastParameter->m_Next = this;
    else
        g_FirstParameter = this;
    g_LastParameter = this;
}

LinkedParameter::~LinkedParameter()
{
    LinkedParameter* previous = nullptr;
    LinkedParameter* current = g_FirstParameter;
    while (current != nullptr && current != this)
    {
        previous = current;
        current = current->m_Next;
    }
    if (current == nullptr)
        return;

    if (previous != nullptr)
        previous->m_Next = m_Next;
    else
        g_FirstParameter = m_Next;
    if (g_LastParameter == this)
        g_LastParameter = previous;
}
} // namespace BootConfig
