#include "window/run_gui.h"

#include "platform/desktop_services.h"
#include "platform/single_instance.h"
#include "runs/update_required_box.h"
#include "tessholm/store/config.h"
#include "tessholm/store/config_lock.h"
#include "tessholm/update/app_version.h"
#include "tessholm/update/update_policy.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <mutex>

namespace tessholm {
namespace {

// The toolkit application of the window mode: the running one, or our own.
class ToolkitApplication {
public:
    ToolkitApplication() {
        if (QApplication::instance() == nullptr) owned_ = std::make_unique<QApplication>(argc_, argv_);
    }

private:
    int argc_ = 1;
    char program_name_[15] = "tessholm_alert";
    char* argv_[2] = {program_name_, nullptr};
    std::unique_ptr<QApplication> owned_;
};

UpdateState stored_update_state(const std::filesystem::path& root) {
    std::lock_guard lock(config_lock());
    return known_update_state(load_config(root), APP_VERSION);
}

}  // namespace

ExitStatus run_gui(const AlertAppOptions& options) {
    ToolkitApplication application;

    // The single-instance test comes first, before the configuration is read.
    const SingleInstanceHandle instance = acquire_single_instance();
    if (instance && *instance == nullptr) {
        show_message_box(nullptr, MessageBoxKind::information, QStringLiteral("Bereits geöffnet"),
                         QStringLiteral("Die Anwendung läuft bereits."));
        return ExitStatus::success;
    }
    SingleInstanceGuard release_at_end(instance);

    // Before any window exists, so that the window and its taskbar button
    // carry the program's own identity.
    set_taskbar_identity();

    QPointer<QMainWindow> window = new QMainWindow;
    const UpdateState state = stored_update_state(options.root);
    if (state.required) {
        window->hide();
        show_update_required_box(nullptr, state, UpdateRequiredMoment::before_window);
        delete window.data();
        return ExitStatus::update_required;
    }

    window->setAttribute(Qt::WA_DeleteOnClose);
    new AlertApp(window, options);
    // The loop runs until the window is destroyed: by the user, or by the
    // window itself after an update check found the update required.
    QObject::connect(window, &QObject::destroyed, QApplication::instance(), &QCoreApplication::quit);
    const bool quit_on_last_window = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(quit_on_last_window);
    delete window.data();  // still there only when the loop ended some other way
    return ExitStatus::success;
}

}  // namespace tessholm
