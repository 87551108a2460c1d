#include "Tools/DataWriter/Tests/DataWriterTestSupport.h"

#include "Tools/DataWriter/DataWriterFile.h"

void DataWriterTest::SetUp()
{
    StartDataWriterEngine();
}

void DataWriterTest::TearDown()
{
    StopDataWriterEngine();
}

bool BuildDataWriterText(const std::string& text, dynamic_array<uint8_t>& file, DataWriterError& error)
{
    DataWriterDocument document;
    return ParseDataWriterText(text.data(), text.size(), document, error) && BuildDataWriterFile(document, file, error);
}
