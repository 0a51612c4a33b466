#include <windows.h>

#include "framework/WinApp.h"

// The program takes no command line.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return AfxWinMain(instance);
}
