#include "Runtime/Core/Compression/Tests/CompressionTestSupport.h"

#include <cstdlib>
#include <random>

#include <gtest/gtest.h>
#include <lzma/LzmaEnc.h>

namespace
{
void* EncoderAlloc(void*, size_t size)
{
    return malloc(size);
}

void EncoderFree(void*, void* address)
{
    free(address);
}

ISzAlloc g_EncoderAllocator = {EncoderAlloc, EncoderFree};
} // namespace

std::vector<uint8_t> MakeTestData(size_t size, uint32_t seed, bool compressible)
{
    static const char* const kWords[] = {"archive ", "block ", "chunk ", "data ", "engine ", "frame ", "stream "};
    std::mt19937 random(seed);
    std::vector<uint8_t> data;
    data.reserve(size);
    while (data.size() < size)
    {
        if (!compressible)
        {
            data.push_back(uint8_t(random()));
            continue;
        }
        const char* word = kWords[random() % 7];
        for (const char* c = word; *c != '\0' && data.size() < size; ++c)
            data.push_back(uint8_t(*c));
        if (random() % 5 == 0 && data.size() < size)
            data.push_back(uint8_t(random()));
    }
    return data;
}

std::vector<uint8_t> EncodeLzmaBlock(const std::vector<uint8_t>& data, bool endMarker, uint32_t dictionarySize)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = dictionarySize;
    props.numThreads = 1;

    std::vector<uint8_t> block(LZMA_PROPS_SIZE + data.size() + data.size() / 2 + 1024);
    SizeT streamSize = block.size() - LZMA_PROPS_SIZE;
    SizeT propsSize = LZMA_PROPS_SIZE;
    const SRes result =
        LzmaEncode(block.data() + LZMA_PROPS_SIZE, &streamSize, data.data(), data.size(), &props, block.data(),
                   &propsSize, endMarker ? 1 : 0, nullptr, &g_EncoderAllocator, &g_EncoderAllocator);
    EXPECT_EQ(result, SZ_OK);
    EXPECT_EQ(propsSize, SizeT(LZMA_PROPS_SIZE));
    block.resize(LZMA_PROPS_SIZE + streamSize);
    // Exactly sized, so that the sanitizer sees any read past the end.
    block.shrink_to_fit();
    return block;
}
