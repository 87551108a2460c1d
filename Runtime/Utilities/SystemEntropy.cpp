#include "Runtime/Utilities/SystemEntropy.h"

#include <fcntl.h>
#include <unistd.h>

bool GetSystemEntropy(uint8_t* buffer, size_t size)
{
    int file = open("/dev/urandom", O_RDONLY);
    if (file < 0)
        file = open("/dev/random", O_RDONLY | O_NONBLOCK);
    if (file < 0)
        return false;
    const ssize_t count = read(file, buffer, size);
    close(file);
    return count >= 0 && size_t(count) == size;
}
