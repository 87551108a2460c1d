#include "Runtime/Logging/LogAssert.h"

int main(int, char**)
{
    LogString("oxlen-player: nothing to run yet");
    return 0;
}
