#pragma once
// The script component behind the scripts' internal calls (IScriptComponent): installed by the
// script component's class initialisation, removed by its clean-up. Main thread.

void InstallDuviZaderadirScriptComponent();
void RemoveDuviZaderadirScriptComponent();
