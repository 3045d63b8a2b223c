// The group "Links zur Mitteilung": the selected topic's numbered links
// (link_list) and the button that opens one (open_link_button). A link is
// opened by the button, by a double click with the first mouse button and by
// Enter in the list; the selected one, or the first when none is selected.
// An entry's context menu (link_menu) opens it ("Link öffnen") or copies its
// address to the clipboard ("Link kopieren").
#pragma once

#include "topics/topic_view.h"

#include <QGroupBox>
#include <QString>

#include <vector>

class QListWidget;
class QPushButton;

namespace tessholm {

class LinkPane : public QGroupBox {
    Q_OBJECT

public:
    explicit LinkPane(QWidget* parent = nullptr);

    void show_links(std::vector<TopicLink> links);

public slots:
    // Asks to open the selected link, or else the first (which it selects);
    // nothing without links.
    void open_selected();

signals:
    // The address of the link the user chose, as the feed gave it.
    void open_requested(const QString& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The context menu of the entry at the point of the list's viewport.
    void _show_menu(const QPoint& point);

    std::vector<TopicLink> links_;
    QListWidget* list_ = nullptr;
    QPushButton* open_button_ = nullptr;
};

}  // namespace tessholm
