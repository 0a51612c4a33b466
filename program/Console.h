#pragma once

// A GUI-subsystem program has no console of its own. Started from one, it
// writes its standard output and error there; started with redirected
// handles, it keeps them.
void ConnectToConsole();
