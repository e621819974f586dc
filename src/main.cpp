// Placeholder entry point until the application shell exists.
#include <cstdio>

int main()
{
    std::puts("Tallowbrook: the core is built; the main window is not built yet.");
    return 0;
}
