/*
 * Starts the scheduler and turns a std::system_error, which std::thread throws when no thread can
 * be created, into a log line and a message box; exceptions of other types still reach the caller.
 */
#include "app/scheduler_start.h"

#include <system_error>

#include <wx/intl.h>

#include "core/logger.h"
#include "scan/scan_scheduler.h"
#include "ui/controls/message_dialog.h"

void startScheduler(ScanScheduler& scheduler)
{
    try {
        scheduler.start();
    } catch (const std::system_error& e) {
        gLogger.log(LogLevels::Error, "Scan scheduler could not start: %s", e.what());
        ui::MessageDialog::ShowError(nullptr, "Tallowbrook",
                                     _("The scan could not start: the system gives Tallowbrook no more threads. "
                                       "No host is probed until Tallowbrook is started again."));
    }
}
