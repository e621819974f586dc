#pragma once

#include <memory>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/weakref.h>

class AppConfig;
class DatabaseManager;
class ScanScheduler;
class SingleInstanceLock;
namespace appearance {
class ThemeRegistry;
}

// The application object: builds everything in a fixed order at start-up,
// owns the long-lived objects and takes them down again at exit.
class App : public wxApp {
public:
    App();
    ~App() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

private:
    // SIGTERM, SIGINT and SIGHUP (logout, `kill`, Ctrl+C, a closed terminal),
    // run from an event loop or from a step of the start: the close that
    // cannot be refused. It goes through the main window's one close path;
    // before that window exists it ends the start.
    static void OnTerminationSignal(int signal);
    // Runs the handler of a signal that came since the last step of the
    // start; true when one ended the start.
    bool StartEndedBySignal();

    wxWeakRef<wxFrame> mainFrame;
    bool closingOnSignal = false;
    bool startEnded = false;
    // Released in reverse order: scheduler first, theme registry last.
    std::unique_ptr<appearance::ThemeRegistry> themeRegistry;
    std::unique_ptr<SingleInstanceLock> instanceLock;
    std::shared_ptr<AppConfig> config;
    std::shared_ptr<DatabaseManager> database;
    std::unique_ptr<ScanScheduler> scheduler;
};

wxDECLARE_APP(App);
