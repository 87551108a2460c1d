#include "PlatformDependent/iPhonePlayer/GameCenter.h"

namespace GameCenter
{
// No game-service request queues a result yet: the GameKit requests and the script calls that
// receive their results come with the managed runtime. Until then the queue is always empty.
void ExecuteGameCenterCallbacks() {}
} // namespace GameCenter
