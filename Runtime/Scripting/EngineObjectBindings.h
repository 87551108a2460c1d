#pragma once
// The internal calls of the managed classes OxlenEngine.Object, OxlenEngine.GameObject and
// OxlenEngine.Transform that the scripting layer itself serves: names, destruction, finding objects
// by type, tags and positions. Registered with the runtime once it is bound.

// Registers every wrapper under its managed name ("OxlenEngine.Object::GetName", ...).
void RegisterEngineObjectBindings();
