// The blank background of the options and help screens.
#pragma once

void ClearScreenForPage();
