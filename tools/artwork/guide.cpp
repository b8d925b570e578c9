/*
 * Turns a table of UTF-8 text lines into the finished bytes of a DOS text file. Each line is
 * decoded to Unicode characters, every character is looked up in code page 437, and a CR LF is
 * added before the next line follows. Text that cannot be converted raises an exception instead of
 * being replaced or dropped, so a caller gets the complete guide or none. The table is constant
 * and nothing is kept between calls, so each call gives the same bytes.
 */
#include "tools/artwork/guide.h"

#include <stdexcept>

#include "platform/run/cp437.h"

namespace {

const char* const kGuide[] = {
    "PALVEK - Spielanleitung / Player's guide",
    "========================================",
    "",
    "DEUTSCH",
    "-------",
    "",
    "Starten",
    "  PALVEK V     256 Farben (VGA)",
    "  PALVEK E     EGA, 640 x 200, 16 Farben",
    "  PALVEK C     CGA, 320 x 200, 4 Farben",
    "  PALVEK       ohne Buchstaben: die Grafikkarte wird automatisch ermittelt.",
    "               Gelingt das nicht, meldet PALVEK den Code und bittet um",
    "               einen der Buchstaben oben.",
    "  Nur der erste Buchstabe z\u00e4hlt: PALVEK cga ist dasselbe wie PALVEK C.",
    "  Optionen mit -- davor geh\u00f6ren zur Plattform, z. B. --help, --headless",
    "  (ohne Fenster, Tasten nur aus --keys DATEI), --seed N, --screenshot DATEI,",
    "  --dir VERZEICHNIS, --scale N, --fullscreen.",
    "",
    "Titelbild",
    "  F1 Hilfe   F2 Spielen   F3 Optionen   F4 Ende",
    "",
    "Spielen",
    "  Der Wagen f\u00e4hrt mit dem Stein \u00fcber den Schacht.",
    "  SPACE         Stein abwerfen",
    "  ESC           Spiel beenden",
    "  1 2 3         Stein aus dem STACK-Platz 1, 2 oder 3 nehmen",
    "  ENTER         Spaltenl\u00f6scher im STACK aufheben / zur\u00fcckholen",
    "  Einfg oder R  jeden Stein im STACK aufheben",
    "  Entf oder S   obersten Stein aus dem STACK holen",
    "  s             Ton ein / aus",
    "  H oder Hoch   St\u00f6renfried ein / aus (Pfeiltaste hoch)",
    "  P oder Runter Pause (Pfeiltaste runter)",
    "  Gleiche Steine nebeneinander, \u00fcbereinander und diagonal bringen Bonus.",
    "  Eine volle Reihe verschwindet; sechzehn gleiche Steine bringen viel Bonus.",
    "  Das Spiel endet mit ESC, mit einem Wurf in eine volle Spalte oder nach",
    "  dem 500. Stein.",
    "",
    "Optionen (F3 im Titelbild)",
    "  +  schneller    -  langsamer    F1 Tempo testen",
    "  F2 Farben wechseln (nur CGA)    F3 speichern    ESC zur\u00fcck",
    "",
    "Nach dem Spiel",
    "  Bestenliste: Namen eintippen, Korrektur mit der R\u00fccktaste, Ende mit ENTER.",
    "  Weiter mit einer Taste. \"EXIT (Y/N)?\": Y beendet, N startet ein neues Spiel.",
    "",
    "Dateien (im aktuellen Verzeichnis)",
    "  PALVEK.CFG   Einstellungen: Tempo und CGA-Farben (schreibt F3 der Optionen)",
    "  PALVEK.TOP   Bestenliste, zehn Eintr\u00e4ge (wird beim ersten Start angelegt)",
    "  PALVEK.VGA  PALVEK.EGA  PALVEK.CGA   Titelbilder",
    "  PALVEC.VGA  PALVEC.EGA  PALVEC.CGA   Steinbilder",
    "  Ein installiertes PALVEK, anderswo gestartet, legt sie in ~/.local/share/palvek",
    "  ab; palvek --where zeigt das Verzeichnis, man palvek erkl\u00e4rt mehr.",
    "",
    "",
    "ENGLISH",
    "-------",
    "",
    "Starting",
    "  PALVEK V     256 colours (VGA)",
    "  PALVEK E     EGA, 640 x 200, 16 colours",
    "  PALVEK C     CGA, 320 x 200, 4 colours",
    "  PALVEK       no letter: the graphics adapter is detected. When that fails,",
    "               PALVEK prints the code and asks for one of the letters above.",
    "  Only the first letter counts: PALVEK cga is the same as PALVEK C.",
    "  Options starting with -- belong to the platform, e.g. --help, --headless",
    "  (no window, keys only from --keys FILE), --seed N, --screenshot FILE,",
    "  --dir DIRECTORY, --scale N, --fullscreen.",
    "",
    "Title screen",
    "  F1 help   F2 play   F3 options   F4 quit",
    "",
    "Playing",
    "  The carrier moves the brick across the top of the well.",
    "  SPACE         drop the brick",
    "  ESC           end the game",
    "  1 2 3         take the brick from stack slot 1, 2 or 3",
    "  ENTER         park the column eraser on the stack / fetch it back",
    "  Insert or R   park any brick on the stack",
    "  Delete or S   fetch the top brick of the stack",
    "  s             sound on / off",
    "  H or Up       troublemaker on / off (cursor up)",
    "  P or Down     pause (cursor down)",
    "  Equal bricks side by side, on top of each other or diagonal earn a bonus.",
    "  A full row vanishes; sixteen equal bricks earn a large bonus.",
    "  The game ends with ESC, with a drop into a full column, or after the",
    "  500th brick.",
    "",
    "Options (F3 on the title screen)",
    "  +  faster    -  slower    F1 test the speed",
    "  F2 change colours (CGA only)    F3 save    ESC back",
    "",
    "After the game",
    "  Top ten: type your name, Backspace corrects, ENTER ends it.",
    "  Any key goes on. \"EXIT (Y/N)?\": Y quits, N starts a new game.",
    "",
    "Files (in the current directory)",
    "  PALVEK.CFG   settings: speed and CGA colours (written by F3 of the options)",
    "  PALVEK.TOP   top-ten table, ten entries (created on the first start)",
    "  PALVEK.VGA  PALVEK.EGA  PALVEK.CGA   title pictures",
    "  PALVEC.VGA  PALVEC.EGA  PALVEC.CGA   brick images",
    "  An installed PALVEK started elsewhere keeps them in ~/.local/share/palvek;",
    "  palvek --where shows the directory, man palvek tells more.",
};

// Converts one line in two steps, because UTF-8 spends several bytes on an umlaut and the code
// page one: "zurück" comes in as 7 bytes, becomes 6 characters and leaves as 6 bytes, with 129 for
// the ü. ASCII letters keep their values.
std::string ToCp437(const std::string& utf8) {
    std::u32string characters;
    if (!DecodeUtf8(utf8, characters)) {
        // The message carries the whole line, so that the entry at fault can be found in the
        // table.
        throw std::runtime_error("guide line is not UTF-8: " + utf8);
    }
    std::string bytes;
    // Works on single code points. An umlaut must therefore be one character, as in the table: a u
    // followed by a combining diaeresis would be looked up as two, and code page 437 has no
    // combining marks.
    for (char32_t c : characters) {
        const auto byte = UnicodeToCp437(c);
        // Typographic quotes, long dashes or a euro sign in a new line end up here, since the code
        // page has none of them.
        if (!byte) {
            throw std::runtime_error("guide line has a character outside code page 437: " + utf8);
        }
        // The cast keeps the bits of bytes above 127: where char is signed, 129 is stored as -127
        // and still written as the same byte.
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

}  // namespace

// Joins the lines in table order. An exception from ToCp437 passes straight through, and the bytes
// gathered so far are lost with it.
std::string GuideBytes() {
    std::string bytes;
    for (const char* line : kGuide) {
        // The line end is added after the conversion, so the character lookup never has to deal
        // with control codes. A blank entry gives just these two bytes, and the last line gets
        // them too.
        bytes += ToCp437(line) + "\r\n";
    }
    return bytes;
}
