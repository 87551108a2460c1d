#pragma once
// Forwards player-connection events to the managed class PlayerConnection of
// OxlenEngine.Networking.PlayerConnection: connections made and lost, and the messages of every
// identifier a script subscribed to. One process-wide instance, made on first use while a player
// connection exists and destroyed after every object is cleaned up. Main thread, where the player
// connection dispatches its events.
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/OxlenGUID.h"

class PlayerConnectionManaged
{
public:
    // The instance, created and initialised on first use; null without a player connection.
    static PlayerConnectionManaged* Get();
    static PlayerConnectionManaged* GetIfExists();
    // Unregisters its shut-down call, destroys the instance and forgets it.
    static void CleanUp();

    virtual ~PlayerConnectionManaged();
    // Subscribes to the connection's connected and disconnected events.
    virtual void Initialize();

    // A second registration of an identifier is logged by the player connection.
    void Register(const OxlenGUID& messageId);
    // Removes the first subscription of the identifier and its handler.
    void Unregister(const OxlenGUID& messageId);
    size_t GetSubscriptionCount() const { return m_Subscriptions.size(); }

    PlayerConnectionManaged();
    PlayerConnectionManaged(const PlayerConnectionManaged&) = delete;
    PlayerConnectionManaged& operator=(const PlayerConnectionManaged&) = delete;

private:
    static void OnConnected(uint32_t playerId);
    static void OnDisconnected(uint32_t playerId, GeneralConnection::DisconnectReason reason);
    static void OnMessage(const GeneralConnection::MessageCallbackData& message);
    static void OnShutdown();

    dynamic_array<OxlenGUID> m_Subscriptions;
};
