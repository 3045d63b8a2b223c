/*
 * Sends message boxes, questions and browser calls through three stored functions, whose defaults
 * use Qt. The public calls fetch the stored function and run it; the setters swap it and hand back
 * the previous one, which a caller can set again to undo the change. The stored functions have no
 * lock, so setters and calls belong on the same thread.
 */
#include "platform/desktop_services.h"

#include "tessholm/net/web_address.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace tessholm {
namespace {

void show_qt_message_box(QWidget* parent, MessageBoxKind kind, const QString& title, const QString& text) {
    // The temporary box lives until exec() returns, so it is destroyed as soon as the user has
    // closed it.
    make_message_box(parent, kind, title, text)->exec();
}

QuestionAnswer ask_with_qt_box(QWidget* parent, const Question& question) {
    QMessageBox box(QMessageBox::Question, question.title, question.text, QMessageBox::NoButton, parent);
    // Without this Qt guesses the format, and a text that looks like HTML would be rendered as
    // markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* accept = box.addButton(question.accept_button, QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(question.discard_button, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(question.cancel_button, QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    // With three custom buttons the one for Esc is named explicitly; closing the box counts as a
    // click on it as well.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == accept) return QuestionAnswer::accept;
    if (box.clickedButton() == discard) return QuestionAnswer::discard;
    // Whatever is neither accept nor discard counts as cancel, so an unclear outcome never goes on
    // with the action.
    return QuestionAnswer::cancel;
}

bool open_in_desktop_browser(const QUrl& address) { return QDesktopServices::openUrl(address); }

// Used on the window thread only.
MessageBoxFunction& message_box_function() {
    // Built on first use, so a setter may run before the first box is shown and its function is
    // not overwritten by a later initialization.
    static MessageBoxFunction function = show_qt_message_box;
    return function;
}

QuestionFunction& question_function() {
    static QuestionFunction function = ask_with_qt_box;
    return function;
}

OpenAddressFunction& open_address_function() {
    static OpenAddressFunction function = open_in_desktop_browser;
    return function;
}

QMessageBox::Icon box_icon(MessageBoxKind kind) {
    switch (kind) {
        case MessageBoxKind::information: return QMessageBox::Information;
        case MessageBoxKind::warning: return QMessageBox::Warning;
        case MessageBoxKind::error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, MessageBoxKind kind, const QString& title,
                                              const QString& text) {
    // The parent places the box and makes it modal to that window, but the unique_ptr owns it; it
    // must be released before the parent is destroyed, which would otherwise delete it too.
    auto box = std::make_unique<QMessageBox>(box_icon(kind), title, text, QMessageBox::Ok, parent);
    // Texts carry addresses and messages from the web: never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return box;
}

void show_message_box(QWidget* parent, MessageBoxKind kind, const QString& title, const QString& text) {
    message_box_function()(parent, kind, title, text);
}

QuestionAnswer ask_question(QWidget* parent, const Question& question) { return question_function()(parent, question); }

bool open_address(const QUrl& address) { return open_address_function()(address); }

MessageBoxFunction set_message_box_function(MessageBoxFunction function) {
    // The default goes in before the swap, so the stored function is never empty; calling an empty
    // std::function would throw std::bad_function_call.
    if (!function) function = show_qt_message_box;
    // The accessor returns a reference, so the exchange writes to the stored function itself.
    return std::exchange(message_box_function(), std::move(function));
}

QuestionFunction set_question_function(QuestionFunction function) {
    if (!function) function = ask_with_qt_box;
    return std::exchange(question_function(), std::move(function));
}

OpenAddressFunction set_open_address_function(OpenAddressFunction function) {
    if (!function) function = open_in_desktop_browser;
    return std::exchange(open_address_function(), std::move(function));
}

// Leaves the decision to judge_address() and accepts a single verdict, so any other one means no.
bool is_web_address(const QUrl& address) {
    // An address that Qt cannot read has no text; the browser gets the fully encoded one.
    return judge_address(address.toString(QUrl::FullyEncoded).toStdString(), AddressUse::window) ==
           AddressVerdict::web_address;
}

}  // namespace tessholm
