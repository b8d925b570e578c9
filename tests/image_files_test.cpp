// The title-picture and brick-image files: their run-time errors, extra bytes, and the
// 256-colour picture with its corner pixel and palette.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/vga.h"
#include "files/images.h"
#include "platform/machine/video.h"
#include "support/test_support.h"

namespace {

// The letter is passed on the command line and chooses the display, and with it the set of files
// that is read: V, C and E go with the endings VGA, CGA and EGA.
struct ErrorCase {
    std::string letter;
    std::string file;
    // Missing leads to exit code 2, ReadOnly and Directory to 5, OneByteShort to 100.
    enum { Missing, ReadOnly, Directory, OneByteShort } fault;
    int exitCode;
};

void Spoil(const ScratchDir& dir, const ErrorCase& c) {
    const std::string path = dir.File(c.file);
    switch (c.fault) {
        case ErrorCase::Missing:
            std::filesystem::remove(path);
            break;
        case ErrorCase::ReadOnly:
            ::chmod(path.c_str(), 0444);
            break;
        case ErrorCase::Directory:
            // The file has to go first, as a directory cannot be created under a name already
            // taken by a file.
            std::filesystem::remove(path);
            std::filesystem::create_directory(path);
            break;
        case ErrorCase::OneByteShort:
            // One byte is the smallest shortage, so a reader that does not check for the full
            // length is found out.
            std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
            break;
    }
}

TEST(ImageFiles, EachFaultEndsTheRunWithItsRunTimeError) {
    const std::vector<ErrorCase> cases = {
        {"V", "PALVEC.VGA", ErrorCase::Missing, 2},
        {"C", "PALVEC.CGA", ErrorCase::Missing, 2},
        {"E", "PALVEK.EGA", ErrorCase::Missing, 2},
        {"V", "PALVEK.VGA", ErrorCase::Missing, 2},
        {"V", "PALVEC.VGA", ErrorCase::ReadOnly, 5},
        {"E", "PALVEK.EGA", ErrorCase::ReadOnly, 5},
        {"C", "PALVEC.CGA", ErrorCase::Directory, 5},
        {"V", "PALVEK.VGA", ErrorCase::Directory, 5},
        {"V", "PALVEC.VGA", ErrorCase::OneByteShort, 100},
        {"C", "PALVEC.CGA", ErrorCase::OneByteShort, 100},
        {"E", "PALVEC.EGA", ErrorCase::OneByteShort, 100},
        {"C", "PALVEK.CGA", ErrorCase::OneByteShort, 100},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh, complete set of files, so the only fault in it is its
        // own.
        ScratchDir dir;
        WriteFixtureData(dir.path());
        Spoil(dir, c);
        // F4 would leave a run that had got past the loading, so an overlooked fault ends with
        // another exit code instead of waiting for keys.
        const RunResult run = RunPalvek(dir, {"--screenshot", "end.png", c.letter}, "F4\n");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.file << " " << c.fault << ": " << run.err;
        EXPECT_NE(run.err.find(c.file), std::string::npos) << c.file << ": " << run.err;
        // The graphics mode was set before the file was read, so there is a last screen.
        EXPECT_TRUE(dir.Exists("end.png")) << c.file << " " << c.fault;
    }
}

TEST(ImageFiles, ExtraBytesAtTheEndAreIgnored) {
    for (const std::string letter : {"V", "C", "E"}) {
        // The two directories differ only in the 333 bytes added to the picture and brick files,
        // and both runs get the same seed and script. A difference between their shots can
        // therefore only come from the added bytes.
        ScratchDir plain;
        ScratchDir longer;
        WriteFixtureData(plain.path());
        WriteFixtureData(longer.path());
        const std::string suffix = letter == "V" ? "VGA" : letter == "C" ? "CGA" : "EGA";
        for (const std::string name : {"PALVEK.", "PALVEC."}) {
            auto bytes = longer.Read(name + suffix);
            bytes.insert(bytes.end(), 333, 0x5A);
            longer.Write(name + suffix, bytes);
        }
        const std::string script = "shot title.png F2 wait 50 shot play.png ESC wait 50 N F4";
        const RunResult a = RunPalvek(plain, {"--seed", "5", "--linger", "100", letter}, script);
        const RunResult b = RunPalvek(longer, {"--seed", "5", "--linger", "100", letter}, script);
        EXPECT_EQ(a.exitCode, b.exitCode) << letter;
        for (const std::string shot : {"title.png", "play.png"}) {
            const Png pa = ReadPng(plain.File(shot));
            const Png pb = ReadPng(longer.File(shot));
            // Makes sure that a shot was really read, since two missing ones would compare equal
            // below.
            ASSERT_GT(pa.width, 0) << letter << " " << shot;
            EXPECT_EQ(pa.pixels, pb.pixels) << letter << " " << shot;
            EXPECT_EQ(pa.palette, pb.palette) << letter << " " << shot;
        }
    }
}

class VgaTitlePicture : public ::testing::Test {
  protected:
    GameFixture game{kVga256};
};

TEST_F(VgaTitlePicture, CornerShowsTheSampleColourUntilThePictureIsPutBack) {
    ShowTitlePicture();
    EXPECT_EQ(game.Pixel(0, 0), kFixtureWellColour);
    EXPECT_EQ(game.Pixel(4, 4), kFixtureWellColour);
    const auto file = game.dir.Read("PALVEK.VGA");
    // Wipes the screen, so the comparison passes only if the whole picture is drawn again and not
    // because the first display is still there.
    std::memset(frameBuffer, 0, 64000);
    RestoreTitlePicture();
    // The file is 768 palette bytes, three for each of 256 colours, followed by 320 x 200 = 64000
    // pixels. Byte 768 is therefore the stored corner pixel.
    EXPECT_EQ(game.Pixel(0, 0), file[768]);
    EXPECT_EQ(std::memcmp(frameBuffer, file.data() + 768, 64000), 0);
}

TEST_F(VgaTitlePicture, PaletteOfTheFileIsUploadedAndShown) {
    ShowTitlePicture();
    const auto file = game.dir.Read("PALVEK.VGA");
    // The registers hold the file's values unchanged; the widening to eight bits happens only in
    // the colours shown.
    EXPECT_EQ(std::memcmp(DacRegisters(), file.data(), 768), 0);
    const ScreenView view = VisibleScreen();
    for (int i : {0, 1, 63, 64, 200, 255}) {
        // Scales 0..63 to 0..255 and rounds to the nearest by adding 31 before the division: 63
        // gives 255, and 32 gives 8191 / 63 = 130.
        const auto widen = [](uint8_t v) { return (v * 255u + 31) / 63; };
        const uint32_t rgb =
            widen(file[i * 3]) << 16 | widen(file[i * 3 + 1]) << 8 | widen(file[i * 3 + 2]);
        EXPECT_EQ(view.rgb[i], rgb) << "entry " << i;
    }
}

TEST_F(VgaTitlePicture, RestoringThePictureLeavesThePaletteAlone) {
    ShowTitlePicture();
    std::vector<uint8_t> other(768, 7);
    // Done after the title is shown, because showing it uploads the file's palette. If restoring
    // the picture uploaded it again, the sevens would be gone.
    VgaSetDacBlock(0, 256, other.data());
    RestoreTitlePicture();
    EXPECT_EQ(std::memcmp(DacRegisters(), other.data(), 768), 0);
}

}  // namespace
