/* The same trace lines as million.kos, written by a plain printf loop: the
   floor against which the interpreter's tracing speed is measured. */
#include <stdio.h>

/* Prints the trace through stdio, one printf a line, with names and numbers passed as arguments so
   that each format is interpreted at run time. The nested loops run 100 times 1000 bodies and work
   out t, k and heading just before the lines that show them. Returning from main flushes what
   stdio still holds. */
int main(void) {
    int a = 0, t = 0, k = 0, heading = 0;
    printf("\nCLS");
    printf("\nAssigned '%s' %d", "A", a);
    printf("\nAssigned '%s' %d", "T", t);
    printf("\nAssigned '%s' %d", "K", k);
    printf("\nAssigned '%s' %d", "I", 0);
    for (int i = 0; i <= 100; ++i) {
        printf("\nStart of while loop");
        /* The test follows the loop's start line, so that line appears 101 times for 100 bodies;
           the inner loop does the same with 1001 and 1000. */
        if (i == 100) break;
        printf("\nAssigned '%s' %d", "J", 0);
        for (int j = 0; j <= 1000; ++j) {
            printf("\nStart of while loop");
            if (j == 1000) break;
            printf("\nAdded %d to '%s' giving %d", 1, "J", j + 1);
            t = (short)(t + 1);
            printf("\nAdded %d to '%s' giving %d", 1, "T", t);
            k = j + 1;
            printf("\nAssigned '%s' %d", "K", k);
            k *= 3;
            printf("\nMultiplied '%s' by %d giving %d", "K", 3, k);
            k %= 7;
            printf("\nTook mod %d of '%s' giving %d", 7, "K", k);
            k -= 1;
            printf("\nSubtracted  %d from '%s' giving %d", 1, "K", k);
            /* Division truncates towards zero: for j = 6, k goes 7, 21, 0, -1 and then 0, not -1. */
            k /= 2;
            printf("\nDivided '%s' by %d giving %d", "K", 2, k);
            printf("\nStarting subroutine '%s'", "STEP");
            printf("\nForward %d", 3);
            printf("\nTurn %d", 7);
            heading = (heading + 7) % 360;
            printf("\nGetang set '%s' to %d", "A", heading);
            printf("\nEnd of subroutine ");
            printf("\nEnd of while loop");
        }
        printf("\nAdded %d to '%s' giving %d", 1, "I", i + 1);
        printf("\nEnd of while loop");
    }
    return 0;
}
