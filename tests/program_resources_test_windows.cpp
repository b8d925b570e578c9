// The Windows program as Explorer sees it, read by Windows' own calls from palvek.exe: an icon
// at each size Explorer and the task bar show, and the project's version in the file's
// properties.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/machine/utf8_path.h"

namespace {

// The icon and the manifest are resource 1 (dist/windows/palvek.rc.in).
constexpr int kIconResource = 1;

struct IconSize {
    const char* where;
    int side;
};
constexpr IconSize kIconSizes[] = {
    {.where = "a small icon, the task bar", .side = 16},
    {.where = "Explorer's large icons, Alt+Tab", .side = 32},
    {.where = "Explorer's medium icons", .side = 48},
    {.where = "Explorer's extra large icons", .side = 256},
};

class LoadedProgram {
  public:
    LoadedProgram()
        : module_(LoadLibraryExW(PathOf(PALVEK_BINARY).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~LoadedProgram() {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    LoadedProgram(const LoadedProgram&) = delete;
    LoadedProgram& operator=(const LoadedProgram&) = delete;
    HMODULE get() const { return module_; }

    // A resource's bytes, or nullptr.
    const BYTE* Resource(int id, LPCSTR type, DWORD& size) const {
        HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
        if (found == nullptr) {
            return nullptr;
        }
        size = SizeofResource(module_, found);
        return static_cast<const BYTE*>(LockResource(LoadResource(module_, found)));
    }

  private:
    HMODULE module_;
};

// The width and height of the picture the icon group offers for a side, as Windows picks and
// decodes it; 0 where it cannot.
std::pair<int, int> IconPicked(const LoadedProgram& program, int side) {
    DWORD size = 0;
    const BYTE* group = program.Resource(kIconResource, RT_GROUP_ICON, size);
    if (group == nullptr) {
        return {0, 0};
    }
    const int id =
        LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group), TRUE, side, side, LR_DEFAULTCOLOR);
    const BYTE* picture = program.Resource(id, RT_ICON, size);
    if (picture == nullptr) {
        return {0, 0};
    }
    constexpr DWORD kIconFormat = 0x00030000;
    HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(picture), size, TRUE, kIconFormat, 0, 0,
                                          LR_DEFAULTCOLOR);
    if (icon == nullptr) {
        return {0, 0};
    }
    ICONINFO info{};
    BITMAP bitmap{};
    GetIconInfo(icon, &info);
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    return {bitmap.bmWidth, bitmap.bmHeight};
}

class ProgramIcon : public testing::TestWithParam<IconSize> {};

TEST_P(ProgramIcon, HasAPictureOfTheSizeItIsShownAt) {
    const LoadedProgram program;
    ASSERT_NE(program.get(), nullptr) << PALVEK_BINARY;
    const auto [width, height] = IconPicked(program, GetParam().side);
    EXPECT_EQ(width, GetParam().side) << GetParam().where;
    EXPECT_EQ(height, GetParam().side) << GetParam().where;
}

INSTANTIATE_TEST_SUITE_P(ExplorersSizes, ProgramIcon, testing::ValuesIn(kIconSizes),
                         [](const testing::TestParamInfo<IconSize>& info) {
                             return "Side" + std::to_string(info.param.side);
                         });

// What Explorer's properties show: the file version as four numbers, the product version as
// text, both the project's.
TEST(ProgramVersion, IsTheProjectsInTheFilesProperties) {
    const std::wstring path = PathOf(PALVEK_BINARY).wstring();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource in " << PALVEK_BINARY;
    std::string info(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(PALVEK_PROJECT_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);

    wchar_t* product = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void**>(&product), &length));
    EXPECT_EQ(Utf8Of(std::filesystem::path(product)), PALVEK_PROJECT_VERSION);
}

}  // namespace
