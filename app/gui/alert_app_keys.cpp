// The window's keys besides the buttons' Alt letters.
#include "alert_app.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QShortcut>
#include <QTreeWidget>

namespace tessholm {

void AlertApp::_install_shortcuts() {
    // F5 works wherever the focus is in the window, like the button (which a
    // running fetch disables; _start_fetch then does nothing).
    connect(new QShortcut(QKeySequence(Qt::Key_F5), window), &QShortcut::activated, this, [this] { _start_fetch(); });
    connect(new QShortcut(QKeySequence::Find, window), &QShortcut::activated, this, [this] {
        search_field->setFocus(Qt::ShortcutFocusReason);
        search_field->selectAll();
    });
    // Enter in the table or the link list opens the selected link (the first
    // one when no link is selected), as the button does.
    for (QWidget* list : {static_cast<QWidget*>(table), static_cast<QWidget*>(link_list)})
        for (const int key : {Qt::Key_Return, Qt::Key_Enter})
            connect(new QShortcut(QKeySequence(key), list, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated,
                    this, [this] { _open_selected_link(); });
}

}  // namespace tessholm
