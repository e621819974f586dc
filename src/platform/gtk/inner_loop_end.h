#pragma once

class wxDialog;
class wxMenu;

namespace platform {

// Ends the loop of a file chooser that runs modally, as its Cancel button
// would: GTK's chooser is not ended by the toolkit's EndModal from outside.
void cancelFileChooser(wxDialog* chooser);

// Ends the loop of a popup menu that is shown, as Esc would.
void cancelPopupMenu(wxMenu* menu);

// Sends what was asked of the display so far at once, so that a window
// hidden just before the GUI thread blocks leaves the screen now.
void flushDisplay();

} // namespace platform
