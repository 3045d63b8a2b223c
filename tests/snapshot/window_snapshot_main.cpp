// Draws the window over a program folder with its first topic and first link
// selected, into a PNG file, to look at the detail view's text styles. The
// window has the given size, by default one tall enough for the whole detail text.
//   tessholm_window_snapshot <program folder> <output.png> [WIDTHxHEIGHT]
#include "window/alert_app.h"
#include "window/alert_app_test_access.h"

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QPixmap>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    QSize size(1120, 1000);
    if (argc == 4) {
        const QStringList parts = QString::fromLocal8Bit(argv[3]).split(QLatin1Char('x'));
        if (parts.size() == 2) size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    if ((argc != 3 && argc != 4) || size.isEmpty()) {
        std::cerr << "Aufruf: tessholm_window_snapshot <Programmordner> <Bild.png> [BREITExHÖHE]\n";
        return 2;
    }
    QApplication application(argc, argv);
    const std::filesystem::path root = std::filesystem::absolute(argv[1]);
    auto* window = new QMainWindow;
    auto* alert = new tessholm::AlertApp(window, {.root = root, .resource_root = root});
    QTest::qWait(1000);  // the automatic update check has ended
    while (tessholm::AlertAppTestAccess::runs(*alert).store_reload_pending()) QTest::qWait(50);
    auto* table = window->findChild<QTreeView*>(QStringLiteral("table"));
    if (table->model()->rowCount() > 0) table->setCurrentIndex(table->model()->index(0, 0));
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window, 1000);  // a snapshot is still useful without focus
    auto* link_list = window->findChild<QListWidget*>(QStringLiteral("link_list"));
    if (link_list->count() > 0) {
        link_list->setCurrentRow(0);
        link_list->setFocus();  // the active entry's dotted frame shows with the focus
    }
    window->resize(size);
    QTest::qWait(100);
    const bool saved = window->grab().save(QString::fromLocal8Bit(argv[2]));
    delete window;
    return saved ? 0 : 1;
}
