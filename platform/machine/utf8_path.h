// Paths from and to the UTF-8 names the program works with everywhere. std::filesystem takes a
// std::string in the C library's narrow code (on Windows byte by byte, as no UTF-8), so every
// name of the player's goes through these on its way in and out.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path PathOf(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}
