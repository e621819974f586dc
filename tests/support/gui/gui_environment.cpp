/*
 * Builds and releases the theme registry around a run of window tests, and drives the toolkit's
 * loop by hand, since no main loop runs while a test body executes. The waiting helper and the
 * screenshot helper both rely on the same event pump.
 */
#include "support/gui/gui_environment.h"

#include <cstdlib>
#include <memory>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "appearance/headline_fonts.h"
#include "appearance/theme_registry.h"

namespace testsupport {

namespace {
std::unique_ptr<appearance::ThemeRegistry> g_themes;
} // namespace

void setUpGuiEnvironment()
{
    // As at the program's start-up: the headline fonts are registered before
    // any window or font exists, then the theme registry is built. A test
    // process that checks the registration itself sets TB_TEST_SKIP_FONTS.
    const char* skipFonts = std::getenv("TB_TEST_SKIP_FONTS");
    // An empty value counts as unset.
    if (!skipFonts || !*skipFonts)
        appearance::registerHeadlineFonts();
    g_themes = std::make_unique<appearance::ThemeRegistry>();
}

void tearDownGuiEnvironment()
{
    // Released explicitly while the toolkit is still up, not during static destruction.
    g_themes.reset();
}

void pumpEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        // GTK's queue is drained first, so that handlers queued by these events can run in the
        // same round.
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
        wxMilliSleep(5);
    }
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    // The condition is tested before the deadline, so one that already holds returns true without
    // pumping, even with a limit of 0.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pumpEvents(1);
    }
    return true;
}

std::string screenshotPath(const std::string& name)
{
    wxString dir;
    if (const char* env = std::getenv("TB_SCREENSHOT_DIR"); env && *env)
        dir = wxString::FromUTF8(env);
    else
        dir = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + "/screenshots";
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return (dir + "/" + wxString::FromUTF8(name) + ".png").utf8_string();
}

std::string saveScreenshot(wxWindow* window, const std::string& name)
{
    if (!window)
        return {};
    window->Show();
    window->Raise();
    window->Refresh();
    window->Update();
    // The 20 rounds sleep 5 ms each, giving the window at least 100 ms to be mapped and painted
    // before its pixels are read.
    pumpEvents(20);

    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    // There is no GDK window until the widget is realized.
    GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdkWindow)
        return {};
    const int width = gdk_window_get_width(gdkWindow);
    const int height = gdk_window_get_height(gdkWindow);
    // The picture comes as a new reference, which must be dropped whether or not saving succeeds.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdkWindow, 0, 0, width, height);
    if (!pixbuf)
        return {};

    const std::string path = screenshotPath(name);
    const gboolean saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return saved ? path : std::string();
}

} // namespace testsupport
