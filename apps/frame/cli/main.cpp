// dtmframe: the frame's command line.
#include <cstdio>

int main() {
    std::fputs("dtmframe: not yet available\n", stderr);
    return 1;
}
