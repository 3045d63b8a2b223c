/*
 * Holds up the closing of a window while its feed list has unsaved edits, and lets the user's
 * answer decide. It sits on the window as an event filter and reaches the list only through the
 * two callbacks.
 */
#include "settings/feed_list_close_question.h"

#include "platform/desktop_services.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace tessholm {

FeedListCloseQuestion::FeedListCloseQuestion(QWidget* window, std::function<bool()> list_edited,
                                             std::function<bool()> save)
    : QObject(window), window_(window), list_edited_(std::move(list_edited)), save_(std::move(save)) {
    // Qt asks the filter installed last first, which is why the order of creation matters. The
    // window is also the parent, so the filter is deleted with it.
    window_->installEventFilter(this);
}

bool FeedListCloseQuestion::eventFilter(QObject* watched, QEvent* event) {
    // The question comes last in the condition, so it is asked for this window's close event
    // alone.
    if (watched == window_ && event->type() == QEvent::Close && !_may_close()) {
        // A close event starts out accepted; without this the window would close although the
        // event was filtered out.
        event->ignore();
        return true;  // the window stays, and nothing else learns of the close
    }
    return QObject::eventFilter(watched, event);
}

bool FeedListCloseQuestion::_may_close() {
    if (!list_edited_()) return true;
    const Question question{QStringLiteral("Feed-Liste speichern?"),
                            QStringLiteral("Die Feed-Liste wurde geändert und noch nicht gespeichert."),
                            QStringLiteral("Speichern"), QStringLiteral("Verwerfen"), QStringLiteral("Abbrechen")};
    switch (ask_question(window_, question)) {
        // A failed save returns false and so keeps the window open with the edits.
        case QuestionAnswer::accept: return save_();
        case QuestionAnswer::discard: return true;
        case QuestionAnswer::cancel: return false;
    }
    return false;
}

}  // namespace tessholm
