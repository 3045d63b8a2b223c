/*
 * Lists a topic's links and reports which one the user wants opened. Row n of the list shows
 * links_[n], and every lookup of an address relies on that match. The button, the keys, the double
 * click and the menu's open entry all lead to open_selected, which emits open_requested; the pane
 * itself opens nothing.
 */
#include "topics/link_pane.h"

#include "parts/qt_text.h"
#include "parts/window_parts.h"
#include "topics/link_list_delegate.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace tessholm {

LinkPane::LinkPane(QWidget* parent) : QGroupBox(QStringLiteral("Links zur Mitteilung"), parent) {
    QVBoxLayout* content = group_content(*this);
    content->addWidget(left_aligned_label(QStringLiteral("Doppelklick oder Auswahl + Öffnen:")), 0, Qt::AlignLeft);
    content->addSpacing(4);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("link_list"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    list_->setItemDelegate(new LinkListDelegate(list_));
    list_->viewport()->setCursor(Qt::PointingHandCursor);
    // Mouse events reach the viewport, not the list around it, so the filter has to sit there.
    list_->viewport()->installEventFilter(this);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, &LinkPane::_show_menu);
    content->addWidget(list_, 1);
    content->addSpacing(5);
    open_button_ = named_button(QStringLiteral("Ausgewählten &Link öffnen"), "open_link_button");
    open_button_->setEnabled(false);
    content->addWidget(open_button_, 0, Qt::AlignRight);
    connect(open_button_, &QPushButton::clicked, this, &LinkPane::open_selected);
    // Return and the keypad's Enter are different keys to Qt. The widget context limits both to
    // the time the list itself has the focus.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), list_, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated,
                this, &LinkPane::open_selected);
}

void LinkPane::show_links(std::vector<TopicLink> links) {
    links_ = std::move(links);
    list_->clear();
    for (const TopicLink& link : links_) list_->addItem(link.entry_text);
    // Enabled without a selection too, since open_selected then falls back to the first link.
    open_button_->setEnabled(!links_.empty());
}

void LinkPane::open_selected() {
    int row = -1;
    if (const QList<QListWidgetItem*> selected = list_->selectedItems(); !selected.isEmpty())
        row = list_->row(selected.front());
    else if (!links_.empty()) {
        row = 0;
        list_->setCurrentRow(0);
    }
    // Also ends the call when there are no links, as row is then still -1.
    if (row < 0 || static_cast<std::size_t>(row) >= links_.size()) return;
    emit open_requested(to_qstring(links_[static_cast<std::size_t>(row)].address));
}

// A click on empty space finds no entry and opens no menu.
void LinkPane::_show_menu(const QPoint& point) {
    QListWidgetItem* item = list_->itemAt(point);
    if (item == nullptr) return;
    const int row = list_->row(item);
    if (row < 0 || static_cast<std::size_t>(row) >= links_.size()) return;
    list_->setCurrentRow(row);  // what "Link öffnen" opens
    // A copy, because popup returns at once: links_ may be replaced while the menu is still open,
    // and "Link kopieren" must give the address of the entry that was clicked.
    const QString address = to_qstring(links_[static_cast<std::size_t>(row)].address);
    auto* menu = new QMenu(list_);
    menu->setObjectName(QStringLiteral("link_menu"));
    // The menu outlives this function, so it deletes itself once closed; otherwise each one would
    // stay with the list until the list is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("Link öffnen")), &QAction::triggered, this, &LinkPane::open_selected);
    connect(menu->addAction(QStringLiteral("Link kopieren")), &QAction::triggered, this,
            [address] { QGuiApplication::clipboard()->setText(address); });
    menu->popup(list_->viewport()->mapToGlobal(point));
}

bool LinkPane::eventFilter(QObject* watched, QEvent* event) {
    // A double click with the first mouse button opens a link.
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        open_selected();
        // Stops the event here, so the list does not handle the same double click as well.
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace tessholm
