/* The browser's toolbar-button program: says who it is and ends. */
#include <stdio.h>

int main(void) {
    puts("Sarnic");
    return 0;
}
