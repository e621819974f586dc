#pragma once

// The toolkit for a window benchmark, started as the program starts it:
// fonts registered before any window, then the theme registry. Without a
// display `started()` is false and the window benchmarks are left out.

#include <memory>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "appearance/headline_fonts.h"
#include "appearance/theme_registry.h"

class GuiBenchEnvironment {
public:
    GuiBenchEnvironment(int argc, char** argv)
    {
        wxApp::SetInstance(new App);
        int toolkitArgc = 1;
        char* toolkitArgv[] = {argv[0], nullptr};
        (void)argc;
        running = wxEntryStart(toolkitArgc, toolkitArgv) && wxTheApp->CallOnInit();
        if (!running)
            return;
        delete wxLog::SetActiveTarget(new wxLogStderr);
        appearance::registerHeadlineFonts();
        themes = std::make_unique<appearance::ThemeRegistry>();
    }
    ~GuiBenchEnvironment()
    {
        if (!running)
            return;
        wxTheApp->ProcessIdle();
        themes.reset();
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    GuiBenchEnvironment(const GuiBenchEnvironment&) = delete;
    GuiBenchEnvironment& operator=(const GuiBenchEnvironment&) = delete;

    bool started() const { return running; }

private:
    class App : public wxApp {
    public:
        bool OnInit() override { return true; }
    };

    bool running = false;
    std::unique_ptr<appearance::ThemeRegistry> themes;
};
