// The ways the window reaches outside itself: modal message boxes, modal
// questions and the user's default web browser. Each goes through one
// replaceable function, so that tests can record and answer them instead of
// blocking on a box or starting a browser.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace tessholm {

enum class MessageBoxKind { information, warning, error };

// A question with three buttons: go on doing what was asked, go on without
// it, or go back.
struct Question {
    QString title;
    QString text;
    QString accept_button;
    QString discard_button;
    QString cancel_button;  // also what Esc and closing the box answer
};
enum class QuestionAnswer { accept, discard, cancel };

using MessageBoxFunction =
    std::function<void(QWidget* parent, MessageBoxKind kind, const QString& title, const QString& text)>;
using QuestionFunction = std::function<QuestionAnswer(QWidget* parent, const Question& question)>;
// True when the browser was started with the address.
using OpenAddressFunction = std::function<bool(const QUrl& address)>;

// Shows a modal box and returns when the user has closed it.
void show_message_box(QWidget* parent, MessageBoxKind kind, const QString& title, const QString& text);

// Shows a modal question and returns the user's answer.
QuestionAnswer ask_question(QWidget* parent, const Question& question);

// The box show_message_box shows by default: plain text that can be selected
// and copied, such as an address the browser could not open.
std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, MessageBoxKind kind, const QString& title,
                                              const QString& text);

// Opens a web or file address in the default browser; false when the browser
// could not be started.
[[nodiscard]] bool open_address(const QUrl& address);

// Replace the behaviour; an empty function restores the default (QMessageBox,
// QDesktopServices). Each returns the function that was in place before.
MessageBoxFunction set_message_box_function(MessageBoxFunction function);
QuestionFunction set_question_function(QuestionFunction function);
OpenAddressFunction set_open_address_function(OpenAddressFunction function);

// True for an http or https address with a readable host (the window's rule
// in tessholm/net/web_address.h): the only kind of address from a feed that
// may be handed to the browser.
bool is_web_address(const QUrl& address);

}  // namespace tessholm
