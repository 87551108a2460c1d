// Feeds arbitrary bytes to the property-list reader (bundles' information dictionaries, the user
// defaults' file, settings bundles), in either form, and checks that what it reads writes back in
// both forms to lists that read as the same objects.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/QuietInitialize.h"
#include "Platform/Apple/PropertyList.h"

using fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const apple::Ref<apple::Object> list = apple::ReadPropertyList(data, size, error);
    Check(list || !error.empty());
    if (!list)
        return 0;
    for (const apple::PropertyListFormat format : {apple::PropertyListFormat::kXML, apple::PropertyListFormat::kBinary})
    {
        std::vector<uint8_t> bytes;
        Check(apple::WritePropertyList(*list, format, bytes, error));
        const apple::Ref<apple::Object> reread = apple::ReadPropertyList(bytes.data(), bytes.size(), error);
        Check(reread && reread->IsEqual(*list));
    }
    return 0;
}
