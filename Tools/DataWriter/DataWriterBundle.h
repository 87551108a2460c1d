#pragma once
// Bundle descriptions: the data writer's text of a bundle's objects, with lines that say what the
// bundle is (README, "Writing asset bundles"). The writer gives the serialized files the names the
// build gives them ("CAB-" and the hash of the bundle name; "BuildPlayer-" and the scene's name for
// a scene bundle), builds the bundle's `AssetBundle` object from the listed assets (container,
// preload table, dependencies), and packs the files into an archive. Between StartDataWriterEngine
// and StopDataWriterEngine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Tools/DataWriter/DataWriterText.h"

enum class DataWriterBundleCompression
{
    kNone,
    // Chunks of 128 KiB, each LZ4-compressed.
    kLz4,
    // One LZMA stream: the archive must be converted before it is read.
    kLzma,
};

struct DataWriterBundleAsset
{
    // As the container lists it (lower-cased there).
    std::string path;
    int64_t pathID = 0;
    int line = 0;
};

struct DataWriterBundle
{
    std::string name;
    int nameLine = 0;
    DataWriterBundleCompression compression = DataWriterBundleCompression::kLz4;
    std::vector<std::string> dependencies;
    // In the order of the text; one path may be listed with several objects (sub-assets).
    std::vector<DataWriterBundleAsset> assets;
    // Set for a scene bundle, whose objects are then the scene's.
    std::string scenePath;
    int sceneLine = 0;
    DataWriterDocument document;
};

// One serialized file of the archive.
struct DataWriterBundleFile
{
    std::string name;
    std::vector<uint8_t> bytes;
};

// The path id of the `AssetBundle` object in its file; the text's objects may not take it.
constexpr int64_t kDataWriterBundleObjectPathID = 1;

// Whether the text's first directive is "bundle".
[[nodiscard]] bool IsDataWriterBundleText(const char* text, size_t size);
[[nodiscard]] bool ParseDataWriterBundleText(const char* text, size_t size, DataWriterBundle& bundle,
                                             DataWriterError& error);
// The `AssetBundle` object of the bundle, as an object of the text form.
[[nodiscard]] bool MakeDataWriterBundleObject(const DataWriterBundle& bundle, DataWriterObject& object,
                                              DataWriterError& error);
// The serialized files in directory order: the one holding the `AssetBundle` object first.
[[nodiscard]] bool BuildDataWriterBundleFiles(const DataWriterBundle& bundle, std::vector<DataWriterBundleFile>& files,
                                              DataWriterError& error);
// Writes the archive of the files to the path (of the engine's file system); `crc` receives the
// CRC-32 of its uncompressed data.
[[nodiscard]] bool PackDataWriterBundle(const std::vector<DataWriterBundleFile>& files,
                                        DataWriterBundleCompression compression, const std::string& path,
                                        uint32_t& crc, DataWriterError& error);
// All of it: parses the description, starts the engine, builds the files and packs them at the
// output path (removed again on a failure), and stops the engine.
[[nodiscard]] bool WriteDataWriterBundle(const char* text, size_t size, const std::string& outputPath, uint32_t& crc,
                                         DataWriterError& error);
