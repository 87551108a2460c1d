#pragma once
// Start-up registration of every type, before numbering (main thread).

// The plain value types that messages and serialization name (int, bool, float, Collision, ...).
void RegisterBuiltinTypes();
// The built-in value types, the core classes, then every engine module's classes
// (ModuleManager::Load).
void RegisterAllClasses();
