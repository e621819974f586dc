#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/timer.h>

#include "ui/controls/themed_dialog.h"

class wxStaticText;
class wxTextCtrl;

namespace ui {

class ThemedButton;
class ThemedScrollBar;

// The modal "Application Log": the end of the log file, followed live. A
// reader thread reads the file; every 100 ms the window shows what it read.
// "Clear" empties the view and the file.
class LogWindow : public ThemedDialog {
public:
    // Starts the reader thread; throws std::system_error when the system
    // gives no thread (a std::thread by default).
    using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

    LogWindow(wxWindow* parent, std::filesystem::path logFile, ThreadStarter startThread = {});
    ~LogWindow() override;

    void ApplyTheme() override;

    // Scrolling in display lines (wrapped lines count one each).
    int LineCount() const;
    int VisibleLines() const;
    int FirstVisibleLine() const;
    void ScrollToLine(int line);
    bool IsAtBottom() const;
    void ScrollToBottom();

    // Stops the interface timer, then ends and joins the reader.
    void StopReader();

    // For tests: a hook run inside Clear after the file was emptied and before
    // what was read until then is dropped, and the number of polls the reader
    // has finished.
    void SetClearHook(std::function<void()> hook);
    std::uint64_t PollsDone() const { return pollsDone.load(); }

private:
    void BuildControls();
    void OnTimer(wxTimerEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnClear(wxCommandEvent& event);
    void DrainPending();
    void UpdateStatus();
    void UpdateScrollBar();
    // After a scroll the user made: follow new lines again once at the bottom.
    void UserScrolled();
    int LineHeight() const;

    void ReaderLoop();
    // Waits one poll interval; false when the reader is to end.
    bool WaitForPoll();
    // Hands lines to the window unless a Clear came after `generation`.
    void AppendPending(std::vector<std::string>&& lines, std::uint64_t generation);

    std::filesystem::path logFile;
    wxTextCtrl* textView = nullptr;
    ThemedScrollBar* scrollBar = nullptr;
    wxStaticText* status = nullptr;
    ThemedButton* clearButton = nullptr;
    ThemedButton* closeButton = nullptr;
    wxTimer uiTimer;
    bool shownLoading = true;
    // New lines keep the view at its end until the user scrolls away from it.
    bool followBottom = true;
    // The view's scroll position as the window last left it: a different one
    // at the next tick was made by the keyboard.
    int lastScrollPos = 0;
    // Wheel rotation times lines per action not yet turned into a line.
    int wheelRemainder = 0;
    // The marker before a cut initial tail, translated on this thread.
    std::string cutMarker;
    std::function<void()> clearHook;

    std::thread reader;
    // The system gave no thread for the reader: the window says so.
    bool readerStartFailed = false;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> loading{true};
    // Counts the Clears; the reader reads the file again from its start after
    // one and drops what it read before it.
    std::atomic<std::uint64_t> clearGeneration{0};
    std::atomic<std::uint64_t> pollsDone{0};
    std::mutex wakeMutex;
    std::condition_variable wake;
    std::mutex pendingMutex;
    std::vector<std::string> pending;
};

} // namespace ui
