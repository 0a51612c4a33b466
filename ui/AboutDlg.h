#pragma once

#include "framework/Dialog.h"

// Help > About: the icon, "Kelvaro Version" and the version, and OK.
class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
