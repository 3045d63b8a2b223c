#include "window/window_layout.h"

#include "settings/window_settings.h"
#include "tessholm/store/config.h"
#include "topics/topic_table_columns.h"
#include "window/splitter_weights.h"
#include "window/window_size.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

namespace tessholm {
namespace fs = std::filesystem;
namespace {

// Pixels beyond any screen: larger values are no layout of ours.
constexpr int MAX_EXTENT = 100000;

// The value as an integer within [low, high]; none for anything else.
std::optional<int> int_value(const Json& value, int low, int high) {
    if (!value.is_number_integer()) return std::nullopt;
    // Beyond the signed range a number reads back wrapped.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high))
        return std::nullopt;
    const auto number = value.get<std::int64_t>();
    if (number < low || number > high) return std::nullopt;
    return static_cast<int>(number);
}

std::optional<int> int_member(const Json& object, std::string_view key, int low, int high) {
    auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    return int_value(*found, low, high);
}

// The member as exactly `count` integers within [low, high].
std::optional<QList<int>> int_list_member(const Json& object, std::string_view key, std::size_t count, int low,
                                          int high) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_array() || found->size() != count) return std::nullopt;
    QList<int> values;
    for (const Json& element : *found) {
        const auto value = int_value(element, low, high);
        if (!value) return std::nullopt;
        values << *value;
    }
    return values;
}

Json to_json(const QList<int>& values) {
    Json list = Json::array();
    for (int value : values) list.push_back(value);
    return list;
}

// A window is placed where it was only when the top of it, where it is
// dragged, lies on a screen over at least 100 pixels of its width.
bool lies_on_a_screen(const QRect& geometry) {
    const QRect top_edge(geometry.x(), geometry.y(), geometry.width(), 40);
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect visible = screen->availableGeometry().intersected(top_edge);
        if (visible.width() >= 100 && visible.height() == top_edge.height()) return true;
    }
    return false;
}

// The columns before the headline, the model's last.
int narrow_column_count(const QTreeView& table) { return table.header()->count() - 1; }

}  // namespace

WindowLayoutMemory::WindowLayoutMemory(WindowLayoutWidgets widgets, WindowSettings& settings)
    : QObject(widgets.window), widgets_(widgets), settings_(settings) {
    if (const Json& config = settings_.config(); config.is_object())
        if (auto stored = config.find(config::WINDOW_LAYOUT); stored != config.end() && stored->is_object())
            _restore(*stored);
    widgets_.window->installEventFilter(this);
}

void WindowLayoutMemory::_restore(const Json& layout) {
    const auto x = int_member(layout, "x", -MAX_EXTENT, MAX_EXTENT);
    const auto y = int_member(layout, "y", -MAX_EXTENT, MAX_EXTENT);
    const auto width = int_member(layout, "width", 1, MAX_EXTENT);
    const auto height = int_member(layout, "height", 1, MAX_EXTENT);
    if (x && y && width && height) {
        const QRect geometry(*x, *y, *width, *height);
        if (lies_on_a_screen(geometry)) widgets_.window->setGeometry(geometry);
        // A layout from a larger screen, or one scaled less, is made to fit.
        resize_within_screen(*widgets_.window, geometry.size());
    }
    if (auto maximized = layout.find("maximized"); maximized != layout.end() && maximized->is_boolean() && *maximized)
        widgets_.window->setWindowState(widgets_.window->windowState() | Qt::WindowMaximized);

    // Kept as lengths at the splitter's saved length: a maximised window is
    // first laid out at its normal size, and the divider must come back
    // where it was once the window is maximised again.
    if (auto sizes = int_list_member(layout, "main_split", 2, 0, MAX_EXTENT))
        set_splitter_sizes(*widgets_.main_split, *sizes);
    if (auto sizes = int_list_member(layout, "right_split", 2, 0, MAX_EXTENT))
        set_splitter_sizes(*widgets_.right_split, *sizes);
    QTreeView& table = *widgets_.table;
    const auto columns = static_cast<std::size_t>(narrow_column_count(table));
    // A hidden column is saved as 0 wide and shows at its first width again.
    if (auto widths = int_list_member(layout, "column_widths", columns, 0, MAX_EXTENT))
        for (int column = 0; column < widths->size(); ++column)
            // The mark's column keeps its width: layouts of earlier versions
            // hold the width of a column of words.
            if ((*widths)[column] > 0 && table.header()->sectionResizeMode(column) != QHeaderView::Fixed)
                table.setColumnWidth(column, std::max((*widths)[column], table.header()->minimumSectionSize()));
    if (auto hidden = layout.find("hidden_columns"); hidden != layout.end() && hidden->is_array()) {
        QStringList ids;
        for (const Json& id : *hidden)
            if (id.is_string()) ids << QString::fromStdString(id.get<std::string>());
        widgets_.columns->hide_only(ids);
    }
}

Json WindowLayoutMemory::current_layout() const {
    const QRect normal = widgets_.window->normalGeometry();
    QList<int> column_widths;
    for (int column = 0; column < narrow_column_count(*widgets_.table); ++column)
        column_widths << widgets_.table->columnWidth(column);
    Json layout = Json::object();
    layout["x"] = normal.x();
    layout["y"] = normal.y();
    layout["width"] = normal.width();
    layout["height"] = normal.height();
    layout["maximized"] = widgets_.window->isMaximized();
    layout["main_split"] = to_json(widgets_.main_split->sizes());
    layout["right_split"] = to_json(widgets_.right_split->sizes());
    layout["column_widths"] = to_json(column_widths);
    Json hidden = Json::array();
    for (const QString& id : widgets_.columns->hidden_ids()) hidden.push_back(id.toStdString());
    layout["hidden_columns"] = std::move(hidden);
    return layout;
}

bool WindowLayoutMemory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widgets_.window && event->type() == QEvent::Close) {
        try {
            settings_.save_window_layout(current_layout());
        } catch (const std::exception&) {
            // The layout is a convenience: a folder that cannot be written
            // keeps the one of the last start.
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tessholm
