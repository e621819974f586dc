// Stand-in for the frame's commands and window state, until that concern is built.
#include "ui/main/main_frame.h"

#include "scan/scan_scheduler.h"

void MainFrame::OnAddTarget() {}
void MainFrame::OnEditTarget(std::size_t) {}
void MainFrame::OnDeleteTarget(std::size_t) {}
void MainFrame::RefreshTargets(std::size_t) {}
void MainFrame::OnSettings() {}
void MainFrame::ExportData() {}
void MainFrame::ImportData() {}
void MainFrame::OnHelp() {}
void MainFrame::OnAbout() {}
void MainFrame::OnShowLog() {}
void MainFrame::ToggleColorsPopup() {}
void MainFrame::CloseColorsPopup() {}
void MainFrame::ShowServiceDetail(std::size_t) {}
void MainFrame::CloseServiceDetail() {}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // No scheduler thread may queue an event to the frame once it is gone.
    if (scheduler)
        scheduler->stop();
    event.Skip();
}

void MainFrame::RestoreGeometry()
{
    Centre();
}
