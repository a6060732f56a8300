#pragma once
// GTK and the libraries under it warn on the terminal about the desktop
// they find (settings that cannot be stored without a session bus, themes,
// input methods); none of it is the user's concern.

namespace platform {

// From now on, toolkit warnings and notes go nowhere; criticals and errors
// (faults of the program) still reach the terminal, and G_MESSAGES_DEBUG
// brings everything back for a developer. Once is enough.
void KeepToolkitWarningsOffTerminal();

}  // namespace platform
