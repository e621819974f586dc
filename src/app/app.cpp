#include "app/app.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "app/app_paths.h"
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
#include "scan/scan_scheduler.h"
#include "ui/controls/message_dialog.h"
#include "ui/main/main_frame.h"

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

    instanceLock = std::make_unique<SingleInstanceLock>(singleInstanceLockName());
    if (instanceLock->isAlreadyRunning()) {
        gLogger.log(LogLevels::Info, "single instance: another Tallowbrook already holds the lock - aborting startup");
        ui::MessageDialog::ShowInfo(nullptr, "Tallowbrook", "Tallowbrook is already running.");
        return false;
    }

    const std::filesystem::path dbFile = databasePath();
    database = std::make_shared<DatabaseManager>();
    // A data folder that cannot be made is reported with its own reason: the
    // open below would only fail without one.
    const bool folderReady =
        makeFolders(dbFile.parent_path(), std::filesystem::perms::all, folderError);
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
    scheduler->start();
    return true;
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
