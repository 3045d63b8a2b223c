/*
 * Fills the version and the deadline into one warning, adds the sentence that fits the moment, and
 * shows the result in a single message box. The sentence about quitting only announces it; this
 * code ends nothing itself.
 */
#include "runs/update_required_box.h"

#include "parts/qt_text.h"
#include "platform/desktop_services.h"
#include "tessholm/update/app_version.h"

namespace tessholm {

void show_update_required_box(QWidget* parent, const UpdateState& state, UpdateRequiredMoment moment) {
    const QString deadline = state.deadline ? to_qstring(format_date(*state.deadline)) : QString();
    const QString what_now =
        moment == UpdateRequiredMoment::before_window
            ? QStringLiteral("Bitte installieren Sie die aktuelle Version von %1").arg(to_qstring(PRODUCT_URL))
            : QStringLiteral("Bitte installieren Sie die aktuelle Version. Das Programm wird jetzt beendet.");
    // Both values go into one arg call, so a "%2" inside the version text would not be mistaken
    // for the place of the deadline.
    show_message_box(parent, MessageBoxKind::warning, QStringLiteral("Update erforderlich"),
                     QStringLiteral("Die Version %1 ist seit dem %2 erforderlich.\n\n")
                             .arg(to_qstring(state.available_version), deadline) +
                         what_now);
}

}  // namespace tessholm
