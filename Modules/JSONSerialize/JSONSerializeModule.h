#pragma once
// The JSON module's parts in the module table: its internal calls, and at initialisation the hooks
// through which the managed-object serialization builds its JSON command lists (removed again at
// clean-up).
void ExportJSONSerializeBindingsNew();
void InitializeJSONSerializeModule();
void CleanupJSONSerializeModule();
