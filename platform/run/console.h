// Where the program's lines go: the usage, the version and every error line. On Linux they go to
// whatever stdout and stderr are, a terminal or a file. The Windows program belongs to the
// desktop, so that Explorer opens no console for it: it writes to the console of the program
// that started it, if there is one, and started without any (from Explorer), it also shows what
// it wrote on stderr in a message box when it ends.
#pragma once

// Called first of all, before any line is written.
void ConnectConsole();
