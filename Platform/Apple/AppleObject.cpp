#include "Platform/Apple/AppleObject.h"

#include <cstdio>
#include <functional>

namespace apple
{
void Object::Release() const
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

size_t Object::Hash() const
{
    return std::hash<const void*>()(this);
}

std::string Object::Description() const
{
    char text[32];
    snprintf(text, sizeof(text), "<object %p>", static_cast<const void*>(this));
    return text;
}
} // namespace apple
