#include <cstdio>

// Placeholder entry point until the application object lands.
int main()
{
    std::puts("wallpapers: no screen is available yet");
    return 0;
}
