#pragma once
// Oxlen::Component: the base of everything a game object is made of. It links back to its game
// object (null while detached) and has the operations the game object drives: the messages it
// supports, destruction notice, deactivation and the enabled state. A detached component is named
// after its class and messages sent to it go nowhere. Main thread.
#include <cstdint>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ImmediatePtr.h"

class GameObject;
class MessageIdentifier;
struct MessageData;

namespace Oxlen
{
class Component : public EditorExtension
{
    OXLEN_DECLARE_OBJECT(Component, EditorExtension)
public:
    Component(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    // The game object's name; the class name while detached.
    const char* GetName() const override;
    // Renames the game object; nothing while detached.
    void SetName(const char* name) override;

    // The messages this component handles, as a mask the game object combines.
    virtual uint32_t CalculateSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(uint32_t) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(DeactivateOperation) {}
    virtual bool HasEnabled() const { return false; }
    virtual bool GetEnabled() const { return true; }
    // A class without an enabled state warns and changes nothing.
    virtual void SetEnabled(bool enabled);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    // Stores the link and reports it to the profiler.
    void SetGameObjectInternal(GameObject* gameObject);

    // Through the game object to all of its components; nothing while detached.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);

    // "m_GameObject", left out under kTransferSkipHierarchy.
    OXLEN_DECLARE_OBJECT_SERIALIZE()

protected:
    ~Component() override = default;

private:
    ImmediatePtr<GameObject> m_GameObject;
};
} // namespace Oxlen
