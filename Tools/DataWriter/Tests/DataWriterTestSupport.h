#pragma once
// Shared by the data writer's tests: a fixture that starts the engine as the tool does (the start-up
// records, every class registered and numbered), and a helper that parses a text and builds its
// file.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Utilities/DynamicArray.h"
#include "Tools/DataWriter/DataWriterText.h"

class DataWriterTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// Whether the text parses and builds; `error` names the fault otherwise.
bool BuildDataWriterText(const std::string& text, dynamic_array<uint8_t>& file, DataWriterError& error);
