// How two of the topic table's cells are drawn: the status as a dot where a
// topic has unread articles, and a headline with <b> and <i> tags (Google
// Alerts) in bold and italic type.
#pragma once

class QTreeView;

namespace tessholm {

// Gives the table's status and headline columns their delegates.
void install_topic_cell_delegates(QTreeView& table);

}  // namespace tessholm
