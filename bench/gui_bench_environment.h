#pragma once

// The toolkit for a window benchmark, started as the program starts it:
// fonts registered before any window, then the theme registry. Without a
// display `started()` is false and the window benchmarks are left out.

#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>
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

// The whole main of a benchmark of offscreen paints: the toolkit started,
// the dark blue theme, every registered benchmark. Fails without a display.
inline int runPaintBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const GuiBenchEnvironment toolkit(argc, argv);
    if (!toolkit.started()) {
        std::fprintf(stderr, "the toolkit could not start: is DISPLAY set (run under Xvfb)?\n");
        return 1;
    }
    appearance::selectTheme(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
