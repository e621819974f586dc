/* The floor the pulse logo's cost is measured against (bench/logo_cost.sh): a
 * plain GTK window that animates an area of the logo's size, 260 x 74, at 30
 * frames a second with three cairo waves and a radial glow, drawn the plain
 * way (the draw signal's own cairo context, nothing cached). */
#include <math.h>

#include <gtk/gtk.h>

/* A GTK timer drives the picture: main notes the start time, tick asks for a redraw about every 33
   ms, and draw works out the whole frame from the seconds gone by since the start. Nothing is
   carried from one frame to the next, so a late or dropped frame leaves the motion in step with
   the clock. The start time has to be set before the main loop delivers the first draw. */
enum { kWidth = 260, kHeight = 74 };

static const double kPi = 3.14159265358979323846;
static gint64 started;

/* u runs from 0 to 1 along the wave and t is in seconds. The sin(pi * u) factor is 0 at both ends
   and 1 in the middle, which pins the wave to the centre line at its ends whatever the phase. */
static double offset(double amplitude, double frequency, double speed, double u, double t)
{
    return amplitude * sin(kPi * u) * sin(2.0 * kPi * frequency * u + speed * t);
}

static gboolean draw(GtkWidget* area, cairo_t* cr, gpointer unused)
{
    static const double waves[3][5] = {
        /* frequency, amplitude, phase speed, width, alpha */
        {1.4, 14.0, 0.23, 1.2, 65.0 / 255},
        {3.0, 7.5, -0.37, 1.4, 105.0 / 255},
        {2.0, 10.0, 0.55, 2.0, 1.0},
    };
    const double t = (double)(g_get_monotonic_time() - started) / 1e6;
    const double x0 = 16;
    const double x1 = gtk_widget_get_allocated_width(area) - 80;
    const double cy = gtk_widget_get_allocated_height(area) / 2.0;
    (void)unused;

    cairo_set_source_rgb(cr, 4 / 255.0, 8 / 255.0, 17 / 255.0);
    cairo_paint(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int k = 0; k < 3; ++k) {
        const double* w = waves[k];
        /* At the requested width of 260, x runs from 16 to 180 in steps of 1.5, giving 110 points,
           the last at 179.5. */
        for (double x = x0; x <= x1; x += 1.5) {
            const double y = cy - offset(w[1], w[0], w[2], (x - x0) / (x1 - x0), t);
            /* The exact comparison holds on the first pass because x starts as a copy of x0. */
            if (x == x0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_set_source_rgba(cr, 80 / 255.0, 160 / 255.0, 1.0, w[4]);
        cairo_set_line_width(cr, w[3]);
        cairo_stroke(cr);
    }

    /* p swings between 1 and 0 with a period of 3.4 s: it is 1 (right end) at t = 0 and 0 (left
       end) at t = 1.7. */
    const double p = 0.5 + 0.5 * sin(2.0 * kPi * t / 3.4 + kPi / 2.0);
    const double hx = x0 + p * (x1 - x0);
    /* Same amplitude, frequency and speed as the third wave, so the glow rides on that line. */
    const double hy = cy - offset(10.0, 2.0, 0.55, p, t);
    cairo_pattern_t* glow = cairo_pattern_create_radial(hx, hy, 0, hx, hy, 11);
    cairo_pattern_add_color_stop_rgba(glow, 0, 0.27, 0.59, 1.0, 190 / 255.0);
    cairo_pattern_add_color_stop_rgba(glow, 0.35, 0.27, 0.59, 1.0, 90 / 255.0);
    cairo_pattern_add_color_stop_rgba(glow, 0.65, 0.27, 0.59, 1.0, 26 / 255.0);
    cairo_pattern_add_color_stop_rgba(glow, 1, 0.27, 0.59, 1.0, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, hx, hy, 11, 0, 2 * kPi);
    cairo_fill(cr);
    /* The context holds its own reference to the pattern; this drops the one from its creation. */
    cairo_pattern_destroy(glow);
    return TRUE;
}

static gboolean tick(gpointer area)
{
    gtk_widget_queue_draw(GTK_WIDGET(area));
    return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "logo floor");
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, kWidth, kHeight);
    gtk_container_add(GTK_CONTAINER(window), area);
    g_signal_connect(area, "draw", G_CALLBACK(draw), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    started = g_get_monotonic_time();
    g_timeout_add(33, tick, area);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
