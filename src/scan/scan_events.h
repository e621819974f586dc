#pragma once

#include <wx/event.h>

// The scheduler's notifications to the main window, carried by plain command
// events with id 0 and delivered on the GUI thread.
wxDECLARE_EVENT(EVT_SCAN_PASS_STARTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_SCAN_PASS_COMPLETE, wxCommandEvent);
wxDECLARE_EVENT(EVT_SCAN_RESULTS, wxCommandEvent);
