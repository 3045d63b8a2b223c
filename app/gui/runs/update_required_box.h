// The box "Update erforderlich": the version that has been required since
// the deadline, and what happens now.
#pragma once

#include "tessholm/update/update_policy.h"

class QWidget;

namespace tessholm {

enum class UpdateRequiredMoment {
    // At start: no window opens; the box names the product page.
    before_window,
    // An update check of the open window: the window closes after the box.
    window_open,
};

// Shows the box and returns when the user has closed it.
void show_update_required_box(QWidget* parent, const UpdateState& state, UpdateRequiredMoment moment);

}  // namespace tessholm
