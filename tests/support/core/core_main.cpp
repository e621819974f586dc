// Entry point of the core test binaries: the toolkit's base library is
// initialised (no display), toolkit assertions and logged errors fail the test.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "support/core/toolkit_checks.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxInitializer initializer;
    if (!initializer.IsOk()) {
        std::fprintf(stderr, "the toolkit's base library could not be initialised\n");
        return 1;
    }
    testsupport::installToolkitChecks();
    return RUN_ALL_TESTS();
}
