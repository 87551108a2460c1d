#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ExecuteSerializationCommands.h"

void ExecuteSerializationCommands(SerializationCommandProvider& provider, TransferBase& transfer,
                                  const GeneralMonoObject& target)
{
    RuntimeSerializationCommandInfo info{target, &provider, &transfer, nullptr};
    while (provider.current != provider.end)
    {
        const SerializationCommand* command = provider.current;
        provider.current = command + 1;
        provider.remaining = uint32_t(provider.end - provider.current);
        command->function(command->arguments, info);
    }
}

SerializationCommandProvider ProviderFor(const SerializationCommandList& commands)
{
    const uint32_t count = uint32_t(commands.size());
    return {commands.begin(), commands.begin(), commands.end(), count, count};
}

SerializationCommandProvider TakeNestedCommands(SerializationCommandProvider& running, int32_t count)
{
    const SerializationCommand* begin = running.current;
    const size_t available = size_t(running.end - begin);
    const size_t taken = count < 0 ? 0 : (size_t(count) < available ? size_t(count) : available);
    running.current = begin + taken;
    running.remaining = uint32_t(running.end - running.current);
    return {begin, begin, begin + taken, uint32_t(taken), uint32_t(taken)};
}
