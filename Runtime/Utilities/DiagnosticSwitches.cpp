#include "Runtime/Utilities/DiagnosticSwitches.h"

namespace
{
constexpr uint32_t kFixed = DiagnosticSwitch::kNoFlags;
constexpr uint32_t kScriptable = DiagnosticSwitch::kCanChangeAtRuntime;
} // namespace

DiagnosticSwitchImpl<bool> gDiagForceDebugAllocator("gDiagForceDebugAllocator", "-diag-force-debug-allocator",
                                                    "Force use of the debug allocator for all memory allocations",
                                                    "Core", kFixed, false);
DiagnosticSwitchImpl<bool>
    gDiagForceSystemAllocator("gDiagForceSystemAllocator", "-diag-force-system-allocator",
                              "Disable managing of allocations in and force use of native system allocations.", "Core",
                              kFixed, false);
DiagnosticSwitchImpl<bool> gDiagJobTempMemoryLeakValidation("gDiagJobTempMemoryLeakValidation",
                                                            "-diag-job-temp-memory-leak-validation",
                                                            "Enable leak checking for job temp allocator.", "Core",
                                                            kFixed, false);
DiagnosticSwitchImpl<bool> gDiagTempMemoryLeakValidation("gDiagTempMemoryLeakValidation",
                                                         "-diag-temp-memory-leak-validation",
                                                         "Enable leak checking for temp allocator.", "Core", kFixed,
                                                         false);

DiagnosticSwitchImpl<bool> gDiagPrintTextureLifetimeInfo("gDiagPrintTextureLifetimeInfo",
                                                         "-diag-print-texture-lifetime-info",
                                                         "Print lifetime information of textures to the console",
                                                         "Core", kFixed, false);
DiagnosticSwitchImpl<bool> gDiagUseProfilerMarkersDuringAssetGarbageCollection(
    "gDiagUseProfilerMarkersDuringAssetGarbageCollection", "-diag-use-profiler-markers-during-asset-garbage-collection",
    "Use Profiler markers during Asset Garbage Collection. Can deadlock in rare scenarios", "Core", kFixed, false);

DiagnosticSwitchImpl<unsigned int> gDiagMemorySnapshotBlockSize("gDiagMemorySnapshotBlockSize",
                                                                "-diag-memory-snapshot-block-size",
                                                                "Memory capture TSLA block size.", "Core", kFixed,
                                                                4 * 1024 * 1024, 128 * 1024, 1024 * 1024 * 1024);
DiagnosticSwitchImpl<unsigned int> gDiagMemorySnapshotBlockCount("gDiagMemorySnapshotBlockCount",
                                                                 "-diag-memory-snapshot-block-count",
                                                                 "Memory capture TSLA max block count.", "Core", kFixed,
                                                                 64, 1, 64);

// The description ends in a blank.
DiagnosticSwitchImpl<bool>
    gDiagErrorOnMainThreadPMLocks("gDiagErrorOnMainThreadPMLocks", "-diag-error-on-main-thread-pm-locks",
                                  "PersistentManager mutex locks on the main thread will be treated as errors ", "Core",
                                  kScriptable, false);
DiagnosticSwitchImpl<bool> gDiagContentFileDebug("gDiagContentFileDebug", "-diag-content-file-debug",
                                                 "Enables detailed logging of ContentFile operations", "ContentLoad",
                                                 kScriptable, false);

DiagnosticSwitchImpl<bool> gDiagSendAnalyticsEventsImmediately(
    "gDiagSendAnalyticsEventsImmediately", "-diag-send-analytics-events-immediately",
    "Send OxlenAnalytics events immediately instead of queuing them up to send in batches", "OxlenAnalytics",
    kScriptable, false);

DiagnosticSwitchImpl<bool>
    gDiagTextAlignment("gDiagTextAlignment", "-diag-text-alignment",
                       "Enables a checkerboard pattern that can be used to debug text alignment.", "TextRendering",
                       kFixed, false);
DiagnosticSwitchImpl<bool> gDiagPrintOpenTypeLayoutTables("gDiagPrintOpenTypeLayoutTables",
                                                          "-diag-print-open-type-layout-tables",
                                                          "Prints out the OpenType Layout Tables contents",
                                                          "TextCoreFontEngine", kScriptable, false);
