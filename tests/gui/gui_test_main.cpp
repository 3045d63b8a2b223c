// The window tests need one QApplication for the whole run; listing the tests
// (as CTest's discovery does) needs none and works without a display.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // Offscreen unless told otherwise. Wine hands no QT_ variable of the Unix
    // environment to a Windows program, so under Wine this is how the tests
    // get the offscreen platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
