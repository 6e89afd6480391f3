// The browser toolbar-button program of the suite's payload: the button runs it.
#include <cstdio>

int main() {
    std::puts("Sarnic");
    return 0;
}
