#pragma once

#include <memory>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>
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
    int OnExit() override;

private:
    // SIGTERM, SIGINT and SIGHUP (logout, `kill`, Ctrl+C, a closed terminal),
    // run from the event loop: the close that cannot be refused, begun once.
    static void OnTerminationSignal(int signal);
    // Ends the innermost modal dialog, round by round, until no nested loop
    // runs, then closes the frame without a question.
    void CloseWithoutQuestion();

    wxWeakRef<wxFrame> mainFrame;
    wxTimer closeRetry;
    bool closingOnSignal = false;
    // Released in reverse order: scheduler first, theme registry last.
    std::unique_ptr<appearance::ThemeRegistry> themeRegistry;
    std::unique_ptr<SingleInstanceLock> instanceLock;
    std::shared_ptr<AppConfig> config;
    std::shared_ptr<DatabaseManager> database;
    std::unique_ptr<ScanScheduler> scheduler;
};

wxDECLARE_APP(App);
