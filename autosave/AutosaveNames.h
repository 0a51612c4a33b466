#pragma once

// The auto-saver's named objects, per session like the viewer's. Clients
// read the mutex's name from the client header, which a test holds equal.

// Held while an auto-saver runs: it then holds the one registration.
constexpr char kInstanceMutex[] = "Mutex-KelvaroAutosave";
// Signalled to end it (--stop).
constexpr char kExitEvent[] = "Exit-KelvaroAutosave";
// Signalled by a second process (the Start menu's "Kelvaro settings"): the
// running auto-saver opens its settings window.
constexpr char kSettingsEvent[] = "Settings-KelvaroAutosave";
// The class of the notification icon's hidden window, the one top-level
// window of a running auto-saver, by which another program finds it.
constexpr char kTrayWindowClass[] = "KelvaroAutosaveTray";
