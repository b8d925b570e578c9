/* The end of a Windows session as the desktop makes it when the player logs off, for the
 * window of a program under wine (whose own wineboot --end-session does not ask windows):
 * WM_QUERYENDSESSION, then WM_ENDSESSION to the first visible window whose title begins with
 * the given text. Returns once the window has answered the second, after which Windows may end
 * the program at any moment; 0 when both were answered, 1 when there is no such window, 2 when
 * the window did not answer in time.
 *
 *   end_session.exe TITLE_BEGINNING
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>

/* Longer than the five seconds Windows gives a window to answer. */
#define ANSWER_MS 8000

struct Search {
    const char* beginning;
    HWND found;
};

static BOOL CALLBACK Look(HWND window, LPARAM context) {
    struct Search* search = (struct Search*)context;
    char title[256];
    if (IsWindowVisible(window) && GetWindowTextA(window, title, sizeof title) > 0 &&
        strncmp(title, search->beginning, strlen(search->beginning)) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: end_session.exe TITLE_BEGINNING\n");
        return 64;
    }
    struct Search search = {argv[1], NULL};
    EnumWindows(Look, (LPARAM)&search);
    if (search.found == NULL) {
        fprintf(stderr, "end_session: no window titled %s...\n", argv[1]);
        return 1;
    }
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(search.found, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                             SMTO_ABORTIFHUNG, ANSWER_MS, &answer) ||
        !SendMessageTimeoutA(search.found, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                             ANSWER_MS, &answer)) {
        fprintf(stderr, "end_session: the window did not answer\n");
        return 2;
    }
    return 0;
}
