// The toolkit's entry for the application object.
#include <wx/app.h>

#include "app/app.h"
#include "app/display_backend.h"
#include "app/termination_signals.h"

wxIMPLEMENT_APP_NO_MAIN(App);

int main(int argc, char** argv)
{
    // Released by the application object once its handlers are in place;
    // the toolkit's own threads, started before that, never take them.
    holdTerminationSignals();
    // Before the toolkit opens its display.
    preferX11Backend();
    return wxEntry(argc, argv);
}
