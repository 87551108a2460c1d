#pragma once
// Cloning: a run-time copy of an object. A game object, or any component of one, is copied with its
// whole game-object subtree; any other object alone. References between the copied objects lead to
// the copies; references to anything outside keep pointing at the originals. The returned clone is
// named after its source with "(Clone)" appended. Main thread.
class Object;
class Transform;
struct Vector3f;
struct Quaternionf;

// Each returns the clone of the source, or null (a clone that destroyed itself while awakened).
Object* CloneObject(Object& source);
// Under the parent with the local values of the source, or with its world pose when
// worldPositionStays. A persistent parent is refused with an error: the clone has no parent.
Object* CloneObject(Object& source, Transform& parent, bool worldPositionStays);
// At the world position and rotation (an object without a transform is only cloned).
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// Under the parent at the world position and rotation; a persistent parent, or one being destroyed,
// is refused with an error and the clone has no parent.
Object* InstantiateObject(Object& source, Transform& parent, const Vector3f& position, const Quaternionf& rotation);
