// The bytes the PC's keyboard BIOS put into its buffer. A plain key is its code-page-437
// character; an extended key reads as 0 and then its scan code.
#pragma once
#include <cstdint>

// Plain keys that are not printable characters.
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyTab = 9;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEsc = 27;
inline constexpr uint8_t kKeySpace = 32;

// Scan codes of extended keys.
inline constexpr int kFunctionKeys = 10;
inline constexpr uint8_t kScanF1 = 59;  // F1..F10 are 59..68
inline constexpr uint8_t kScanF2 = 60;
inline constexpr uint8_t kScanF3 = 61;
inline constexpr uint8_t kScanF4 = 62;
inline constexpr uint8_t kScanShiftF1 = 84;  // Shift+F1..F10 are 84..93
inline constexpr uint8_t kScanCtrlF1 = 94;   // Ctrl+F1..F10 are 94..103
inline constexpr uint8_t kScanAltF1 = 104;   // Alt+F1..F10 are 104..113

inline constexpr uint8_t kScanHome = 71;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanPgUp = 73;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanEnd = 79;
inline constexpr uint8_t kScanDown = 80;
inline constexpr uint8_t kScanPgDn = 81;
inline constexpr uint8_t kScanIns = 82;
inline constexpr uint8_t kScanDel = 83;
