/* The same trace lines as million.kos, formatted by hand: constant pieces
   copied, digits written directly into a large buffer, one write at the end
   of every full buffer. No interpreter and no printf: the realistic floor
   for writing this trace. */
#include <string.h>
#include <unistd.h>

/* Builds the trace in one static 64 KiB buffer, written to descriptor 1 when fewer than 128 bytes
   are left and once more at the end. Each line starts at the pointer room returns and grows
   through text and number, which hand back the advanced end; it counts as stored only once line
   records that end in used. main replays the nested loops and their arithmetic in C to get the
   numbers. */
static char buffer[1 << 16];
static size_t used;

static void drain(void) {
    size_t done = 0;
    /* write may take fewer bytes than asked, so the rest is sent again from done; an error or a
       zero return ends the process with status 1. */
    while (done < used) {
        ssize_t n = write(1, buffer + done, used - done);
        if (n <= 0) _exit(1);
        done += (size_t)n;
    }
    used = 0;
}

/* Room for one line of at most 128 characters. */
static char* room(void) {
    if (sizeof buffer - used < 128) drain();
    return buffer + used;
}

static char* text(char* out, const char* s, size_t n) {
    memcpy(out, s, n);
    return out + n;
}
/* sizeof counts the terminating zero, hence the minus one; s must be a literal or an array, since
   a pointer would give the pointer's own size. */
#define TEXT(out, s) text(out, s, sizeof s - 1)

static char* number(char* out, int v) {
    char digits[8];
    int n = 0;
    if (v < 0) {
        *out++ = '-';
        v = -v;
    }
    /* Digits come out lowest first and are copied back in reverse; testing after the first pass
       gives 0 its one digit. */
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

static void line(char* end) { used = (size_t)(end - buffer); }

static void assigned(const char* name, int v) {
    char* o = TEXT(room(), "\nAssigned '");
    *o++ = name[0];
    o = TEXT(o, "' ");
    line(number(o, v));
}

static void added(const char* name, int operand, int v) {
    char* o = TEXT(room(), "\nAdded ");
    o = number(o, operand);
    o = TEXT(o, " to '");
    *o++ = name[0];
    o = TEXT(o, "' giving ");
    line(number(o, v));
}

static void plain(const char* s, size_t n) { line(text(room(), s, n)); }
#define PLAIN(s) plain(s, sizeof s - 1)

int main(void) {
    int t = 0, k = 0, heading = 0;
    PLAIN("\nCLS");
    assigned("A", 0);
    assigned("T", 0);
    assigned("K", 0);
    assigned("I", 0);
    for (int i = 0; i <= 100; ++i) {
        PLAIN("\nStart of while loop");
        if (i == 100) break;
        assigned("J", 0);
        for (int j = 0; j <= 1000; ++j) {
            PLAIN("\nStart of while loop");
            if (j == 1000) break;
            added("J", 1, j + 1);
            /* T is kept to 16 bits over 100,000 additions: 32767 is followed by -32768, so number
               must handle a minus sign. */
            t = (short)(t + 1);
            added("T", 1, t);
            k = j + 1;
            assigned("K", k);
            k *= 3;
            char* o = TEXT(room(), "\nMultiplied 'K' by 3 giving ");
            line(number(o, k));
            k %= 7;
            o = TEXT(room(), "\nTook mod 7 of 'K' giving ");
            line(number(o, k));
            k -= 1;
            o = TEXT(room(), "\nSubtracted  1 from 'K' giving ");
            line(number(o, k));
            k /= 2;
            o = TEXT(room(), "\nDivided 'K' by 2 giving ");
            line(number(o, k));
            PLAIN("\nStarting subroutine 'STEP'");
            PLAIN("\nForward 3");
            PLAIN("\nTurn 7");
            heading = (heading + 7) % 360;
            o = TEXT(room(), "\nGetang set 'A' to ");
            line(number(o, heading));
            PLAIN("\nEnd of subroutine ");
            PLAIN("\nEnd of while loop");
        }
        added("I", 1, i + 1);
        PLAIN("\nEnd of while loop");
    }
    drain();
    return 0;
}
