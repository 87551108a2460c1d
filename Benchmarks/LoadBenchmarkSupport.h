#pragma once
// Shared by the benchmarks that load data files: the raw bound beside each load (the whole file
// read into memory with pread, warm page cache) and the clean-up between loads through the
// persistent manager (the file's objects destroyed and the file forgotten).
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/DynamicArray.h"

// The body of a pread benchmark of a file of `size` bytes; bytes per second count the file's bytes.
inline void RunPreadWholeFile(benchmark::State& state, const std::string& path, size_t size)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size);
    for (auto _ : state)
    {
        const int descriptor = open(path.c_str(), O_RDONLY);
        size_t done = 0;
        while (done < size)
        {
            const ssize_t read = pread(descriptor, buffer.data() + done, size - done, off_t(done));
            if (read <= 0)
                break;
            done += size_t(read);
        }
        close(descriptor);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// Destroys every object loaded from files (positive ids) and forgets the file at `path`.
inline void ForgetPersistentFileObjects(const std::string& path)
{
    dynamic_array<Object*> live(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Object>(), live, false);
    for (Object* object : live)
    {
        if (object->GetInstanceID() > 0)
            DestroySingleObject(object);
    }
    GetPersistentManager().UnloadStream(path.c_str(), true);
    GetPersistentManager().RemoveObjectsFromPath(path.c_str());
}
