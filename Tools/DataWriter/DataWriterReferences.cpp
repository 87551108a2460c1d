#include "Tools/DataWriter/DataWriterReferences.h"

#include <set>

#include "Tools/DataWriter/DataWriterNumbers.h"

namespace
{
const DataWriterValue* MemberValue(const DataWriterValue& value, const char* name)
{
    for (const DataWriterMember& member : value.members)
    {
        if (member.name == name)
            return &member.value;
    }
    return nullptr;
}

bool CheckValue(const DataWriterValue& value, const std::set<int64_t>& pathIDs, DataWriterError& error)
{
    int64_t fileIndex = 0, pathID = 0;
    if (ParseDataWriterReference(value, fileIndex, pathID) && fileIndex == 0 && pathID != 0 &&
        pathIDs.count(pathID) == 0)
    {
        error = {MemberValue(value, "id")->line,
                 "the reference names path id " + std::to_string(pathID) + ", which this file does not hold"};
        return false;
    }
    for (const DataWriterValue& element : value.elements)
    {
        if (!CheckValue(element, pathIDs, error))
            return false;
    }
    for (const DataWriterMember& member : value.members)
    {
        if (!CheckValue(member.value, pathIDs, error))
            return false;
    }
    return true;
}
} // namespace

// A reference is a structure of exactly "file" and "id"; a malformed one is the encoder's to report.
bool ParseDataWriterReference(const DataWriterValue& value, int64_t& fileIndex, int64_t& pathID)
{
    const DataWriterValue* file = MemberValue(value, "file");
    const DataWriterValue* id = MemberValue(value, "id");
    return value.kind == DataWriterValue::kStruct && value.members.size() == 2 && file != nullptr && id != nullptr &&
           ParseSignedWord(file->text, 0, INT32_MAX, fileIndex) &&
           ParseSignedWord(id->text, INT64_MIN, INT64_MAX, pathID);
}

bool CheckDataWriterLocalReferences(const DataWriterDocument& document, DataWriterError& error)
{
    std::set<int64_t> pathIDs;
    for (const DataWriterObject& object : document.objects)
        pathIDs.insert(object.pathID);
    for (const DataWriterObject& object : document.objects)
    {
        for (const DataWriterMember& field : object.fields)
        {
            if (!CheckValue(field.value, pathIDs, error))
                return false;
        }
    }
    return true;
}
