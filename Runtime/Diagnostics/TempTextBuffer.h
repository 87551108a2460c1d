#pragma once
// A growing, zero-terminated text under the temporary memory label: the texts that the log path and
// the stack-trace routines build (stack traces, messages with an added newline).
#include <cstddef>

class TempTextBuffer
{
public:
    TempTextBuffer() = default;
    ~TempTextBuffer();
    TempTextBuffer(TempTextBuffer&& other) noexcept;
    TempTextBuffer& operator=(TempTextBuffer&& other) noexcept;
    TempTextBuffer(const TempTextBuffer&) = delete;
    TempTextBuffer& operator=(const TempTextBuffer&) = delete;

    void Append(const char* text, size_t length);
    void Append(const char* text);
    void Assign(const char* text);
    void Clear()
    {
        m_Size = 0;
        if (m_Data)
            m_Data[0] = '\0';
    }

    // Never null: an empty buffer reads as "".
    const char* c_str() const { return m_Data ? m_Data : ""; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }

private:
    void Reserve(size_t capacity);

    char* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0; // characters, not counting the terminator
};
