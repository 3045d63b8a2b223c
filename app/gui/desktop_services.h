// The two ways the window reaches outside itself: modal message boxes and
// the user's default web browser. Both go through one replaceable function
// each, so that tests can record them instead of blocking on a box or
// starting a browser.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace tessholm {

enum class MessageBoxKind { information, warning, error };

using MessageBoxFunction =
    std::function<void(QWidget* parent, MessageBoxKind kind, const QString& title, const QString& text)>;
// True when the browser was started with the address.
using OpenAddressFunction = std::function<bool(const QUrl& address)>;

// Shows a modal box and returns when the user has closed it.
void show_message_box(QWidget* parent, MessageBoxKind kind, const QString& title, const QString& text);

// The box show_message_box shows by default: plain text that can be selected
// and copied, such as an address the browser could not open.
std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, MessageBoxKind kind, const QString& title,
                                              const QString& text);

// Opens a web or file address in the default browser; false when the browser
// could not be started.
[[nodiscard]] bool open_address(const QUrl& address);

// Replace the behaviour; an empty function restores the default (QMessageBox,
// QDesktopServices). Both return the function that was in place before.
MessageBoxFunction set_message_box_function(MessageBoxFunction function);
OpenAddressFunction set_open_address_function(OpenAddressFunction function);

// True for an http or https address with a readable host (the window's rule
// in tessholm/net/web_address.h): the only kind of address from a feed that
// may be handed to the browser.
bool is_web_address(const QUrl& address);

}  // namespace tessholm
