// The player's guide PALVEK.DOC: German and English, code page 437, CR LF line ends.
#pragma once
#include <string>

// The guide as the bytes of the file.
std::string GuideBytes();
