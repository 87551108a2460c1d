#pragma once
// The source position under which the virtual file system logs its own messages (access reports
// and move repairs), whichever file of the folder raises them.
inline constexpr char kVirtualFileSystemLogSource[] = "./Runtime/VirtualFileSystem/VirtualFileSystem";
