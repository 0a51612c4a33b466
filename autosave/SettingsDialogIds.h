#pragma once

// The settings window's template and controls, shared by its resource
// script and its code (and the tests that drive it).

#define IDD_AUTOSAVE_SETTINGS 200
#define IDC_SETTINGS_KEEP 1001
#define IDC_SETTINGS_FOLDER 1002
#define IDC_SETTINGS_BROWSE 1003
#define IDC_SETTINGS_FORMAT 1004
#define IDC_SETTINGS_QUALITY_LABEL 1005
#define IDC_SETTINGS_QUALITY 1006
#define IDC_SETTINGS_NAME 1007
#define IDC_SETTINGS_NEXT_NAME 1008
#define IDC_SETTINGS_NOTIFY_ALL 1009
#define IDC_SETTINGS_NOTIFY_FAILURES 1010
#define IDC_SETTINGS_ALSO_SHOW 1011
#define IDC_SETTINGS_COPY 1012
#define IDC_SETTINGS_POLICY 1013
