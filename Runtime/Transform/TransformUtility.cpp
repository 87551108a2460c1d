#include "Runtime/Transform/TransformUtility.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/QuaternionRotations.h"
#include "Runtime/Transform/Transform.h"

const char* const kTransformChildOutOfBoundsMessage = "Transform child out of bounds";

bool SetParent(Transform* transform, Transform* parent, bool worldPositionStays)
{
    return transform->SetParent(parent, worldPositionStays ? kSetParentKeepWorld : kSetParentKeepLocal);
}

Transform* GetChild(Transform* transform, int32_t index, const char** exceptionMessage)
{
    if (index < 0 || index >= transform->GetChildrenCount())
    {
        *exceptionMessage = kTransformChildOutOfBoundsMessage;
        return nullptr;
    }
    return &transform->GetChild(index);
}

void DetachChildren(Transform* transform)
{
    while (transform->GetChildrenCount() > 0)
    {
        Transform& child = transform->GetChild(0);
        // Detaching a child whose link leads elsewhere would not shorten this list.
        if (child.GetParent() != transform)
        {
            DebugStringToFile("Transform is in the children lists, but its parent is null. Are you trying to access "
                              "scene objects from assets (ScriptableObject.OnValidate)?",
                              __FILE__, __LINE__, -1, kLogModeError, child.GetInstanceID());
            return;
        }
        if (!child.SetParent(nullptr, kSetParentKeepWorld))
            return;
    }
}

void Internal_LookAt(Transform* transform, const Vector3f& worldPosition, const Vector3f& worldUp)
{
    const Vector3f direction = worldPosition - transform->GetPosition();
    Quaternionf rotation;
    if (!LookRotationToQuaternion(direction, worldUp, &rotation))
    {
        const float length = Magnitude(direction);
        if (!(length > 0.00001f))
            return;
        Matrix3x3f turn;
        turn.SetFromToRotation(Vector3f::zAxis, direction / length);
        MatrixToQuaternion(turn, rotation);
    }
    transform->SetRotation(rotation);
}
