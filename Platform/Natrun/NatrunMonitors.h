#pragma once
// Object monitors (Monitor.Enter, Wait, Pulse): made on an object's first lock and kept until
// shutdown, which frees them all.
namespace natrun
{
void ShutdownMonitors();
}
