#include <windows.h>

#include "ViewerLog.h"
#include "framework/WinApp.h"
#include "program/Console.h"
#include "program/FailureLog.h"

// The program takes no command line. Started from a console, its messages
// go there as well as to its log; so do the window layer's failures.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ConnectToConsole();
    SetFailureSink([](const std::string& line) { ViewerLog().Line(line); });
    return AfxWinMain(instance);
}
