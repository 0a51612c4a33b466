#include <windows.h>

#include "framework/WinApp.h"
#include "program/Console.h"

// The program takes no command line. Started from a console, its messages
// go there as well as to its log.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ConnectToConsole();
    return AfxWinMain(instance);
}
