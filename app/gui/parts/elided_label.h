// A one-line label that never cuts its text silently: a text wider than the
// label ends in "…" and shows whole in the label's tool tip. text() stays the
// whole text. The label asks for no more width than its minimum, so a long
// text never widens a window.
#pragma once

#include <QLabel>
#include <QString>

namespace tessholm {

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void set_full_text(const QString& text);
    // The text as it shows: whole, or cut with "…".
    QString shown_text() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _update_tool_tip();
};

}  // namespace tessholm
