/*
 * Follows a log file with two threads. The reader thread polls the file and queues lines in
 * `pending`; the interface timer takes them out and appends them to the text view, so the reader
 * touches no control. Clear raises clearGeneration, by which the reader knows to start the file
 * again and drop lines it read earlier. The scrolling code keeps the view at the end until the
 * user moves away from it. The reader uses the window's members, so it starts after they are set
 * up and is joined before they are destroyed.
 */
#include "ui/dialogs/log_window.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "core/log_tail_reader.h"
#include "core/logger.h"
#include "platform/gtk/text_view_append.h"
#include "ui/controls/message_dialog.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_scroll_bar.h"

namespace ui {
namespace {

constexpr int kUiTickMs = 100;
constexpr auto kPollInterval = std::chrono::milliseconds(250);

int smallerPointSize(const wxFont& font)
{
    // One point smaller but never below 6: a 10 point font gives 9, a 6 point font stays at 6.
    return std::max(6, font.GetPointSize() - 1);
}

} // namespace

LogWindow::LogWindow(wxWindow* parent, std::filesystem::path file, ThreadStarter startThread)
    : ThemedDialog(parent, _("Application Log"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    , logFile(std::move(file))
    , uiTimer(this)
{
    cutMarker = _("--- earlier entries are in the file, not shown here ---\n").utf8_string();
    // A translation may end with any number of line breaks, or none; cutMarker ends without one in
    // each case.
    while (!cutMarker.empty() && cutMarker.back() == '\n')
        cutMarker.pop_back();
    BuildControls();
    ApplyTheme();
    SetMinSize(FromDIP(wxSize(420, 280)));
    SetSize(FromDIP(wxSize(820, 560)));
    Layout();
    CentreOnParent(wxBOTH);
    Bind(wxEVT_TIMER, &LogWindow::OnTimer, this);
    uiTimer.Start(kUiTickMs, wxTIMER_CONTINUOUS);
    try {
        // The thread may run at once and uses cutMarker, logFile and the mutexes, so it is started
        // last.
        std::function<void()> body = [this] { ReaderLoop(); };
        reader = startThread ? startThread(std::move(body)) : std::thread(std::move(body));
    } catch (const std::system_error& e) {
        // The window still opens, and says why it stays empty.
        gLogger.log(LogLevels::Error, "Log viewer: no thread to read the log: %s", e.what());
        // `reader` holds no thread here, so StopReader has nothing to join. shownLoading is still
        // true, so the first tick sees the change and reduces the status line to the path.
        readerStartFailed = true;
        loading = false;
        textView->SetValue(_("The log cannot be shown: the system gives Tallowbrook no more threads. Close this "
                             "window and open it again later."));
    }
}

LogWindow::~LogWindow()
{
    // The reader must be gone before the members it uses are destroyed, and destroying a
    // std::thread that is still joinable ends the program.
    StopReader();
}

void LogWindow::BuildControls()
{
    // wxTE_NO_VSCROLL turns off the control's own vertical bar; the ThemedScrollBar beside it
    // takes its place.
    textView = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_NO_VSCROLL | wxTE_RICH2 | wxBORDER_NONE,
                              wxDefaultValidator, "text");
    textView->SetFont(wxFont(wxFontInfo(smallerPointSize(GetFont())).Family(wxFONTFAMILY_TELETYPE)));
    textView->Bind(wxEVT_MOUSEWHEEL, &LogWindow::OnMouseWheel, this);

    scrollBar = new ThemedScrollBar(this);
    scrollBar->SetOnScroll([this](int line) {
        ScrollToLine(line);
        UserScrolled();
    });
    // Nothing to scroll yet; the first tick shows the bar when the text outgrows the view.
    scrollBar->Hide();

    status = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxST_ELLIPSIZE_MIDDLE,
                              "staticText");
    wxFont statusFont = GetFont();
    statusFont.SetPointSize(smallerPointSize(statusFont));
    status->SetFont(statusFont);
    UpdateStatus();

    clearButton = new ThemedButton(this, wxID_CLEAR, _("Clear"), 0);
    clearButton->Enable(false);
    clearButton->Bind(wxEVT_BUTTON, &LogWindow::OnClear, this);
    closeButton = new ThemedButton(this, wxID_OK, _("Close"), 0);
    SetDefaultButton(closeButton);

    auto* textRow = new wxBoxSizer(wxHORIZONTAL);
    textRow->Add(textView, 1, wxEXPAND);
    textRow->Add(scrollBar, 0, wxEXPAND);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->AddStretchSpacer();
    buttonRow->Add(clearButton, 0, wxRIGHT, FromDIP(8));
    buttonRow->Add(closeButton, 0);
    buttonRow->AddStretchSpacer();

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(textRow, 1, wxEXPAND | wxTOP, FromDIP(16));
    column->Add(status, 0, wxEXPAND | wxTOP, FromDIP(8));
    column->Add(buttonRow, 0, wxEXPAND | wxTOP | wxBOTTOM, FromDIP(16));

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(18));
    SetSizer(outer);
}

// Uses the controls without null checks, so BuildControls has to come first, as it does in the
// constructor.
void LogWindow::ApplyTheme()
{
    ThemedDialog::ApplyTheme();
    const appearance::Theme* theme = appearance::currentTheme();
    if (!theme)
        return;
    textView->SetBackgroundColour(theme->neutral());
    textView->SetForegroundColour(theme->text());
    // GTK gave the text already shown the colours in effect when it came.
    if (!textView->IsEmpty())
        textView->SetStyle(0, textView->GetLastPosition(), wxTextAttr(theme->text(), theme->neutral()));
    status->SetForegroundColour(theme->mutedText());
    scrollBar->ApplyTheme();
    clearButton->ApplyTheme();
    closeButton->ApplyTheme();
    Refresh();
}

// ---- the reader thread ----

void LogWindow::ReaderLoop()
{
    // Nothing may escape this thread: an exception here would end the program.
    try {
        LogTailReader tail(logFile, cutMarker);
        // Taken before the first read: a Clear during that read changes the generation, and
        // AppendPending then drops the lines.
        std::uint64_t seen = clearGeneration.load();
        try {
            AppendPending(tail.readInitialTail(), seen);
        } catch (...) {
        }
        // Also reached when the first read failed, so the window stops saying "Reading" and
        // polling goes on.
        loading = false;
        while (WaitForPoll()) {
            try {
                const std::uint64_t generation = clearGeneration.load();
                // With `seen` at 0, a Clear makes the generation 1, so this poll restarts the file
                // and the next one does not. If another Clear arrives during the poll, its lines
                // still carry 1 and are dropped, and the next poll restarts again.
                const bool restart = generation != seen;
                seen = generation;
                AppendPending(tail.poll(restart), generation);
            } catch (...) {
                // Out of memory for a huge burst: try again at the next poll.
            }
            // Counts polls that threw as well.
            ++pollsDone;
        }
    } catch (...) {
    }
    // Needed when setting up the tail reader threw, since the line inside the block was then never
    // reached.
    loading = false;
}

bool LogWindow::WaitForPoll()
{
    std::unique_lock lock(wakeMutex);
    // The predicate ignores spurious wake-ups and ends the wait at once when the stop was
    // requested before it began.
    wake.wait_for(lock, kPollInterval, [this] { return stopRequested.load(); });
    return !stopRequested.load();
}

void LogWindow::AppendPending(std::vector<std::string>&& lines, std::uint64_t generation)
{
    if (lines.empty())
        return;
    // OnClear raises the generation under this same mutex, so no Clear can slip in between the
    // check below and the append.
    std::lock_guard lock(pendingMutex);
    // Read before a Clear: the file has been emptied since, and what is
    // logged after the Clear is read again from the start.
    if (clearGeneration.load() != generation)
        return;
    if (pending.empty())
        pending = std::move(lines);
    else
        std::move(lines.begin(), lines.end(), std::back_inserter(pending));
}

// Can be called again, as the destructor does after an earlier call, because a joined thread is no
// longer joinable. The join waits for a read already under way to finish.
void LogWindow::StopReader()
{
    uiTimer.Stop();
    {
        // The flag is set under the mutex so that the change cannot fall between the reader's
        // check and its wait. The notification would then be missed and the reader would sleep out
        // its interval.
        std::lock_guard lock(wakeMutex);
        stopRequested = true;
    }
    wake.notify_all();
    if (reader.joinable())
        reader.join();
}

// ---- the window side ----

void LogWindow::OnTimer(wxTimerEvent&)
{
    // A scroll made with the keyboard since the last tick.
    if (textView->GetScrollPos(wxVERTICAL) != lastScrollPos)
        UserScrolled();

    DrainPending();

    const bool nowLoading = loading.load();
    if (nowLoading != shownLoading) {
        shownLoading = nowLoading;
        UpdateStatus();
        // Covers text that was drained while still loading; DrainPending enables the button for
        // lines that come later.
        clearButton->Enable(!nowLoading && !readerStartFailed && !textView->IsEmpty());
    }
    // GTK lays appended text out over the next moments: keep to the end.
    if (followBottom)
        ScrollToBottom();
    UpdateScrollBar();
}

void LogWindow::DrainPending()
{
    std::vector<std::string> lines;
    {
        std::lock_guard lock(pendingMutex);
        // Swapping keeps the lock short: the reader can queue more lines while the text view takes
        // these.
        lines.swap(pending);
    }
    if (lines.empty())
        return;
    std::size_t total = 0;
    for (const std::string& line : lines)
        total += line.size();
    std::string text;
    text.reserve(total);
    for (const std::string& line : lines)
        text += line;

    // Noted before the text grows, so that a user reading further up is put back on the same line.
    const int first = FirstVisibleLine();
    platform::appendKeepingView(*textView, text);
    if (followBottom)
        ScrollToBottom();
    else
        ScrollToLine(first);
    UpdateScrollBar();
    if (!loading.load())
        clearButton->Enable(true);
}

void LogWindow::UpdateStatus()
{
    const wxString path = wxString::FromUTF8(logFile.string());
    if (readerStartFailed) {
        status->SetLabel(path);
        return;
    }
    status->SetLabel(wxString::Format(loading.load() ? _("Reading %s") : _("Watching %s"), path));
}

// If the file cannot be emptied, the view and the queued lines stay as they are.
void LogWindow::OnClear(wxCommandEvent&)
{
    // The file is emptied first: a poll before the next step then finds only
    // what is logged after the Clear, never the old lines again.
    if (!truncateLogFile(logFile)) {
        MessageDialog::ShowError(this, _("Could not clear the log"),
                                 wxString::Format(_("The log file %s could not be emptied."),
                                                  wxString::FromUTF8(logFile.string())));
        return;
    }
    if (clearHook)
        clearHook();
    textView->Clear();
    {
        std::lock_guard lock(pendingMutex);
        // Dropping the queue and raising the generation in one locked step covers both lines
        // already queued and lines the reader still holds from before.
        pending.clear();
        ++clearGeneration;
    }
    followBottom = true;
    clearButton->Enable(false);
    UpdateScrollBar();
}

void LogWindow::SetClearHook(std::function<void()> hook)
{
    clearHook = std::move(hook);
}

void LogWindow::OnMouseWheel(wxMouseEvent& event)
{
    // Horizontal scrolling is left to the default handling, and the delta is a divisor below, so
    // it must be above zero.
    if (event.GetWheelDelta() <= 0 || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
        event.Skip();
        return;
    }
    // GTK reports smooth (touchpad) scrolling as small rotations: keep what
    // does not yet make a whole line for the next event.
    const int total = event.GetWheelRotation() * event.GetLinesPerAction() + wheelRemainder;
    // With a delta of 120 and 3 lines per action, a rotation of -50 gives -150: the view moves
    // down one line and -30 is kept. The next -50 makes -180, so one more line and -60 kept.
    wheelRemainder = total % event.GetWheelDelta();
    ScrollToLine(FirstVisibleLine() - total / event.GetWheelDelta());
    UserScrolled();
    UpdateScrollBar();
}

void LogWindow::UserScrolled()
{
    // Must run after the scroll, because it judges by the new position whether to follow the end
    // again.
    followBottom = IsAtBottom();
    lastScrollPos = textView->GetScrollPos(wxVERTICAL);
}

// ---- scrolling: GTK's text view scrolls in pixels, one line is one character height ----

int LogWindow::LineHeight() const
{
    return textView->GetCharHeight();
}

int LogWindow::LineCount() const
{
    const int height = LineHeight();
    if (height < 1)
        return 0;
    // GTK's range never falls below the view's height: a text that fits
    // spans just the visible lines.
    const int range = textView->GetScrollRange(wxVERTICAL);
    // Rounds down like VisibleLines. With lines of 20 pixels, a view of 410 and a range of 410,
    // both give 20 and nothing scrolls, where rounding up would give 21.
    if (range <= textView->GetClientSize().y)
        return range / height;
    // A longer text rounds up, so a line that is partly beyond the view still counts: 415 pixels
    // give 21 lines.
    return (range + height - 1) / height;
}

int LogWindow::VisibleLines() const
{
    const int height = LineHeight();
    if (height < 1)
        return 1;
    return std::max(1, textView->GetClientSize().y / height);
}

int LogWindow::FirstVisibleLine() const
{
    const int height = LineHeight();
    if (height < 1)
        return 0;
    return textView->GetScrollPos(wxVERTICAL) / height;
}

void LogWindow::ScrollToLine(int line)
{
    // With 100 lines and 20 visible the last top line is 80. The inner max keeps the upper bound
    // from going below 0 when the text is shorter than the view.
    const int target = std::clamp(line, 0, std::max(0, LineCount() - VisibleLines()));
    if (target != FirstVisibleLine())
        textView->SetScrollPos(wxVERTICAL, target * LineHeight());
}

bool LogWindow::IsAtBottom() const
{
    // Allows one line of slack because FirstVisibleLine rounds down. With 100 lines and 20
    // visible, a top line of 79 counts as the bottom and 78 does not.
    return FirstVisibleLine() + VisibleLines() >= LineCount() - 1;
}

void LogWindow::ScrollToBottom()
{
    ScrollToLine(LineCount() - VisibleLines());
}

void LogWindow::UpdateScrollBar()
{
    const int visible = VisibleLines();
    scrollBar->SetScrollbar(FirstVisibleLine(), visible, LineCount(), visible);
    // Records the position the window itself left, so the next tick does not take it for a
    // keyboard scroll.
    lastScrollPos = textView->GetScrollPos(wxVERTICAL);
    // This runs on every tick, so the layout is redone only when the bar has to appear or go.
    if (scrollBar->IsScrollable() != scrollBar->IsShown()) {
        scrollBar->Show(scrollBar->IsScrollable());
        Layout();
    }
}

} // namespace ui
