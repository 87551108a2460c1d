#pragma once
// Whether the world is playing: true from start-up.
class Object;

bool IsWorldPlaying();
void SetIsWorldPlaying(bool playing);
bool IsPlaying(const Object& object);
