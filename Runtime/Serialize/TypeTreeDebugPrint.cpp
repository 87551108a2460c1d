// The text dump of a type tree, one line per node.
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/NumberText.h"

namespace
{
void AppendText(core::string& out, const char* label, const char* text)
{
    out.append(label);
    if (text != nullptr)
        out.append(text);
}

void AppendNumber(core::string& out, const char* label, int value)
{
    out.append(label);
    out.append(IntToString(value));
}
} // namespace

void TypeTreeIterator::DebugPrint(core::string& out, int indentation, int instructions) const
{
    if (IsNull())
        return;
    const TypeTreeNode& node = *GetNode();
    out.append(size_t(indentation), '\t');
    if (instructions & kDebugPrintName)
        AppendText(out, "", Name().c_str());
    if (instructions & kDebugPrintType)
        AppendText(out, " Type:", Type().c_str());
    if (instructions & kDebugPrintByteSize)
        AppendNumber(out, " ByteSize:", node.m_ByteSize);
    if (instructions & kDebugPrintMetaFlag)
        AppendNumber(out, " MetaFlag:", int(node.m_MetaFlag));
    if ((instructions & kDebugPrintByteOffset) && ByteOffset() != 0xFFFFFFFFu)
        AppendNumber(out, " Offset:", int(ByteOffset() & 0x7FFFFFFFu));
    if (instructions & kDebugPrintTypeFlags)
    {
        const char* const flagNames[] = {" IsArray", " IsRef", " IsRegistry", " IsArrayOfRefs"};
        for (int bit = 0; bit < 4; ++bit)
        {
            if (node.m_TypeFlags & (1 << bit))
                out.append(flagNames[bit]);
        }
    }
    if (instructions & kDebugPrintNodeIndex)
    {
        AppendNumber(out, " (node index: ", node.m_Index);
        out.append(")");
    }
    out.append("\n");
    for (TypeTreeIterator child = Children(); !child.IsNull(); child = child.Next())
        child.DebugPrint(out, indentation + 1, instructions);
}
