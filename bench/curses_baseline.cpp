// A bare curses program to time fenedit's startup against: draws one coloured 80 x 25 screen
// of box lines and text, waits for a key and ends.
#include <curses.h>

#include <clocale>

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    keypad(stdscr, TRUE);
    curs_set(0);
    start_color();
    init_pair(1, COLOR_BLUE, COLOR_BLACK);
    init_pair(2, COLOR_BLACK, COLOR_WHITE);
    init_pair(3, COLOR_YELLOW, COLOR_MAGENTA);
    attrset(COLOR_PAIR(1));
    for (int row = 0; row < 7; ++row) mvhline(row, 0, ACS_HLINE, 80);
    attrset(COLOR_PAIR(2));
    for (int row = 7; row < 24; ++row) {
        mvprintw(row, 0, "%-80s", "  Endurance      :  12           Religious Training:  99");
    }
    attrset(COLOR_PAIR(3));
    mvaddstr(10, 20, " Aldric Vane ");
    // Written last on the last row: once it has arrived the screen is drawn.
    attrset(COLOR_PAIR(1) | A_BOLD);
    mvprintw(24, 0, "%79s", "one screen drawn");
    refresh();
    getch();
    endwin();
    return 0;
}
