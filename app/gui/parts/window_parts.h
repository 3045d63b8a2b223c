// Small pieces the window's panes are built of.
#pragma once

#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessholm {

// The room between a captioned group's frame and its content.
inline constexpr int GROUP_MARGIN = 8;

QLabel* left_aligned_label(const QString& text);

// The layout of a captioned group's content, 8 pixels inside its frame.
QVBoxLayout* group_content(QGroupBox& group);

// A button that tests and tools find by its object name.
QPushButton* named_button(const QString& text, const char* object_name);

// A flat button that reads like a link, for an offer beside a message; hidden at first.
QPushButton* link_button(const QString& text, const char* object_name);

}  // namespace tessholm
