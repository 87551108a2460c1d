#pragma once
// EditorExtension: the field-less base of game objects, components and named objects.
#include "Runtime/BaseClasses/Object.h"

class EditorExtension : public Object
{
    OXLEN_DECLARE_ABSTRACT_OBJECT(EditorExtension, Object)
public:
    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

protected:
    ~EditorExtension() override = default;
};
