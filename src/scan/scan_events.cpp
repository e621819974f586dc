#include "scan/scan_events.h"

wxDEFINE_EVENT(EVT_SCAN_PASS_STARTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_SCAN_PASS_COMPLETE, wxCommandEvent);
wxDEFINE_EVENT(EVT_SCAN_RESULTS, wxCommandEvent);
