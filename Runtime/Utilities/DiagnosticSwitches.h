#pragma once
// The engine's diagnostic switches of plain values. Switches whose value is an enumeration are
// declared by the owners of their enum types.
#include "Runtime/Utilities/DiagnosticSwitchImpl.h"

// Memory manager and allocators.
extern DiagnosticSwitchImpl<bool> gDiagForceDebugAllocator;
extern DiagnosticSwitchImpl<bool> gDiagForceSystemAllocator;
extern DiagnosticSwitchImpl<bool> gDiagJobTempMemoryLeakValidation;
extern DiagnosticSwitchImpl<bool> gDiagTempMemoryLeakValidation;

// Textures and asset garbage collection.
extern DiagnosticSwitchImpl<bool> gDiagPrintTextureLifetimeInfo;
extern DiagnosticSwitchImpl<bool> gDiagUseProfilerMarkersDuringAssetGarbageCollection;

// Memory snapshots.
extern DiagnosticSwitchImpl<unsigned int> gDiagMemorySnapshotBlockSize;
extern DiagnosticSwitchImpl<unsigned int> gDiagMemorySnapshotBlockCount;

// Serialization and content loading.
extern DiagnosticSwitchImpl<bool> gDiagErrorOnMainThreadPMLocks;
extern DiagnosticSwitchImpl<bool> gDiagContentFileDebug;

// Analytics.
extern DiagnosticSwitchImpl<bool> gDiagSendAnalyticsEventsImmediately;

// Text rendering and the font engine.
extern DiagnosticSwitchImpl<bool> gDiagTextAlignment;
extern DiagnosticSwitchImpl<bool> gDiagPrintOpenTypeLayoutTables;
