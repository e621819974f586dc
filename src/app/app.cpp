#include "app/app.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <system_error>

#include <wx/dialog.h>
#include <wx/evtloop.h>

#include "app/app_paths.h"
#include "app/scheduler_start.h"
#include "app/single_instance_lock.h"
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
#include "ui/main/main_frame.h"

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
// A dialog's loop returns a moment after it was told to end.
constexpr int kCloseRetryMs = 20;

const char* signalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal";
    }
}

} // namespace

App::App() = default;

App::~App() = default;

bool App::OnInit()
{
    if (!wxApp::OnInit())
        return false;

    gLogger.addSink(std::make_shared<ConsoleLogger>(true));
    const std::filesystem::path logFile = logFilePath();
    std::error_code folderError;
    makeFolders(logFile.parent_path(), std::filesystem::perms::owner_all, folderError);
    gLogger.addSink(std::make_shared<FileLogger>(logFile.string()));
    raiseOpenFileLimit();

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
        ui::MessageDialog::ShowInfo(nullptr, "Tallowbrook", "Tallowbrook is already running.");
        return false;
    }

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

    auto* frame = new MainFrame(config.get(), database);
    frame->Show();

    scheduler = std::make_unique<ScanScheduler>(config, database, frame);
    frame->SetScheduler(scheduler.get());
    startScheduler(*scheduler);

    mainFrame = frame;
    closeRetry.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CloseWithoutQuestion(); }, closeRetry.GetId());
    for (int signal : kTerminationSignals)
        SetSignalHandler(signal, &App::OnTerminationSignal);
    return true;
}

void App::OnTerminationSignal(int signal)
{
    App& app = wxGetApp();
    // A second signal while the first one's close runs adds nothing.
    if (app.closingOnSignal)
        return;
    app.closingOnSignal = true;
    gLogger.log(LogLevels::Info, "%s received: closing without a question", signalName(signal));
    app.CloseWithoutQuestion();
}

void App::CloseWithoutQuestion()
{
    if (!mainFrame)
        return;
    // A modal dialog lives on the stack of the handler that runs it and
    // belongs to the frame, so the frame may go only once every dialog loop
    // has returned; only the innermost loop can be ended.
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        auto* dialog = dynamic_cast<wxDialog*>(node->GetData());
        if (dialog && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
            break;
        }
    }
    if (wxEventLoopBase::GetActive() != GetMainLoop()) {
        closeRetry.StartOnce(kCloseRetryMs);
        return;
    }
    mainFrame->Close(true);
}

int App::OnExit()
{
    if (scheduler) {
        scheduler->stop();
        scheduler.reset();
    }
    if (database)
        database->close();
    return wxApp::OnExit();
}
