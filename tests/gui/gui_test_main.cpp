// The window tests need one QApplication for the whole run; listing the tests
// (as CTest's discovery does) needs none and works without a display.
#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

// The offscreen platform's own screen (800 x 800) is smaller than the
// window's first size. The tests get a large screen, and beside it the
// available areas above the taskbar of a 1366 x 768 laptop screen, of a
// 1920 x 1080 laptop screen at 150 % and of a 3840 x 2160 screen at 200 %
// (in the screen's pixels; the window sees two thirds and half of them).
constexpr const char* SCREENS = R"({"screens": [
  {"name": "Bildschirm", "x": 0, "y": 0, "width": 1920, "height": 1200},
  {"name": "Laptop", "x": 1920, "y": 0, "width": 1366, "height": 728},
  {"name": "Laptop150", "x": 3286, "y": 0, "width": 1920, "height": 1032, "logicalDpi": 144},
  {"name": "Schirm200", "x": 5206, "y": 0, "width": 3840, "height": 2080, "logicalDpi": 192}
]})";

// A file in the working folder: the platform's arguments are split at every
// colon, a drive letter's too.
class ScreensFile {
public:
    ScreensFile() : path_("gui_test_screens_" + std::to_string(QCoreApplication::applicationPid()) + ".json") {
        std::ofstream(path_) << SCREENS;
    }
    ~ScreensFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ScreensFile(const ScreensFile&) = delete;
    ScreensFile& operator=(const ScreensFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // Offscreen unless told otherwise. Wine hands no QT_ variable of the Unix
    // environment to a Windows program, so under Wine this is how the tests
    // get the offscreen platform.
    const ScreensFile screens;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screens.path().c_str());
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
