// Stand-in for the frame's network adapter area, until that concern is built: no adapters.
#include "ui/main/main_frame.h"

#include <wx/intl.h>

#include "ui/controls/page_indicator.h"
#include "ui/controls/pager_arrow_button.h"
#include "ui/main/metric_card.h"

void MainFrame::StartAdapters()
{
    ShowNoAdapter();
}

void MainFrame::UpdateAdapterPager()
{
    prevAdapterButton->Enable(false);
    nextAdapterButton->Enable(false);
    adapterPages->SetPages(0, 0);
    adapterPages->SetRange(1, 1, 0);
}

void MainFrame::SelectAdapter(std::size_t, bool) {}

void MainFrame::ShowNoAdapter()
{
    interfaceCard->SetUnavailable(_("no active network adapter"));
    networkCard->SetUnavailable(_("no active network adapter"));
    adapterIndex = 0;
    UpdateAdapterPager();
}

void MainFrame::RefreshAdapters() {}

void MainFrame::OnAdapterTimer(wxTimerEvent&)
{
    RefreshAdapters();
}

std::size_t MainFrame::InitialAdapterIndex() const
{
    return 0;
}
