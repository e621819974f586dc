#include "app/app.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "app/app_paths.h"
#include "app/scheduler_start.h"
#include "app/single_instance_lock.h"
#include "app/termination_signals.h"
#include "appearance/headline_fonts.h"
#include "appearance/theme_registry.h"
#include "core/app_config.h"
#include "core/console_logger.h"
#include "core/database_manager.h"
#include "core/file_logger.h"
#include "core/languages.h"
#include "core/logger.h"
#include "core/target_store.h"
#include "platform/process_limits.h"
#include "scan/scan_scheduler.h"
#include "ui/controls/message_dialog.h"
#include "ui/main/inner_loops.h"
#include "ui/main/main_frame.h"

App::App() = default;

App::~App()
{
    ui::InnerLoops::Get().StopWatching();
}

bool App::OnInit()
{
    // Taken from the first moment: a signal while the program starts ends
    // the start at the next step below, with what was opened closed again.
    ui::InnerLoops::Get().StartWatching();
    for (int signal : kTerminationSignals)
        SetSignalHandler(signal, &App::OnTerminationSignal);
    releaseTerminationSignals();

    if (!wxApp::OnInit())
        return false;

    gLogger.addSink(std::make_shared<ConsoleLogger>(true));
    const std::filesystem::path logFile = logFilePath();
    std::error_code folderError;
    makeFolders(logFile.parent_path(), std::filesystem::perms::owner_all, folderError);
    gLogger.addSink(std::make_shared<FileLogger>(logFile.string()));
    raiseOpenFileLimit();
    if (StartEndedBySignal())
        return true;

    config = std::make_shared<AppConfig>();
    config->load();
    applyLanguage(config->getLanguage());
    appearance::registerHeadlineFonts();

    themeRegistry = std::make_unique<appearance::ThemeRegistry>();
    appearance::selectTheme(std::clamp(config->getTheme(), 0, 4));
    if (config->getSaturation() >= 0)
        appearance::setSaturationLevel(config->getSaturation());
    appearance::setBloomEnabled(config->getBloom());
    appearance::setBoldBordersEnabled(config->getBoldBorders());
    if (StartEndedBySignal())
        return true;

    // The lock lives beside the database it guards, so the data folder comes
    // first: private to the user, made before anything is opened in it. A
    // folder that cannot be made is reported with its own reason below: the
    // open would only fail without one.
    const std::filesystem::path dbFile = databasePath();
    const bool folderReady =
        makeFolders(dbFile.parent_path(), std::filesystem::perms::owner_all, folderError);
    instanceLock = std::make_unique<SingleInstanceLock>(singleInstanceLockName(), dbFile.parent_path());
    if (instanceLock->isAlreadyRunning()) {
        gLogger.log(LogLevels::Info, "single instance: another Tallowbrook already holds the lock - aborting startup");
        ui::MessageDialog::ShowInfo(nullptr, "Tallowbrook", _("Tallowbrook is already running."));
        return false;
    }
    if (StartEndedBySignal())
        return true;

    database = std::make_shared<DatabaseManager>();
    if (folderReady && database->open(dbFile.string())) {
        database->initialize();
        database->seedDefaultServices();
        database->seedDemoTargets();
        TargetStore::instance().setDatabase(database);
        gLogger.log(LogLevels::Info, "database opened: %s", dbFile.string().c_str());
    } else {
        std::string reason = folderReady ? database->lastError() : folderError.message();
        reason = (reason.empty() ? std::string() : reason + ": ") + dbFile.string();
        gLogger.log(LogLevels::Error, "database could not be opened: %s", reason.c_str());
    }
    // The last point: from here on a signal closes the main window.
    if (StartEndedBySignal())
        return true;

    auto* frame = new MainFrame(config.get(), database);
    frame->Show();

    scheduler = std::make_unique<ScanScheduler>(config, database, frame);
    frame->SetScheduler(scheduler.get());
    startScheduler(*scheduler);

    mainFrame = frame;
    return true;
}

bool App::StartEndedBySignal()
{
    CheckSignal();
    return startEnded;
}

int App::OnRun()
{
    // A start that a signal ended runs no event loop; OnExit closes what
    // was opened.
    if (startEnded)
        return 0;
    return wxApp::OnRun();
}

void App::OnTerminationSignal(int signal)
{
    App& app = wxGetApp();
    ui::InnerLoops::Get().RefuseFromNowOn();
    // A second signal while the first one's close runs adds nothing.
    if (!app.closingOnSignal) {
        app.closingOnSignal = true;
        gLogger.log(LogLevels::Info, "%s received: closing without a question", terminationSignalName(signal));
    }
    if (app.mainFrame) {
        app.mainFrame->Close(true);
        return;
    }
    // Still starting: a message box of the start returns at once.
    app.startEnded = true;
    ui::InnerLoops::Get().EndAll({});
}

int App::OnExit()
{
    if (scheduler) {
        scheduler->stop();
        scheduler.reset();
    }
    if (database)
        database->close();
    ui::InnerLoops::Get().StopWatching();
    return wxApp::OnExit();
}
