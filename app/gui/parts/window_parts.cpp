/*
 * Builds small preset widgets and layouts for the panes. The labels and buttons are created
 * without a parent, so the caller must put them into a layout or give them a parent that will own
 * them.
 */
#include "parts/window_parts.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessholm {

QLabel* left_aligned_label(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QVBoxLayout* group_content(QGroupBox& group) {
    // Constructing the layout with the group installs it there and makes the group its owner; the
    // group must not have a layout yet.
    auto* content = new QVBoxLayout(&group);
    content->setContentsMargins(GROUP_MARGIN, GROUP_MARGIN, GROUP_MARGIN, GROUP_MARGIN);
    content->setSpacing(0);
    return content;
}

QPushButton* named_button(const QString& text, const char* object_name) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(object_name));
    return button;
}

QPushButton* link_button(const QString& text, const char* object_name) {
    QPushButton* button = named_button(text, object_name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The style is bound to the object name, so renaming the button later would lose the link
    // look.
    button->setStyleSheet(QStringLiteral("QPushButton#%1 { color: palette(link); text-decoration: underline; "
                                         "border: none; padding: 2px 6px; }")
                              .arg(QLatin1String(object_name)));
    button->hide();
    return button;
}

}  // namespace tessholm
