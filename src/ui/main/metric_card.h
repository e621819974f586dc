#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/panel.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "ui/main/chart_series.h"

class wxDC;
class wxGraphicsContext;

namespace ui {

// The card value's headline font (weight 700): the largest size from 20 down
// to 11 points at which `text` fits maxWidth in the context, else 11; 20 for
// an empty text or no room.
wxFont fitValueFont(wxGraphicsContext& gc, const wxString& text, double maxWidth);

// The tile of the main window and of the service detail popup: a rounded,
// outlined panel with a title, a large value, a detail line, label/value
// rows, a segmented progress bar and a chart of sample series. Owners push
// data through the setters (each repaints); the card reports only clicks.
// While its detail popup is open the card is turned over and shows its back.
class MetricCard : public wxPanel {
public:
    using Row = std::pair<wxString, wxString>;

    // The smallest size of every card, in device-independent pixels.
    inline static const wxSize MinimumSize{284, 189};

    MetricCard(wxWindow* parent, const wxString& title, int colourKind);
    ~MetricCard() override;

    // Does nothing at all when the title is unchanged (case-sensitive).
    void SetTitle(const wxString& title);
    // failing 1 draws the value in the error colour; always repaints.
    void SetValue(const wxString& value, const wxString& detail, int failing = 0);
    void SetUnavailable(const wxString& detail);
    void SetSeries(std::vector<ChartSeries> series);
    void SetRows(std::vector<Row> rows);
    // Formats the chart's value labels; empty = no labels.
    void SetValueFormatter(std::function<wxString(double)> formatter);
    // The fraction is clamped to 0..1; wxHORIZONTAL or wxVERTICAL. Once shown
    // the bar stays.
    void SetProgress(double fraction, int orientation = wxHORIZONTAL);
    // 1 = linear time axis; anything else the compressed one.
    void SetAxisMode(int mode);
    // Turn to the back face / back to the front, animated; no repaint here.
    void Highlight();
    void Unhighlight();
    // Run on a left click (not while turning); an empty callback drops it.
    void SetOnClick(std::function<void()> callback);

    const wxString& GetTitle() const { return title; }
    const wxString& GetValue() const { return value; }
    const wxString& GetDetail() const { return detail; }
    int GetFailing() const { return failing; }
    double GetProgress() const { return progress; }
    bool IsProgressVisible() const { return progressVisible; }
    int GetProgressOrientation() const { return progressOrientation; }
    double GetFlip() const { return flip; }
    bool IsTurning() const { return animationTimer.IsRunning(); }
    double GetAxisCurve() const { return axisCurve; }
    int GetColourKind() const { return colourKind; }
    const std::vector<ChartSeries>& GetSeries() const { return series; }
    const std::vector<Row>& GetRows() const { return rows; }

    // Paints the card into `dc` (its whole size), for offscreen checks.
    void PaintTo(wxDC& dc);

    // The chart in the area (x, y, width, height); nothing without a context
    // or series.
    void DrawChart(wxGraphicsContext* gc, double x, double y, double width, double height, double s,
                   bool bloom) const;
    // One colour per series, in series order; repeated colours are shaded.
    std::vector<wxColour> SeriesColours() const;
    // Fraction of the plot width, from the left, of a sample `a` of the time
    // window old (0 = newest, 1 = oldest).
    double AxisPosition(double a) const;
    double SampleX(std::size_t index, std::size_t count, std::size_t window, double plotLeft,
                   double plotWidth) const;
    // The bands where the series has no samples.
    void DrawGaps(wxGraphicsContext& gc, const ChartSeries& line, double plotLeft, double plotWidth, double y,
                  double height, double s) const;

    // Parts of the front face; the returned y lies below the last row drawn.
    double DrawRows(wxGraphicsContext& gc, double left, double top, double right, double limit) const;
    void DrawLegend(wxGraphicsContext& gc, double right, double top) const;
    void DrawProgress(wxGraphicsContext& gc, double left, double top, double width, double height) const;
    // Four layers of translucent rounded rectangles around a shape.
    static void DrawGlow(wxGraphicsContext& gc, double x, double y, double width, double height, double radius,
                         double spread, const wxColour& colour);
    void DrawBack(wxGraphicsContext& gc, double width, double height) const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    // On screen (target null, from OnPaint) or into *target (PaintTo).
    void Paint(wxDC* target);
    void DrawFront(wxGraphicsContext& gc, double width, double height);
    void StartTurn(double target);
    double Scale() const;
    wxColour Accent() const;

    double flip = 0.0;
    double flipTarget = 0.0;
    wxTimer animationTimer;
    std::function<void()> onClick;
    double axisCurve = 10.0;
    wxString title;
    int colourKind;
    wxString value;
    wxString detail;
    int failing = 0;
    double progress = 0.0;
    bool progressVisible = false;
    int progressOrientation = wxHORIZONTAL;
    std::vector<ChartSeries> series;
    std::vector<Row> rows;
    std::function<wxString(double)> valueFormatter;
};

} // namespace ui
