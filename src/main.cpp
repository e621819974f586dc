// The toolkit's entry for the application object.
#include <wx/app.h>

#include "app/app.h"
#include "app/display_backend.h"

wxIMPLEMENT_APP_NO_MAIN(App);

int main(int argc, char** argv)
{
    // Before the toolkit opens its display.
    preferX11Backend();
    return wxEntry(argc, argv);
}
